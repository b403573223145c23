#pragma once

#include <QString>

#include <vector>

namespace records {

// The store's index from key to insertion stamp: open addressing with linear
// probing over slots of eight bytes, a 32-bit hash tag and the stamp. A full
// batch inserts 32767 keys at random places of the table; small slots keep the
// whole table in the processor's cache, where slots holding the keys would not.
// The index holds no keys: a caller's `matches(stamp)` tells whether the record
// with that stamp has the key in question. Stamp 0 marks a free slot.
class KeyIndex final
{
public:
    static quint32 tagOf(const QString &key);

    // The stamp of the matching slot, or 0.
    template<typename Matches>
    quint32 find(quint32 tag, Matches matches) const
    {
        const qsizetype at = slotOf(tag, matches);
        return at < 0 ? 0 : m_slots[std::size_t(at)].stamp;
    }

    // Places a stamp; false (and nothing changes) when a matching slot exists.
    template<typename Matches>
    bool insert(quint32 tag, quint32 stamp, Matches matches)
    {
        if (m_slots.empty() || tooFull(m_size + 1, capacity()))
            rehash(std::max<qsizetype>(16, capacity() * 2));
        qsizetype at = tag & mask();
        for (; m_slots[std::size_t(at)].stamp != 0; at = (at + 1) & mask()) {
            const Slot &slot = m_slots[std::size_t(at)];
            if (slot.tag == tag && matches(slot.stamp))
                return false;
        }
        m_slots[std::size_t(at)] = {tag, stamp};
        ++m_size;
        return true;
    }

    // Removes the matching slot; false when there is none.
    template<typename Matches>
    bool erase(quint32 tag, Matches matches)
    {
        const qsizetype at = slotOf(tag, matches);
        if (at < 0)
            return false;
        eraseSlot(at);
        return true;
    }

    void clear();
    void reserve(qsizetype count);

private:
    struct Slot
    {
        quint32 tag = 0;
        quint32 stamp = 0;
    };

    static bool tooFull(qsizetype size, qsizetype capacity) { return size * 4 > capacity * 3; }
    qsizetype capacity() const { return qsizetype(m_slots.size()); }
    qsizetype mask() const { return capacity() - 1; }

    template<typename Matches>
    qsizetype slotOf(quint32 tag, Matches matches) const
    {
        if (m_slots.empty())
            return -1;
        for (qsizetype at = tag & mask();; at = (at + 1) & mask()) {
            const Slot &slot = m_slots[std::size_t(at)];
            if (slot.stamp == 0)
                return -1;
            if (slot.tag == tag && matches(slot.stamp))
                return at;
        }
    }

    void eraseSlot(qsizetype hole);
    void rehash(qsizetype capacity);

    std::vector<Slot> m_slots; // a power of two in size, or empty
    qsizetype m_size = 0;
};

} // namespace records
