// Saves two full stores to one path in turn, with the writer the editor uses,
// so that a test can kill a real save at any moment. Prints "ready" once the
// stores are built and "saved N" after each save; stops after the given number
// of saves, or when its parent dies.

#include "bigstores.h"
#include "records/speechfile.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: speechsaver <path> <saves>\n");
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int saves = std::atoi(argv[2]);

    // The new content first: the file starts out with generation 0.
    const records::SpeechDictionary stores[] = {bigStore(1), bigStore(0)};
    std::printf("ready\n");
    std::fflush(stdout);
    for (int save = 0; save < saves; ++save) {
        const records::SaveResult result = records::WriteSpeechFile(stores[save % 2], path);
        if (!result.ok()) {
            std::fprintf(stderr, "save %d failed: %s\n", save, qPrintable(result.reason));
            return 1;
        }
        std::printf("saved %d\n", save);
        std::fflush(stdout);
    }
    return 0;
}
