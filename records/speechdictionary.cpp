#include "speechdictionary.h"

#include <algorithm>

namespace records {

SpeechDictionary::Result SpeechDictionary::Add(const QString &key, const QString &text)
{
    // One hash lookup finds the key or makes its slot: a full batch adds 32767 keys.
    const qsizetype before = m_stamps.size();
    quint64 &slot = m_stamps[key];
    if (m_stamps.size() == before)
        return Result::DuplicateKey;
    slot = m_nextStamp++;
    m_records.push_back({key, text, slot});
    ++m_revision;
    return Result::Ok;
}

void SpeechDictionary::SetItem(const QString &key, const QString &text)
{
    const auto found = m_stamps.constFind(key);
    if (found == m_stamps.cend()) {
        Add(key, text);
        return;
    }
    m_records[std::size_t(positionOfStamp(found.value()))].text = text;
    ++m_revision;
}

SpeechDictionary::Result SpeechDictionary::Remove(const QString &key)
{
    const auto found = m_stamps.constFind(key);
    if (found == m_stamps.cend())
        return Result::KeyNotFound;
    m_records.erase(m_records.begin() + positionOfStamp(found.value()));
    m_stamps.erase(found);
    ++m_revision;
    return Result::Ok;
}

void SpeechDictionary::RemoveAll()
{
    if (m_records.empty())
        return;
    m_records.clear();
    m_stamps.clear();
    ++m_revision;
}

void SpeechDictionary::reserve(int count)
{
    m_records.reserve(std::size_t(count));
    m_stamps.reserve(count);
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
    const auto found = m_stamps.constFind(key);
    return found == m_stamps.cend() ? -1 : positionOfStamp(found.value());
}

// Only called with the stamp of a present record, so the search always hits.
int SpeechDictionary::positionOfStamp(quint64 stamp) const
{
    const auto at = std::lower_bound(m_records.cbegin(), m_records.cend(), stamp,
                                     [](const Record &record, quint64 wanted) {
                                         return record.stamp < wanted;
                                     });
    Q_ASSERT(at != m_records.cend() && at->stamp == stamp);
    return int(at - m_records.cbegin());
}

} // namespace records
