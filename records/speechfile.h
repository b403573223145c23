#pragma once

#include "speechdictionary.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace records {

// A speech file is one line per record, in store order:
//   KEY = { text}\r\n
// in Windows-1252, with no header and nothing escaped.

struct EncodeResult
{
    QByteArray bytes;
    // Set when a key or text holds a character Windows-1252 cannot store: the
    // first such record's key. `bytes` is then empty.
    std::optional<QString> unrepresentableKey;
};

EncodeResult EncodeSpeechFile(const SpeechDictionary &store);

struct SaveResult
{
    enum class Status { Saved, Unrepresentable, WriteFailed };
    Status status = Status::Saved;
    QString key;    // the refused record's key, for Unrepresentable
    QString reason; // the system's words, for WriteFailed

    bool ok() const { return status == Status::Saved; }
};

// Writes the whole store atomically: an existing file is either replaced
// completely or left exactly as it was. Never changes the store.
SaveResult WriteSpeechFile(const SpeechDictionary &store, const QString &path);

} // namespace records
