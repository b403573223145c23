/*
 * Checks how node keys are composed, read back and added in batches to a SpeechDictionary. A key
 * is the prefix, the number, one underscore and a tail built from name, boss suffix, situation,
 * encounter and windowed marker. The first tests compare fixed keys and round-trip ParseNodeKey,
 * both over the whole vocabulary and over randomly assembled keys. The rest drive AddNodeKeys
 * through the add helper and a Batch of defaults, and check the outcome, the count added, key
 * order, the EMPTY text of new records and the store's revision. Together they pin down two
 * passes: the plain prefix first, then the doubled prefix once a key is taken, each pass refused
 * whole if it would go past MaxRecords.
 */
#include "records/nodekeys.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <limits>

using records::AddNodeKeys;
using records::AddNodesResult;
using records::SpeechDictionary;
using Outcome = AddNodesResult::Outcome;

namespace {

// One request of the add-node window: the character, the situation and the batch.
struct Batch
{
    // With these defaults a batch yields A0_BOB_GREET__GOOD_F and A1_BOB_GREET__GOOD_F, which the
    // tests that build Batch{} rely on.
    int count = 2;
    QString name = QStringLiteral("BOB");
    // Empty for an ordinary character; the tests pass "_BOSS" here, which KeyTail places straight
    // after the name.
    QString boss;
    QString situation = QStringLiteral("GREET");
    QString encounter = QStringLiteral("GOOD");
    QString marker = QStringLiteral("F");
    QString prefix = QStringLiteral("A");
};

// Keeps every other default so only the count and prefix vary; batchOf(3) under prefix A names A0
// to A2.
Batch batchOf(int count, const QString &prefix = QStringLiteral("A"))
{
    Batch batch;
    batch.count = count;
    batch.prefix = prefix;
    return batch;
}

AddNodesResult add(SpeechDictionary &store, const Batch &batch)
{
    // Passes the fields in AddNodeKeys' order, where the prefix comes last even though it leads
    // the key.
    return AddNodeKeys(store, batch.count, batch.name, batch.boss, batch.situation,
                       batch.encounter, batch.marker, batch.prefix);
}

// The keys expected for numbers 0 .. count-1 under a prefix, for Bob's greeting.
QStringList greetKeys(const QString &prefix, int count)
{
    QStringList keys;
    // For prefix A and count 2 this gives A0_BOB_GREET__GOOD_F and A1_BOB_GREET__GOOD_F; an empty
    // prefix starts each key with its digit.
    for (int n = 0; n < count; ++n)
        keys.append(prefix + QString::number(n) + QStringLiteral("_BOB_GREET__GOOD_F"));
    return keys;
}

bool allTextsEmpty(const SpeechDictionary &store)
{
    // New records carry the text EMPTY; an empty store also passes, since all_of holds over no
    // items.
    const QStringList items = store.Items();
    return std::all_of(items.cbegin(), items.cend(),
                       [](const QString &text) { return text == QStringLiteral("EMPTY"); });
}

// Fills the store with keys that no batch composes, up to `count` records.
void fillTo(SpeechDictionary &store, int count)
{
    // Starts at the current count, so earlier records count toward the target and a store already
    // at or past it gets nothing; the "filler %1" keys lack the _BOB_GREET__GOOD_F tail, so no
    // batch key matches them.
    for (int i = store.Count(); i < count; ++i)
        store.Add(QStringLiteral("filler %1").arg(i), QStringLiteral("x"));
}

} // namespace

// Each slot with a _data partner runs once per row that partner adds, fetching the columns by
// name.
class TestNodeKeys final : public QObject
{
    Q_OBJECT

private slots:
    void keyParts_data();
    void keyParts();
    void keyReadsBack_data();
    void keyReadsBack();
    void readKeysRebuildThemselves();
    void batchIntoEmptyStore_data();
    void batchIntoEmptyStore();
    void batchFollowsEarlierRecords();
    void nothingForCountsBelowOne_data();
    void nothingForCountsBelowOne();
    void batchesDifferingInOneFieldNeverCollide_data();
    void batchesDifferingInOneFieldNeverCollide();
    void repeatedBatch_data();
    void repeatedBatch();
    void repeatAfterRemoveGivesThreeRecords();
    void takenDoubledPrefixStopsTheBatch_data();
    void takenDoubledPrefixStopsTheBatch();
    void batchPastMaxRecordsAddsNothing_data();
    void batchPastMaxRecordsAddsNothing();
    void secondPassPastMaxRecordsKeepsFirstPass();
};

