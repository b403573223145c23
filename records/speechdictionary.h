#pragma once

#include "records/keyindex.h"

#include <QString>
#include <QStringList>

#include <vector>

class TestSpeechDictionary;

namespace records {

// The ordered store of speech records: node key to text.
//
// Records keep the order in which their keys entered. Keys match exactly and
// case-sensitively; the empty string is a valid key. A hash index from key to
// an insertion stamp finds a record without scanning, and because stamps only
// grow, the records vector stays sorted by stamp, so a record's position is a
// binary search away and removing one never renumbers the others.
class SpeechDictionary final
{
public:
    static constexpr int MaxRecords = 32767;

    enum class Result { Ok, DuplicateKey, KeyNotFound };

    // Appends a record; DuplicateKey (store unchanged) when the key is present.
    Result Add(const QString &key, const QString &text);
    // Appends records for `keys` in order, all with `text`, up to the first key
    // that is present (or repeated in `keys`); returns how many went in. The
    // same as one Add per key, but the index is filled before the records are
    // written, so a batch of 32767 keys does not keep evicting it from the cache.
    int AddAll(const std::vector<QString> &keys, const QString &text);
    // Replaces the text of a present key in place, or appends a new record.
    void SetItem(const QString &key, const QString &text);
    // Replaces the text of the record at `position` (0..Count-1), with no look-up
    // of its key: many texts changed at once cost no search each.
    void setItemAt(int position, const QString &text);
    // Deletes a record, later ones move up; KeyNotFound (store unchanged) when missing.
    Result Remove(const QString &key);
    void RemoveAll();
    // Puts a record at `position` (clamped to 0..Count), later records moving
    // down one place: undoing a removal gives the record its place back.
    // DuplicateKey (store unchanged) when the key is present.
    Result insertAt(int position, const QString &key, const QString &text);
    // Exchanges every record with `other` in constant time, however many there
    // are. Both revisions move past the larger of the two, so neither owner
    // takes the records it receives for ones it has seen.
    void swapRecords(SpeechDictionary &other);

    QStringList Keys() const;
    QStringList Items() const;
    int Count() const { return int(m_records.size()); }

    // Direct read access for views: no copy of the store.
    const QString &keyAt(int position) const { return m_records[std::size_t(position)].key; }
    const QString &itemAt(int position) const { return m_records[std::size_t(position)].text; }
    // Position of a key, or -1.
    int indexOf(const QString &key) const;
    bool contains(const QString &key) const { return stampOf(key) != 0; }

    // Grows by one with every change of the store, so owners can tell saved from unsaved.
    quint64 revision() const { return m_revision; }

private:
    friend class ::TestSpeechDictionary; // runs the stamps out without four billion additions

    struct Record
    {
        QString key;
        QString text;
        quint32 stamp;
    };

    // The stamp of a key's record, or 0.
    quint32 stampOf(const QString &key) const;
    int positionOfStamp(quint32 stamp) const;
    // Gives the records the stamps 1 to Count again, when the next one would run
    // out; with `gapAt`, the record there and later ones get one more, leaving a
    // free stamp in front of it.
    void renumber(int gapAt = -1);

    std::vector<Record> m_records;
    KeyIndex m_index;
    quint32 m_nextStamp = 1;
    quint64 m_revision = 0;
};

} // namespace records
