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

// The tolerant reading, for checking a file: the same reader, so a record
// ends where it ends for Open, but a fault in a record or line ends nothing.
// Each record and each fault goes to a ReadVisitor in file order, and
// reading goes on. The ReadResult holds no records; it refuses only what
// Open refuses for the file as a whole (not a regular file, too large,
// unreadable, a byte-order mark, only empty lines), for the same reasons.
struct ReadRecord
{
    int line = 0; // where the record begins, 1-based
    QString key;
    QStringView text; // valid while the visitor looks at the record: a text may be most of the file
    // False when no "}" ends the record before the file does: its text is then
    // what its first line holds, and the lines after that line are read anew.
    bool closed = true;
    int openerLine = 0; // a later line of the text that reads as a record of its own; 0: none
    int repeatOf = 0;   // the line of the first record with the same key; 0: none
};

class ReadVisitor
{
public:
    virtual ~ReadVisitor() = default;
    virtual void record(const ReadRecord &record) = 0;
    // A line outside every record that begins none.
    virtual void noRecord(int line) = 0;
    // The record that would be one more than the store holds; reading ends there.
    virtual void tooManyRecords(int line, const QString &key) = 0;
};

ReadResult ParseSpeechFile(const QByteArray &bytes, ReadVisitor &visitor);
ReadResult ReadSpeechFile(const QString &path, ReadVisitor &visitor);

} // namespace records