void TestNodeKeys::keyParts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("boss");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("encounter");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("key");

    // A boss suffix sits between name and situation, and the situation is followed by a double
    // underscore before the encounter.
    QTest::newRow("plain") << "BOB" << "" << "GREET" << "GOOD" << "F" << "A" << 0
                           << "BOB_GREET__GOOD_F" << "A0_BOB_GREET__GOOD_F";
    QTest::newRow("boss, windowed") << "BOB" << "_BOSS" << "ATTACK" << "BAD" << "W" << "Q" << 1
                                    << "BOB_BOSS_ATTACK__BAD_W" << "Q1_BOB_BOSS_ATTACK__BAD_W";
    // Prefix Q7 with number 10 gives Q710, so digits that end a prefix run straight into the
    // number with nothing between.
    QTest::newRow("two-digit number") << "BOB" << "" << "DIE" << "NEUTRAL" << "F" << "Q7" << 10
                                      << "BOB_DIE__NEUTRAL_F" << "Q710_BOB_DIE__NEUTRAL_F";
    // With no prefix the key begins with the number itself.
    QTest::newRow("empty prefix") << "BOB" << "" << "GREET" << "GOOD" << "F" << "" << 0
                                  << "BOB_GREET__GOOD_F" << "0_BOB_GREET__GOOD_F";
    QTest::newRow("prefix with a blank") << "BOB" << "" << "GREET" << "GOOD" << "F" << "TRY AGAIN"
                                         << 0 << "BOB_GREET__GOOD_F"
                                         << "TRY AGAIN0_BOB_GREET__GOOD_F";
    QTest::newRow("largest number") << "X" << "" << "JOIN" << "GOOD" << "W" << "P" << 32766
                                    << "X_JOIN__GOOD_W" << "P32766_X_JOIN__GOOD_W";
}

void TestNodeKeys::keyParts()
{
    QFETCH(QString, name);
    QFETCH(QString, boss);
    QFETCH(QString, situation);
    QFETCH(QString, encounter);
    QFETCH(QString, marker);
    QFETCH(QString, prefix);
    QFETCH(int, number);
    QFETCH(QString, tail);
    QFETCH(QString, key);

    // KeyTail builds the tail alone; NodeKey then adds prefix, number and one underscore, as Q + 1
    // + _ + tail gives Q1_BOB_BOSS_ATTACK__BAD_W.
    QCOMPARE(records::KeyTail(name, boss, situation, encounter, marker), tail);
    QCOMPARE(records::NodeKey(prefix, number, tail), key);
}

namespace {

// The key made again from the parts it was read into.
QString rebuilt(const records::NodeKeyParts &parts)
{
    // The boss is read back as a flag, so the suffix returns as BossSuffix; the number is used as
    // read, which keeps leading zeros such as 007.
    return parts.prefix.toString() + parts.number.toString() + u'_'
           + records::KeyTail(parts.name.toString(), parts.boss ? records::BossSuffix.toString() : QString(),
                              parts.situation.toString(), parts.encounterType.toString(),
                              QString(parts.windowedMarker));
}

} // namespace

void TestNodeKeys::keyReadsBack_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << u"A"_qs << 0 << u"BOB"_qs;
    // A default QString as prefix must come back equal to it, with the key starting at the number
    // 7.
    QTest::newRow("empty prefix") << QString() << 7 << u"BOB"_qs;
    QTest::newRow("prefix with a blank") << u"TRY AGAIN"_qs << 12 << u"BOB"_qs;
    // A doubled prefix, as AddNodeKeys makes on its second pass, must still read back as one
    // prefix.
    QTest::newRow("doubled prefix") << u"AA"_qs << 32766 << u"ANNA"_qs;
    // Underscores and digits inside the name must not be taken as separators or as the number.
    QTest::newRow("name with underscores and digits") << u"Q"_qs << 3 << u"X_1_Y"_qs;
    QTest::newRow("name beyond ASCII") << u"\u00C9"_qs << 1 << u"\u00C9LAN"_qs;
}

