#pragma once

#include "records/speechdictionary.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace records {

// A speech file is one line per record, in store order:
//   KEY = { text}\r\n
// in Windows-1252, with no header and nothing escaped. Since nothing is
// escaped, some keys and texts would read back as something else; the writer
// refuses those (see MisreadReason) rather than write a file that cannot be
// opened as it was saved.

// The largest speech file written or read: 32767 records of 2 KiB each.
inline constexpr qint64 MaxSpeechFileBytes = qint64(64) * 1024 * 1024;

// Why a record would read back from a speech file as something else, or a null
// string when it reads back as it is. Looks at the record alone:
// - a key with a line break, or holding " = {" followed by a blank (where the
//   file's opener ends the key), would be cut;
// - a text with a "}" ending a line, where the next line that is not empty
//   holds " = { ", would end there and make the rest a record of its own.
// The writer also refuses a first key that begins with the characters of the
// bytes EF BB BF, FF FE or FE FF, which the reader takes for the byte-order mark
// of a file in UTF-8 or UTF-16.
QString MisreadReason(QStringView key, QStringView text);

struct EncodeResult
{
    QByteArray bytes;
    // Set when a key or text holds a character Windows-1252 cannot store: the
    // first such record's key. `bytes` is then empty.
    std::optional<QString> unrepresentableKey;
    // Set when a record would read back as something else (and every
    // character is storable): the first such record's key, and why. `bytes`
    // is then empty.
    std::optional<QString> ambiguousKey;
    QString ambiguity;
    // Set when the file would be larger than MaxSpeechFileBytes; `bytes` is empty.
    bool tooLarge = false;

    bool ok() const { return !unrepresentableKey && !ambiguousKey && !tooLarge; }
};

EncodeResult EncodeSpeechFile(const SpeechDictionary &store);

struct SaveResult
{
    enum class Status { Saved, Unrepresentable, Ambiguous, TooLarge, WriteFailed };
    Status status = Status::Saved;
    QString key;    // the refused record's key, for Unrepresentable and Ambiguous
    QString reason; // why the record would be misread, or the system's words for WriteFailed
    // For WriteFailed: whether the file was written in place, whether it was
    // then left cut, and where its old bytes are kept (empty when nowhere).
    bool inPlace = false;
    bool fileDamaged = false;
    QString copyPath;

    bool ok() const { return status == Status::Saved; }
};

// Writes the whole store atomically: an existing file is either replaced
// completely or left exactly as it was, and keeps its permissions. In a folder
// the user may not write to, a file the user may write is written in place,
// so that it is never left cut unsaid: the old bytes are first copied into
// `copyFolder` (the application's data folder when empty), the room is
// reserved, and a failed write puts them back (see WriteInPlace). A refused store writes nothing. Never changes
// the store.
SaveResult WriteSpeechFile(const SpeechDictionary &store, const QString &path, const QString &copyFolder = {});

} // namespace records
