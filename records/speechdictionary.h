#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace records {

// The ordered store of speech records: node key to text.
//
// Records keep the order in which their keys entered. Keys match exactly and
// case-sensitively; the empty string is a valid key. A hash from key to an
// insertion stamp finds a record without scanning, and because stamps only
// grow, the records vector stays sorted by stamp, so a record's position is a
// binary search away and removing one never renumbers the others.
class SpeechDictionary final
{
public:
    static constexpr int MaxRecords = 32767;

    enum class Result { Ok, DuplicateKey, KeyNotFound };

    // Appends a record; DuplicateKey (store unchanged) when the key is present.
    Result Add(const QString &key, const QString &text);
    // Replaces the text of a present key in place, or appends a new record.
    void SetItem(const QString &key, const QString &text);
    // Deletes a record, later ones move up; KeyNotFound (store unchanged) when missing.
    Result Remove(const QString &key);
    void RemoveAll();
    // Makes room for `count` records in all, so a batch does not regrow the store on the way.
    void reserve(int count);

    QStringList Keys() const;
    QStringList Items() const;
    int Count() const { return int(m_records.size()); }

    // Direct read access for views: no copy of the store.
    const QString &keyAt(int position) const { return m_records[std::size_t(position)].key; }
    const QString &itemAt(int position) const { return m_records[std::size_t(position)].text; }
    // Position of a key, or -1.
    int indexOf(const QString &key) const;
    bool contains(const QString &key) const { return m_stamps.contains(key); }

    // Grows by one with every change of the store, so owners can tell saved from unsaved.
    quint64 revision() const { return m_revision; }

private:
    struct Record
    {
        QString key;
        QString text;
        quint64 stamp;
    };

    int positionOfStamp(quint64 stamp) const;

    std::vector<Record> m_records;
    QHash<QString, quint64> m_stamps;
    quint64 m_nextStamp = 0;
    quint64 m_revision = 0;
};

} // namespace records