// Every key a batch makes, for every word of the vocabulary, reads back into
// the parts it was made from.
void TestNodeKeys::keyReadsBack()
{
    QFETCH(QString, prefix);
    QFETCH(int, number);
    QFETCH(QString, name);
    // The four nested loops cover both boss states, every situation and encounter word and both
    // marker forms, so one row checks every combination for its prefix, number and name.
    for (const bool boss : {false, true}) {
        for (const QStringView situation : records::SituationWords) {
            for (const QStringView encounter : records::EncounterWords) {
                for (const bool windowed : {false, true}) {
                    const QChar marker = records::WindowedMarkerFor(windowed);
                    const QString key = records::NodeKey(
                            prefix, number,
                            records::KeyTail(name, boss ? records::BossSuffix.toString() : QString(),
                                             situation.toString(), encounter.toString(), QString(marker)));
                    // A key that fails to parse stops the row, with the key itself as the message.
                    const std::optional<records::NodeKeyParts> parts = records::ParseNodeKey(key);
                    QVERIFY2(parts, qPrintable(key));
                    QCOMPARE(parts->prefix, prefix);
                    // The number is read back as text, so it is compared with its decimal form.
                    QCOMPARE(parts->number, QString::number(number));
                    QCOMPARE(parts->name, name);
                    QCOMPARE(parts->boss, boss);
                    QCOMPARE(parts->situation, situation);
                    QCOMPARE(parts->encounterType, encounter);
                    QCOMPARE(parts->windowedMarker, marker);
                    // Besides each part matching, the parts must rebuild the exact key, so nothing
                    // is lost or moved between fields.
                    QCOMPARE(rebuilt(*parts), key);
                }
            }
        }
    }
}

// Where parts cannot be told apart (a prefix ending in digits, a name ending in
// "_BOSS", leading zeros), the parts read still make the same key again.
void TestNodeKeys::readKeysRebuildThemselves()
{
    // Each field from a few forms, a near miss among them.
    const QList<QStringList> fields = {
        {QString(), u"A"_qs, u"Q7"_qs, u"A_"_qs, u"7_"_qs, u"TRY AGAIN"_qs},
        {u"0"_qs, u"12"_qs, u"007"_qs, QString()},
        {u"_"_qs},
        {u"BOB"_qs, u"X_1_Y"_qs, u"_BOSS"_qs, u"BOSS"_qs, u"7_"_qs, QString()},
        {QString(), u"_BOSS"_qs},
        {u"_"_qs},
        {u"GREET"_qs, u"DIE"_qs, u"HELLO"_qs},
        {u"__"_qs, u"_"_qs},
        {u"GOOD"_qs, u"NEUTRAL"_qs, u"BAD"_qs},
        {u"_"_qs},
        {u"W"_qs, u"F"_qs, u"X"_qs},
    };
    // A fixed seed makes the 5000 keys the same on every run, so a failure can be repeated.
    QRandomGenerator random(19);
    int read = 0;
    // Each round picks one form per field and joins them in order: prefix, number, underscore,
    // name, boss suffix, underscore, situation, separator, encounter, underscore, marker.
    for (int round = 0; round < 5000; ++round) {
        QString key;
        for (const QStringList &field : fields)
            key += field[random.bounded(int(field.size()))];
        const std::optional<records::NodeKeyParts> parts = records::ParseNodeKey(key);
        // Keys the parser turns away are skipped; only keys that read are checked.
        if (!parts)
            continue;
        ++read;
        // A read key must have a non-empty number and name even where the parser had to choose
        // where the prefix ends or whether _BOSS belongs to the name.
        QVERIFY2(!parts->number.isEmpty() && !parts->name.isEmpty(), qPrintable(key));
        QCOMPARE(rebuilt(*parts), key);
    }
    // At least 500 of the 5000 rounds must parse, so the round-trip check cannot pass just by
    // rejecting nearly every key.
    QVERIFY(read > 500);
}

