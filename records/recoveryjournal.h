#pragma once

#include "records/speechdictionary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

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
//
// From format 2 this snapshot is followed by a log of changes appended since,
// so that a write costs what changed rather than the whole store. Each entry
// is its kind (quint8), its body's size (quint32), the body and a CRC-32C of
// everything before it in the entry: a text set at a row, rows inserted,
// rows removed, or the fields and the value box. Reading applies them in
// order. An entry cut short at the end (a write that was interrupted) is
// left out with nothing after it; one that fails its check is damage.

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

inline constexpr quint32 JournalVersion = 2;

// The largest journal read: the records of the largest speech file as UTF-16,
// with as much again for the value box and the fields. Reading one takes at
// most about three times its size.
inline constexpr qint64 MaxJournalBytes = qint64(192) * 1024 * 1024;

// Takes the store's records into a state: the window thread's share of
// keeping a journal. It keeps the last snapshot and takes a new reference only
// to keys and texts that changed since, so a snapshot after typing one text
// is a walk over the store without writing to it.
// One change of the records between two snapshots, as the journal's log keeps it.
struct RecordChange
{
    enum class Kind : quint8 { SetText = 1, Insert = 2, Remove = 3 };
    Kind kind = Kind::SetText;
    int row = 0;
    int count = 0;      // Remove: rows removed from `row` on
    QStringList keys;   // Insert: the rows inserted at `row`
    QStringList texts;  // Insert: their texts; SetText: the one new text

    bool operator==(const RecordChange &) const = default;
};

class RecordSnapshot final
{
public:
    // With `changes`, also tells how the store moved from the last snapshot,
    // as changes that turn it into this one when applied in order.
    void take(const SpeechDictionary &store, RecoveryState &state, std::vector<RecordChange> *changes = nullptr);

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
    QString reason;     // the system's words when not written
    bool whole = false; // a fresh snapshot was written, not changes appended

    bool ok() const { return written; }
};

// Replaces the file at `path` atomically: afterwards it holds either the whole
// new journal or, on failure, exactly what it held before.
JournalWriteResult WriteJournal(const RecoveryState &state, const QString &path);

// What the next write of a journal kept as a log puts in it.
struct JournalUpdate
{
    RecoveryState state;               // everything, for a fresh snapshot
    std::vector<RecordChange> changes; // the records' changes since the last update
    bool fieldsChanged = false;        // the fields or the value box changed too
    bool whole = true;                 // no changes known: only a snapshot will do
};

// Keeps one journal file as a snapshot followed by the changes since. The
// window thread takes updates; the writer writes them one at a time, never
// while an update is taken. The log is compacted into a fresh snapshot once
// reading it back would cost about half of reading the snapshot again, so
// that recovery stays close to reading one snapshot.
class JournalLog final
{
public:
    // The state now; `fields` holds all but the records.
    JournalUpdate update(const SpeechDictionary &store, RecoveryState fields);
    // Appends the update's changes, or writes a fresh snapshot when the log
    // is too long, the file is not what the last write left, or an append fails.
    JournalWriteResult write(const JournalUpdate &update, const QString &path);
    // The journal went or was not written: the next write is a fresh snapshot.
    void forget();

    // A small store's log may grow to this before it is compacted: rewriting
    // a snapshot at every change would cost more than reading such a log.
    static constexpr qint64 MinLogBound = 64 * 1024;

private:
    RecordSnapshot m_records;
    std::optional<RecoveryState> m_fields;
    bool m_onDisk = false;
    qint64 m_fileSize = 0;
    qint64 m_snapshotSize = 0;
    qint64 m_logCost = 0;
};

// CRC-32C (Castagnoli), as the journal uses it.
quint32 Crc32(const char *data, qsizetype size);

} // namespace records
