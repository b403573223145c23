#pragma once

// Random changes to a store, each told to a listener as the row signal that the
// store's owner sends for it, for the property tests of what follows a store.

#include "records/nodekeys.h"
#include "records/speechdictionary.h"
#include "records/textmeasure.h"

#include <QMetaType>
#include <QRandomGenerator>
#include <QString>
#include <QTest>

#include <functional>

struct StoreChange
{
    enum Kind { Reset, TextChanged, Inserted, Removed };
    Kind kind = Reset;
    int first = 0;
    int last = -1;
    QString what; // the change in words, for a failure message
};

class StoreChanger final
{
public:
    explicit StoreChanger(quint32 seed) : m_random(seed) {}

    // Changes `store` once. `tell` hears of it after the change, except that a
    // removal is told before the rows leave as often as after.
    void change(records::SpeechDictionary &store, const std::function<void(const StoreChange &)> &tell)
    {
        const int count = store.Count();
        const int choice = int(m_random.bounded(20));
        if (choice == 0) {
            records::SpeechDictionary replaced;
            for (int n = int(m_random.bounded(12)); n > 0; --n)
                replaced.Add(freshKey(replaced), text());
            store.swapRecords(replaced);
            tell({StoreChange::Reset, 0, -1, u"all replaced"_qs});
        } else if (choice < 9 && count > 0) {
            const int row = int(m_random.bounded(count));
            const QString typed = text();
            store.SetItem(QString(store.keyAt(row)), typed);
            tell({StoreChange::TextChanged, row, row, u"row %1 now \"%2\""_qs.arg(row).arg(typed)});
        } else if (choice < 12 && count < 80) {
            const int first = int(m_random.bounded(count + 1));
            const int added = 1 + int(m_random.bounded(3));
            for (int row = first; row < first + added; ++row)
                store.insertAt(row, freshKey(store), text());
            tell({StoreChange::Inserted, first, first + added - 1,
                  u"%1 inserted at row %2"_qs.arg(added).arg(first)});
        } else if (choice < 15 && count < 80) {
            static const QStringList names{u"BOB"_qs, u"ANNA"_qs, u"MAD_MAX"_qs};
            static const QStringList encounters{u"GOOD"_qs, u"BAD"_qs, u"NEUTRAL"_qs};
            static const QStringList situations{u"RANDOM"_qs, u"GREET"_qs, u"QUEST"_qs,
                                                u"JOIN"_qs,   u"ATTACK"_qs, u"DIE"_qs};
            const records::AddNodesResult result = records::AddNodeKeys(
                store, 1 + int(m_random.bounded(5)), pick(names), m_random.bounded(2) ? u"_BOSS"_qs : QString(),
                pick(situations), pick(encounters), m_random.bounded(2) ? u"W"_qs : u"F"_qs,
                m_random.bounded(2) ? u"A"_qs : u"B7"_qs);
            if (result.added > 0) {
                tell({StoreChange::Inserted, count, count + result.added - 1,
                      u"batch of %1 at the end"_qs.arg(result.added)});
            }
        } else if (count > 0) {
            const int first = int(m_random.bounded(count));
            const int last = std::min(count - 1, first + int(m_random.bounded(3)));
            const StoreChange removal{StoreChange::Removed, first, last,
                                      u"rows %1 to %2 removed"_qs.arg(first).arg(last)};
            const bool tellBefore = m_random.bounded(2);
            if (tellBefore)
                tell(removal);
            for (int row = last; row >= first; --row)
                store.Remove(QString(store.keyAt(row)));
            if (!tellBefore)
                tell(removal);
        }
    }

private:
    QString pick(const QStringList &from) { return from[qsizetype(m_random.bounded(int(from.size())))]; }

    // Node keys of a few characters (one name the end of another) beside keys
    // of other shapes, some nearly node keys, one with a line feed.
    QString freshKey(const records::SpeechDictionary &store)
    {
        static const QStringList names{u"BOB"_qs, u"ANNA"_qs, u"X_BOB"_qs};
        static const QStringList others{u"INTRO"_qs, u"TWO\nLINES"_qs, u"A0__GREET__BAD_F"_qs,
                                        u"A0_BOB_HELLO__BAD_F"_qs};
        for (;;) {
            QString key;
            const int shape = int(m_random.bounded(8));
            if (shape == 0)
                key = QString();
            else if (shape == 1)
                key = QString::number(m_random.bounded(50)) + pick(others);
            else
                key = records::NodeKey(m_random.bounded(2) ? u"A"_qs : u"Q7Q"_qs, int(m_random.bounded(200)),
                                       records::KeyTail(pick(names), m_random.bounded(3) ? QString() : u"_BOSS"_qs,
                                                        m_random.bounded(2) ? u"DIE"_qs : u"GREET"_qs, u"BAD"_qs,
                                                        u"F"_qs));
            if (!store.contains(key))
                return key;
        }
    }

    // Texts that the statistics count differently and that the check finds fault with.
    QString text()
    {
        static const QStringList texts{u"EMPTY"_qs,        QString(),         u"Hello there."_qs,
                                       u" lead"_qs,        u"trail "_qs,      u"two  spaces"_qs,
                                       u"a\\b"_qs,         u"one/ntwo"_qs,    u"abcdef\\nb\\nc"_qs,
                                       u"x\r\ny\nz"_qs,    u"abc\\nabc\\nabc"_qs, u"word"_qs};
        return pick(texts);
    }

    QRandomGenerator m_random;
};

// Tells `live` (a LiveSpeechStats or a LiveStoreCheck) of `change`, as its owner would.
template<typename Live>
void tellLive(Live &live, const records::SpeechDictionary &store, const records::BoxLimits &limits,
              const StoreChange &change)
{
    switch (change.kind) {
    case StoreChange::Reset:
        live.reset(store, limits);
        break;
    case StoreChange::TextChanged:
        live.textChanged(store, change.first);
        break;
    case StoreChange::Inserted:
        live.inserted(store, change.first, change.last);
        break;
    case StoreChange::Removed:
        live.removed(change.first, change.last);
        break;
    }
}

Q_DECLARE_METATYPE(records::BoxLimits)

// The rows of a property test of what follows a store: a few seeds, each
// without limits and with box limits.
inline void addFollowRows()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<records::BoxLimits>("limits");
    for (quint32 seed = 1; seed <= 4; ++seed) {
        QTest::addRow("no limits, seed %u", seed) << seed << records::BoxLimits{};
        QTest::addRow("box limits, seed %u", seed) << seed << records::BoxLimits{5, 2};
    }
}

// 400 random changes to a store, each told to `live` as its owner would; after
// each one `check(store, where)` compares `live` with the store counted again.
template<typename Live, typename Check>
void followRandomChanges(Live &live, quint32 seed, const records::BoxLimits &limits, Check check)
{
    records::SpeechDictionary store;
    live.reset(store, limits);
    StoreChanger changer(seed);
    for (int step = 0; step < 400 && !QTest::currentTestFailed(); ++step) {
        StoreChange told;
        changer.change(store, [&](const StoreChange &change) {
            told = change;
            tellLive(live, store, limits, change);
        });
        check(std::as_const(store), QStringLiteral("step %1: %2").arg(step).arg(told.what));
    }
}