void TestNodeKeys::batchIntoEmptyStore_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("boss");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("encounter");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("greeting, three nodes")
            << 3 << "" << "GREET" << "GOOD" << "F" << "A"
            << QStringList{"A0_BOB_GREET__GOOD_F", "A1_BOB_GREET__GOOD_F", "A2_BOB_GREET__GOOD_F"};
    QTest::newRow("boss attack, windowed")
            << 2 << "_BOSS" << "ATTACK" << "BAD" << "W" << "Q"
            << QStringList{"Q0_BOB_BOSS_ATTACK__BAD_W", "Q1_BOB_BOSS_ATTACK__BAD_W"};
    QTest::newRow("one node") << 1 << "" << "GREET" << "GOOD" << "F" << "A"
                              << QStringList{"A0_BOB_GREET__GOOD_F"};
    // Twelve nodes reach two-digit numbers, and the keys must still come in number order, A9
    // before A10.
    QTest::newRow("twelve nodes in number order")
            << 12 << "" << "GREET" << "GOOD" << "F" << "A" << greetKeys("A", 12);
    QTest::newRow("empty prefix") << 2 << "" << "GREET" << "GOOD" << "F" << ""
                                  << QStringList{"0_BOB_GREET__GOOD_F", "1_BOB_GREET__GOOD_F"};
    // The prefix is used verbatim, blank included.
    QTest::newRow("retry text as prefix") << 1 << "" << "GREET" << "GOOD" << "F" << "TRY AGAIN"
                                          << QStringList{"TRY AGAIN0_BOB_GREET__GOOD_F"};
}

void TestNodeKeys::batchIntoEmptyStore()
{
    QFETCH(int, count);
    QFETCH(QString, boss);
    QFETCH(QString, situation);
    QFETCH(QString, encounter);
    QFETCH(QString, marker);
    QFETCH(QString, prefix);
    QFETCH(QStringList, keys);

    SpeechDictionary store;
    const AddNodesResult result =
            AddNodeKeys(store, count, "BOB", boss, situation, encounter, marker, prefix);
    // A clean batch reports Added with added equal to the count, its keys in number order and
    // every text EMPTY.
    QCOMPARE(result.outcome, Outcome::Added);
    QCOMPARE(result.added, count);
    QCOMPARE(store.Keys(), keys);
    QVERIFY(allTextsEmpty(store));
}

void TestNodeKeys::batchFollowsEarlierRecords()
{
    SpeechDictionary store;
    // The earlier record stays at position 0 with its text untouched, and the batch is appended
    // after it.
    store.Add("Z_FIRST", "hello");
    const AddNodesResult result = add(store, batchOf(11));
    QCOMPARE(result.outcome, Outcome::Added);
    QCOMPARE(store.Keys(), QStringList{"Z_FIRST"} + greetKeys("A", 11));
    // Z_FIRST takes position 0, so A9 lands at 10 and A10 at 11.
    QCOMPARE(store.keyAt(10), "A9_BOB_GREET__GOOD_F");
    QCOMPARE(store.keyAt(11), "A10_BOB_GREET__GOOD_F");
    QCOMPARE(store.itemAt(0), "hello");
}

void TestNodeKeys::nothingForCountsBelowOne_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("zero") << 0;
    QTest::newRow("minus one") << -1;
    // Covers the lowest int, where negating or subtracting from the count would leave int range.
    QTest::newRow("most negative") << std::numeric_limits<int>::min();
}

void TestNodeKeys::nothingForCountsBelowOne()
{
    QFETCH(int, count);

    SpeechDictionary store;
    store.Add("A0_BOB_GREET__GOOD_F", "EMPTY");
    // The revision is read first so the test can show that a count below one changes nothing at
    // all; even with A0 already stored, the outcome stays Added rather than AddedDoubled.
    const quint64 revision = store.revision();
    const AddNodesResult result = add(store, batchOf(count));
    QCOMPARE(result.outcome, Outcome::Added);
    QCOMPARE(result.added, 0);
    QCOMPARE(store.Count(), 1);
    QCOMPARE(store.revision(), revision);
}

void TestNodeKeys::batchesDifferingInOneFieldNeverCollide_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("situation") << "situation";
    QTest::newRow("windowed marker") << "marker";
    QTest::newRow("boss suffix") << "boss";
    QTest::newRow("encounter type") << "encounter";
}

void TestNodeKeys::batchesDifferingInOneFieldNeverCollide()
{
    QFETCH(QString, field);

    // The second batch copies the first and changes one field, so its keys differ only in the
    // tail.
    const Batch first = batchOf(3);
    Batch second = first;
    if (field == "situation")
        second.situation = "QUEST";
    else if (field == "marker")
        second.marker = "W";
    else if (field == "boss")
        second.boss = "_BOSS";
    else
        second.encounter = "BAD";

    SpeechDictionary store;
    QCOMPARE(add(store, first).outcome, Outcome::Added);
    const AddNodesResult result = add(store, second);
    QCOMPARE(result.outcome, Outcome::Added);
    QCOMPARE(result.added, 3);
    QCOMPARE(store.Count(), 6);
    // Positions 3 and 5 hold the second batch's A0 and A2, which shows it kept the plain prefix.
    QVERIFY(store.keyAt(3).startsWith("A0_"));
    QVERIFY(store.keyAt(5).startsWith("A2_"));
}

