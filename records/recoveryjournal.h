#pragma once

#include "records/speechdictionary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace records {

// The recovery journal: everything a run would lose if it ended now, so that
// the next start can put it back. It is not a speech file: every key and text
// is kept exactly as the store holds it (any UTF-16 content, line breaks,
// braces, " = { "), together with the character profile, the add-node
// window's fields, the editor's prefix label and its value box.
//
// Layout, little-endian: the magic "CINDRALJ", the format version (quint32),
// the payload size (quint64), the payload, and a CRC-32 of everything before
// it (CRC-32C). A string in the payload is a variable-length number (seven
// bits a byte, low first) holding twice its length in UTF-16 units, plus one
// when every unit fits one byte and is stored as one byte; then the units.

// The profile as one window's three labels show it.
struct ProfileLabels
{
    QString name;
    QString encounter;
    QString boss;

    bool operator==(const ProfileLabels &) const = default;
};

struct AddnodeFields
{
    ProfileLabels profile;
    int situation = 0; // the selected Option1 index, -1 for none
    bool windowed = false;
    QString prefix;
    QString count;

    bool operator==(const AddnodeFields &) const = default;
};

struct EditorFields
{
    ProfileLabels profile;
    QString prefix; // lblPrefix
    QString value;  // txtValue, as the box holds it

    bool operator==(const EditorFields &) const = default;
};

struct RecoveryState
{
    // The store, in store order; keys[i] belongs to texts[i].
    QStringList keys;
    QStringList texts;
    // A window that did not exist yet has nothing to put back.
    std::optional<AddnodeFields> addnode;
    std::optional<EditorFields> editor;
    // A character was named in the character window (records opened from a
    // file have none until then).
    bool characterNamed = false;

    // True when the state holds work worth offering back: records or typed text.
    bool holdsWork() const;
    bool operator==(const RecoveryState &) const = default;
};

inline constexpr quint32 JournalVersion = 1;

// The largest journal read: the records of the largest speech file as UTF-16,
// with as much again for the value box and the fields. Reading one takes at
// most about three times its size.
inline constexpr qint64 MaxJournalBytes = qint64(192) * 1024 * 1024;

// Takes the store's records into a state: the window thread's share of
// keeping a journal. It keeps the last snapshot and takes a new reference only
// to keys and texts that changed since, so a snapshot after typing one text
// is a walk over the store without writing to it.
class RecordSnapshot final
{
public:
    void take(const SpeechDictionary &store, RecoveryState &state);

private:
    QStringList m_keys;
    QStringList m_texts;
};

QByteArray EncodeJournal(const RecoveryState &state);

struct JournalReadResult
{
    enum class Status {
        Read,
        Damaged,      // cut short, altered or not a journal: `problem` says how
        NewerVersion, // written by a later program; left for it
        ReadFailed,   // the file could not be read: `problem` holds the system's words
        NotAFile,     // a device, pipe or socket: never read
        TooLarge,     // larger than MaxJournalBytes: never read
    };
    Status status = Status::Read;
    RecoveryState state;
    QString problem;

    bool ok() const { return status == Status::Read; }
};

JournalReadResult DecodeJournal(const QByteArray &bytes);
// Reads only a regular file of at most MaxJournalBytes, as Open does.
JournalReadResult ReadJournal(const QString &path);

struct JournalWriteResult
{
    bool written = true;
    QString reason; // the system's words when not written

    bool ok() const { return written; }
};

// Replaces the file at `path` atomically: afterwards it holds either the whole
// new journal or, on failure, exactly what it held before.
JournalWriteResult WriteJournal(const RecoveryState &state, const QString &path);

// CRC-32C (Castagnoli), as the journal uses it.
quint32 Crc32(const char *data, qsizetype size);

} // namespace records
