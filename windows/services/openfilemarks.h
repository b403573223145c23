#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Which speech files the running copies of the program have open. A copy
// holds a lock file for the file it shows, in the application data folder,
// named after the file's path; another copy about to save over that file
// finds it there and asks first. A mark left by a copy that is gone (crashed,
// killed) is taken for what it is and removed.
class OpenFileMark final
{
    Q_DISABLE_COPY_MOVE(OpenFileMark)

public:
    // Marks `path` as open in this copy; the mark goes with the object.
    OpenFileMark(const QString &folder, const QString &path);
    ~OpenFileMark();

    // True when a running copy other than the one holding `own` (which may be
    // nullptr) has `path` open.
    static bool openInAnotherCopy(const QString &folder, const QString &path,
                                  const OpenFileMark *own);

private:
    std::unique_ptr<QLockFile> m_lock;
};

// Takes a lock file of the program's own (a journal's, an open file's mark)
// whose copy is gone. QLockFile judges a lock by its process id and program
// name; inside a PID namespace (Flatpak, bubblewrap, containers) a crashed
// copy's lock often names the very id this copy runs under, which QLockFile
// takes for alive. This copy knows which locks it took, so such a lock is
// stale unless its owner still holds it (a live copy in another namespace).
bool takeAbandonedLock(QLockFile &lock);
