#include "records/keyindex.h"

#include <QHashFunctions>

namespace records {

quint32 KeyIndex::tagOf(const QString &key)
{
    return quint32(qHash(key, QHashSeed::globalSeed()));
}

void KeyIndex::eraseSlot(qsizetype hole)
{
    // Move later members of the probe run back into the hole, so that every
    // stamp stays reachable from its home slot without markers for removed ones.
    for (qsizetype at = (hole + 1) & mask(); m_slots[std::size_t(at)].stamp != 0; at = (at + 1) & mask()) {
        const qsizetype home = m_slots[std::size_t(at)].tag & mask();
        // The slot must stay behind the hole when its home lies cyclically in (hole, at].
        const bool homeAfterHole = hole <= at ? (hole < home && home <= at)
                                              : (hole < home || home <= at);
        if (!homeAfterHole) {
            m_slots[std::size_t(hole)] = m_slots[std::size_t(at)];
            hole = at;
        }
    }
    m_slots[std::size_t(hole)] = {};
    --m_size;
}

void KeyIndex::clear()
{
    m_slots.clear();
    m_size = 0;
}

void KeyIndex::reserve(qsizetype count)
{
    qsizetype wanted = std::max<qsizetype>(16, capacity());
    while (tooFull(count, wanted))
        wanted *= 2;
    if (wanted != capacity())
        rehash(wanted);
}

void KeyIndex::rehash(qsizetype newCapacity)
{
    const std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::size_t(newCapacity)));
    for (const Slot &slot : old) {
        if (slot.stamp == 0)
            continue;
        qsizetype at = slot.tag & mask();
        while (m_slots[std::size_t(at)].stamp != 0)
            at = (at + 1) & mask();
        m_slots[std::size_t(at)] = slot;
    }
}

} // namespace records
