// Find and Next Empty Node over the record store: which record is next, in
// store order from the one after the selected one, wrapping round.

#include "records/nodekeys.h"
#include "records/recordsearch.h"
#include "records/speechdictionary.h"

#include <QtTest>

using records::SpeechDictionary;

// Runs without windows. FindRecord and FindEmptyRecord are called on plain SpeechDictionary stores
// and return a store index, or -1 when nothing matches.
class tst_RecordSearch : public QObject
{
    Q_OBJECT

private slots:
    void findRecord_data();
    void findRecord();
    void findEmptyRecord_data();
    void findEmptyRecord();
    void fullStore();

private:
    static SpeechDictionary fixture();
};

// 0 A0_BOB_GREET__GOOD_F  "Hello, traveller."
// 1 A1_BOB_GREET__GOOD_F  "EMPTY"
// 2 A0_ANN_QUEST__BAD_W   "Bring me the bob-tailed cat."
// 3 A1_ANN_QUEST__BAD_W   "EMPTY"
// 4 B0_ANN_DIE__BAD_W     "empty handed, I fall"
SpeechDictionary tst_RecordSearch::fixture()
{
    // Records take indices 0 to 4 in the order they are added, and the expected indices below rely
    // on that order.
    SpeechDictionary store;
    store.Add(u"A0_BOB_GREET__GOOD_F"_qs, u"Hello, traveller."_qs);
    store.Add(u"A1_BOB_GREET__GOOD_F"_qs, u"EMPTY"_qs);
    store.Add(u"A0_ANN_QUEST__BAD_W"_qs, u"Bring me the bob-tailed cat."_qs);
    store.Add(u"A1_ANN_QUEST__BAD_W"_qs, u"EMPTY"_qs);
    store.Add(u"B0_ANN_DIE__BAD_W"_qs, u"empty handed, I fall"_qs);
    return store;
}

void tst_RecordSearch::findRecord_data()
{
    // after is the selected index (-1 for none), and found is the expected index. For "bob" after
    // 2, records 3 and 4 do not match, so the search wraps and finds 0. For "ann" after 99, the
    // search starts from the first record and reaches record 2 by its key.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("found");
    QTest::newRow("no selection: from the first") << u"bob"_qs << -1 << 0;
    QTest::newRow("in a key, any case") << u"quest"_qs << 0 << 2;
    QTest::newRow("in a text, any case") << u"BOB-TAILED"_qs << -1 << 2;
    QTest::newRow("the selected one is skipped") << u"bob"_qs << 0 << 1;
    QTest::newRow("key or text: the next of either") << u"bob"_qs << 1 << 2;
    QTest::newRow("wraps round past the end") << u"bob"_qs << 2 << 0;
    QTest::newRow("the selected one last, when only it matches") << u"traveller"_qs << 0 << 0;
    QTest::newRow("placeholder text matches as text") << u"empty"_qs << 1 << 3;
    QTest::newRow("nothing") << u"dragon"_qs << 0 << -1;
    // An empty search text finds nothing, even though every string contains it.
    QTest::newRow("empty search finds nothing") << QString() << 0 << -1;
    QTest::newRow("selection past the end: from the first") << u"ann"_qs << 99 << 2;
}

void tst_RecordSearch::findRecord()
{
    QFETCH(QString, text);
    QFETCH(int, after);
    QFETCH(int, found);
    QCOMPARE(records::FindRecord(fixture(), text, after), found);
}

void tst_RecordSearch::findEmptyRecord_data()
{
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("found");
    // Record 1 is the first "EMPTY". After 3, the search passes over record 4 and wraps round to
    // record 1.
    QTest::newRow("no selection") << -1 << 1;
    QTest::newRow("after the first empty one") << 1 << 3;
    // Record 4 says "empty" in lower case within other words: not a placeholder.
    QTest::newRow("wraps round") << 3 << 1;
}

void tst_RecordSearch::findEmptyRecord()
{
    QFETCH(int, after);
    QFETCH(int, found);
    QCOMPARE(records::FindEmptyRecord(fixture(), after), found);
}

void tst_RecordSearch::fullStore()
{
    SpeechDictionary store;
    // Fills the store to MaxRecords with keys from AddNodeKeys. Every text then becomes "Well
    // met.", except the last two.
    QCOMPARE(records::AddNodeKeys(store, SpeechDictionary::MaxRecords, u"BOB"_qs, QString(),
                                  u"GREET"_qs, u"GOOD"_qs, u"F"_qs, u"A"_qs).added,
             SpeechDictionary::MaxRecords);
    for (int i = 0; i < store.Count(); ++i)
        store.SetItem(store.keyAt(i), u"Well met."_qs);
    const int last = store.Count() - 1;
    store.SetItem(store.keyAt(last), u"EMPTY"_qs);
    store.SetItem(store.keyAt(last - 1), u"The Frost Wyrm wakes."_qs);

    // Searching after the only matching record goes all the way round and returns that record.
    // "a0_bob" searched after the last record wraps to 0 with case ignored. Both FindEmptyRecord
    // calls land on the single EMPTY record.
    QCOMPARE(records::FindRecord(store, u"frost wyrm", 0), last - 1);
    QCOMPARE(records::FindRecord(store, u"frost wyrm", last - 1), last - 1);
    QCOMPARE(records::FindRecord(store, u"A32766_", last - 1), last);
    QCOMPARE(records::FindRecord(store, u"a0_bob", last), 0);
    QCOMPARE(records::FindRecord(store, u"dragon", 5), -1);
    QCOMPARE(records::FindEmptyRecord(store, -1), last);
    QCOMPARE(records::FindEmptyRecord(store, last), last);
}

QTEST_GUILESS_MAIN(tst_RecordSearch)
#include "tst_recordsearch.moc"
