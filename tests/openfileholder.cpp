// Another running copy with a speech file open: marks the file named on the
// command line, says so on standard output, and keeps the mark until its
// standard input closes.

#include "windows/services/openfilemarks.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3)
        return 2;
    const OpenFileMark mark(arguments.at(1), arguments.at(2));
    std::puts("marked");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