void TestNodeKeys::repeatedBatch_data()
{
    QTest::addColumn<int>("firstCount");
    QTest::addColumn<int>("secondCount");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("doubled");

    // The doubled column is the prefix written twice, the prefix the second pass uses.
    QTest::newRow("same batch again") << 3 << 3 << "A" << "AA";
    QTest::newRow("count 2, then 3") << 2 << 3 << "A" << "AA";
    QTest::newRow("count 3, then 1") << 3 << 1 << "A" << "AA";
    // Q7 doubles to Q7Q7, so those keys read Q7Q70_BOB_GREET__GOOD_F and Q7Q71_BOB_GREET__GOOD_F.
    QTest::newRow("prefix ending in a digit") << 2 << 2 << "Q7" << "Q7Q7";
    QTest::newRow("retry text as prefix") << 1 << 2 << "TRY AGAIN" << "TRY AGAINTRY AGAIN";
}

void TestNodeKeys::repeatedBatch()
{
    QFETCH(int, firstCount);
    QFETCH(int, secondCount);
    QFETCH(QString, prefix);
    QFETCH(QString, doubled);

    SpeechDictionary store;
    add(store, batchOf(firstCount, prefix));
    // Giving the first record a text shows that the second batch leaves existing texts alone.
    store.SetItem(greetKeys(prefix, 1).first(), "Hi there.");

    const AddNodesResult result = add(store, batchOf(secondCount, prefix));
    QCOMPARE(result.outcome, Outcome::AddedDoubled);
    QCOMPARE(result.added, secondCount);
    // Because A0 is taken, the first pass adds nothing, and the second pass adds all secondCount
    // keys under the doubled prefix from number 0, even in the "count 2, then 3" row where a plain
    // A2 would be free.
    QCOMPARE(store.Keys(), greetKeys(prefix, firstCount) + greetKeys(doubled, secondCount));
    QCOMPARE(store.itemAt(0), "Hi there.");
    for (int position = 1; position < store.Count(); ++position)
        QCOMPARE(store.itemAt(position), "EMPTY");
}

void TestNodeKeys::repeatAfterRemoveGivesThreeRecords()
{
    SpeechDictionary store;
    // Adds A0 and A1, which the removal then turns into a store holding only A1.
    add(store, Batch{});
    QCOMPARE(store.Remove("A0_BOB_GREET__GOOD_F"), SpeechDictionary::Result::Ok);

    // The first pass adds A0 again at the end and stops at A1; the second pass then adds AA0 and
    // AA1, so 3 are added and AddedDoubled is reported.
    const AddNodesResult result = add(store, Batch{});
    QCOMPARE(result.outcome, Outcome::AddedDoubled);
    QCOMPARE(result.added, 3);
    QCOMPARE(store.Keys(), (QStringList{"A1_BOB_GREET__GOOD_F", "A0_BOB_GREET__GOOD_F",
                                        "AA0_BOB_GREET__GOOD_F", "AA1_BOB_GREET__GOOD_F"}));
    QVERIFY(allTextsEmpty(store));
}

void TestNodeKeys::takenDoubledPrefixStopsTheBatch_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("expected");

    // A0 stops the first pass and AA0 stops the second, so nothing is added and PrefixTaken is
    // reported.
    QTest::newRow("third identical batch")
            << "A" << greetKeys("A", 2) + greetKeys("AA", 2) << 2
            << greetKeys("A", 2) + greetKeys("AA", 2);
    // The first pass stops at A0; the second pass adds AA0 and stops at AA1, leaving one added
    // after the stored keys.
    QTest::newRow("doubled prefix taken part way")
            << "A" << QStringList{"A0_BOB_GREET__GOOD_F", "AA1_BOB_GREET__GOOD_F"} << 3
            << QStringList{"A0_BOB_GREET__GOOD_F", "AA1_BOB_GREET__GOOD_F",
                           "AA0_BOB_GREET__GOOD_F"};
    // An empty prefix doubles to itself, so the second pass meets the same 0_ key the first pass
    // did.
    QTest::newRow("empty prefix repeated") << "" << greetKeys("", 2) << 2 << greetKeys("", 2);
    // The first pass adds 0_ and stops at 1_; the second pass, still with no prefix, meets the 0_
    // it just added, so one record is added.
    QTest::newRow("empty prefix, first node removed")
            << "" << QStringList{"1_BOB_GREET__GOOD_F"} << 2
            << QStringList{"1_BOB_GREET__GOOD_F", "0_BOB_GREET__GOOD_F"};
}

