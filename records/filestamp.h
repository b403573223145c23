#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace records {

// What a file on disk was like when this copy last read or wrote it. A file
// replaced through a temporary file (as every save here does, and most
// editors') has another identity; a file written in place has another size
// or modification time.
struct FileStamp
{
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of the file at `path`, or nullopt when there is none.
std::optional<FileStamp> StampOf(const QString &path);

} // namespace records
