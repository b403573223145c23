#pragma once

#include "records/speechfile.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace records {

// Reads a speech file back: records as the writer writes them, "KEY = { text}"
// and a line end, in Windows-1252. Also taken: LF-only line ends and an empty
// line after each record. A text may span lines; a record ends at a "}" that
// ends a line when the next line that is not empty begins a new record
// (text, then " = { ") or when only empty lines follow.
//
// Refused: a path that is not a regular file (a folder, a device, a pipe; the
// pipe is never opened, so it cannot block), a file larger than MaxSpeechFileBytes,
// a file with a UTF-8 or UTF-16 byte-order mark, and a file of empty lines
// only. The file is read in pieces and decoded straight into the records, so
// reading takes little more memory than the records themselves.
struct ReadResult
{
    enum class Status { Read, NotASpeechFile, ReadFailed, NotAFile, TooLarge };
    Status status = Status::Read;
    std::vector<std::pair<QString, QString>> records; // key and text, in file order
    int line = 0;    // the offending line (1-based), for NotASpeechFile
    QString problem; // what is wrong, or the system's reason for ReadFailed

    bool ok() const { return status == Status::Read; }
};

ReadResult ParseSpeechFile(const QByteArray &bytes);
ReadResult ReadSpeechFile(const QString &path);

} // namespace records