void TestNodeKeys::takenDoubledPrefixStopsTheBatch()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, before);
    QFETCH(int, count);
    QFETCH(QStringList, expected);

    SpeechDictionary store;
    for (const QString &key : before)
        store.Add(key, "kept");
    const AddNodesResult result = add(store, batchOf(count, prefix));
    QCOMPARE(result.outcome, Outcome::PrefixTaken);
    // Records added before the stop still count, so added is the number of expected keys beyond
    // those stored.
    QCOMPARE(result.added, int(expected.size() - before.size()));
    QCOMPARE(store.Keys(), expected);
    for (int position = 0; position < store.Count(); ++position)
        QCOMPARE(store.itemAt(position), position < before.size() ? "kept" : "EMPTY");
}

void TestNodeKeys::batchPastMaxRecordsAddsNothing_data()
{
    QTest::addColumn<int>("filled");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("fits");

    // Rows sit on both sides of the limit: filled plus count equal to MaxRecords fits, and one
    // more is refused.
    const int max = SpeechDictionary::MaxRecords;
    QTest::newRow("exactly fills the store") << max - 3 << 3 << true;
    QTest::newRow("one too many") << max - 3 << 4 << false;
    QTest::newRow("full store, one node") << max << 1 << false;
    QTest::newRow("empty store, whole store") << 0 << max << true;
    QTest::newRow("empty store, one past") << 0 << max + 1 << false;
    // 1 plus the largest int lies beyond int's range, and the batch must still be refused as
    // StoreFull.
    QTest::newRow("largest int") << 1 << std::numeric_limits<int>::max() << false;
}

void TestNodeKeys::batchPastMaxRecordsAddsNothing()
{
    QFETCH(int, filled);
    QFETCH(int, count);
    QFETCH(bool, fits);

    SpeechDictionary store;
    fillTo(store, filled);
    const quint64 revision = store.revision();
    const AddNodesResult result = add(store, batchOf(count));
    if (fits) {
        QCOMPARE(result.outcome, Outcome::Added);
        QCOMPARE(result.added, count);
        QCOMPARE(store.Count(), SpeechDictionary::MaxRecords);
        // A batch that fits fills the store exactly, so its last key, number count - 1, sits at
        // the final position.
        QCOMPARE(store.keyAt(SpeechDictionary::MaxRecords - 1),
                 records::NodeKey("A", count - 1, "BOB_GREET__GOOD_F"));
    } else {
        QCOMPARE(result.outcome, Outcome::StoreFull);
        QCOMPARE(result.added, 0);
        QCOMPARE(store.Count(), filled);
        // An unchanged revision shows the refusal came before any record was written.
        QCOMPARE(store.revision(), revision);
    }
}

// The first pass fits and adds A0 before meeting A1; the second pass would not fit.
void TestNodeKeys::secondPassPastMaxRecordsKeepsFirstPass()
{
    SpeechDictionary store;
    // A1 is stored first, so it holds position 0, and the filler brings the total to MaxRecords -
    // 3.
    store.Add("A1_BOB_GREET__GOOD_F", "kept");
    fillTo(store, SpeechDictionary::MaxRecords - 3);

    // The first pass needs 3 places with 3 free, so it fits, adds A0 and stops at A1; the second
    // pass would need 3 more with only 2 left, so the result is StoreFull with one added and no AA
    // key.
    const AddNodesResult result = add(store, batchOf(3));
    QCOMPARE(result.outcome, Outcome::StoreFull);
    QCOMPARE(result.added, 1);
    QCOMPARE(store.Count(), SpeechDictionary::MaxRecords - 2);
    QCOMPARE(store.keyAt(store.Count() - 1), "A0_BOB_GREET__GOOD_F");
    QVERIFY(!store.contains("AA0_BOB_GREET__GOOD_F"));
    QCOMPARE(store.itemAt(0), "kept");
}

// Runs the slots under a QCoreApplication, since no widgets are needed.
QTEST_GUILESS_MAIN(TestNodeKeys)
#include "tst_nodekeys.moc"
