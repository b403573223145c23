/*
 * Reads a file's size, nanosecond modification time, device and inode through stat, and gives
 * nothing when stat fails.
 */
#include "records/filestamp.h"

#include <QFile>

#include <sys/stat.h>

namespace records {

std::optional<FileStamp> StampOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // Whole nanoseconds: 2 s and 5 ns make 2000000005.
    return FileStamp{qint64(status.st_size),
                     qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
                     quint64(status.st_dev), quint64(status.st_ino)};
}

} // namespace records
