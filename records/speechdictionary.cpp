/*
 * Keeps records in a vector in order, each with a stamp that strictly increases along the vector,
 * plus a KeyIndex from a key's tag to its stamp. A key is found by looking up its stamp in the
 * index and then binary searching the vector for that stamp, so inserting or removing a record
 * shifts positions without touching the index. Every change raises m_revision. When stamps run out
 * at the top, or no gap is left between neighbours, renumber lays them out again from 1 and
 * rebuilds the index.
 */
#include "records/speechdictionary.h"

#include <algorithm>
#include <limits>

namespace records {

SpeechDictionary::Result SpeechDictionary::Add(const QString &key, const QString &text)
{
    // Once the counter reaches its maximum, renumbering packs the stamps into 1..Count, which
    // gives m_nextStamp room again.
    if (m_nextStamp == std::numeric_limits<quint32>::max())
        renumber();
    // The index matches candidates by tag only. This check separates a true match from a tag
    // collision by comparing the stored key.
    const auto hasKey = [&](quint32 stamp) { return m_records[std::size_t(positionOfStamp(stamp))].key == key; };
    // One probe finds the key or places it: a full batch adds 32767 keys.
    if (!m_index.insert(KeyIndex::tagOf(key), m_nextStamp, hasKey))
        return Result::DuplicateKey;
    m_records.push_back({key, text, m_nextStamp++});
    ++m_revision;
    return Result::Ok;
}

int SpeechDictionary::AddAll(const std::vector<QString> &keys, const QString &text)
{
    const auto count = qsizetype(keys.size());
    // Renumbers when too few stamps remain above m_nextStamp, so first plus count cannot wrap.
    if (std::numeric_limits<quint32>::max() - m_nextStamp <= quint64(count))
        renumber();
    const quint32 first = m_nextStamp;
    // Stamps from `first` on belong to keys of this call that have no record yet.
    const auto keyOfStamp = [&](quint32 stamp) -> const QString & {
        return stamp >= first ? keys[stamp - first] : m_records[std::size_t(positionOfStamp(stamp))].key;
    };
    m_index.reserve(Count() + count);
    qsizetype added = 0;
    // Keys are indexed first, and the loop stops at the first duplicate, whether it repeats a
    // stored key or an earlier key of this call. Later keys are not added. For the keys a, b, a
    // only a and b go in, and 2 is returned.
    for (; added < count; ++added) {
        const QString &key = keys[std::size_t(added)];
        const auto hasKey = [&](quint32 stamp) { return keyOfStamp(stamp) == key; };
        if (!m_index.insert(KeyIndex::tagOf(key), first + quint32(added), hasKey))
            break;
    }
    // Grown by at least half, so that many small batches stay linear in all.
    const std::size_t needed = m_records.size() + std::size_t(added);
    if (needed > m_records.capacity())
        m_records.reserve(std::max(needed, m_records.capacity() * 3 / 2));
    for (qsizetype i = 0; i < added; ++i)
        m_records.push_back({keys[std::size_t(i)], text, first + quint32(i)});
    m_nextStamp = first + quint32(added);
    if (added > 0)
        ++m_revision;
    return int(added);
}

void SpeechDictionary::SetItem(const QString &key, const QString &text)
{
    const quint32 stamp = stampOf(key);
    // Stamps start at 1, so stampOf's 0 means the key is absent, and the record is appended
    // instead.
    if (stamp == 0) {
        Add(key, text);
        return;
    }
    m_records[std::size_t(positionOfStamp(stamp))].text = text;
    ++m_revision;
}

void SpeechDictionary::setItemAt(int position, const QString &text)
{
    // position is not checked and must lie in 0..Count()-1.
    m_records[std::size_t(position)].text = text;
    ++m_revision;
}

SpeechDictionary::Result SpeechDictionary::Remove(const QString &key)
{
    const quint32 stamp = stampOf(key);
    if (stamp == 0)
        return Result::KeyNotFound;
    // Only the index entry carrying this exact stamp is erased. Erasing from the vector shifts the
    // later records but keeps the stamps in order.
    m_index.erase(KeyIndex::tagOf(key), [stamp](quint32 other) { return other == stamp; });
    m_records.erase(m_records.begin() + positionOfStamp(stamp));
    ++m_revision;
    return Result::Ok;
}

void SpeechDictionary::RemoveAll()
{
    if (m_records.empty())
        return;
    m_records.clear();
    m_index.clear();
    // Stamps restart at 1 once no record is left.
    m_nextStamp = 1;
    ++m_revision;
}

SpeechDictionary::Result SpeechDictionary::insertAt(int position, const QString &key,
                                                    const QString &text)
{
    position = std::clamp(position, 0, Count());
    if (position == Count())
        return Add(key, text);
    if (contains(key))
        return Result::DuplicateKey;
    // The new record needs a stamp between its neighbours' to keep the vector sorted.
    const auto stampBefore = [&] { return position > 0 ? m_records[std::size_t(position - 1)].stamp : 0; };
    // With neighbour stamps 4 and 5 there is no free stamp between them. renumber(position) then
    // gives them 1 and 3, and the new record takes 1 + (3 - 1) / 2 = 2. At position 0 the lower
    // bound is 0.
    if (m_records[std::size_t(position)].stamp - stampBefore() < 2)
        renumber(position);
    const quint32 before = stampBefore();
    const quint32 stamp = before + (m_records[std::size_t(position)].stamp - before) / 2;
    // contains has already ruled out the key, so the index is told that no candidate matches.
    m_index.insert(KeyIndex::tagOf(key), stamp, [](quint32) { return false; });
    m_records.insert(m_records.begin() + position, {key, text, stamp});
    ++m_revision;
    return Result::Ok;
}

void SpeechDictionary::swapRecords(SpeechDictionary &other)
{
    std::swap(m_records, other.m_records);
    std::swap(m_index, other.m_index);
    std::swap(m_nextStamp, other.m_nextStamp);
    // Both get a revision above either old one, so neither keeps a revision it had before the
    // swap.
    m_revision = other.m_revision = std::max(m_revision, other.m_revision) + 1;
}

QStringList SpeechDictionary::Keys() const
{
    QStringList keys;
    keys.reserve(Count());
    for (const Record &record : m_records)
        keys.append(record.key);
    return keys;
}

QStringList SpeechDictionary::Items() const
{
    QStringList items;
    items.reserve(Count());
    for (const Record &record : m_records)
        items.append(record.text);
    return items;
}

int SpeechDictionary::indexOf(const QString &key) const
{
    const quint32 stamp = stampOf(key);
    return stamp == 0 ? -1 : positionOfStamp(stamp);
}

quint32 SpeechDictionary::stampOf(const QString &key) const
{
    return m_index.find(KeyIndex::tagOf(key), [&](quint32 stamp) {
        return m_records[std::size_t(positionOfStamp(stamp))].key == key;
    });
}

void SpeechDictionary::renumber(int gapAt)
{
    // Every stamp changes, so the index is rebuilt. The keys are already distinct, so no candidate
    // comparison is needed.
    m_index.clear();
    m_index.reserve(Count());
    quint32 stamp = 0;
    for (Record &record : m_records) {
        // One stamp value is skipped before the record at gapAt, leaving room for insertAt.
        if (&record - m_records.data() == gapAt)
            ++stamp;
        record.stamp = ++stamp;
        m_index.insert(KeyIndex::tagOf(record.key), record.stamp, [](quint32) { return false; });
    }
    m_nextStamp = stamp + 1;
}

// Only called with the stamp of a present record, so the search always hits.
int SpeechDictionary::positionOfStamp(quint32 stamp) const
{
    // lower_bound works because the stamps increase along the vector.
    const auto at = std::lower_bound(m_records.cbegin(), m_records.cend(), stamp,
                                     [](const Record &record, quint32 wanted) {
                                         return record.stamp < wanted;
                                     });
    Q_ASSERT(at != m_records.cend() && at->stamp == stamp);
    return int(at - m_records.cbegin());
}

} // namespace records
