// Records of several recovery journals put back beside the records already
// open: nothing is overwritten, nothing is dropped in silence, and a journal is
// complete only when every record of it made it in.

#include "records/recoverymerge.h"

#include <QtTest>

using namespace records;

class tst_RecoveryMerge : public QObject
{
    Q_OBJECT

private slots:
    void conflictingJournalsKeepBothTexts();
    void presentRecordsAreNeverOverwritten();
    void recordsBeyondTheLimitStayInTheirJournal();
    void sameTextTwiceIsNoConflict();
};

namespace {

QStringList keysOf(const MergeResult &result)
{
    QStringList keys;
    for (const auto &[key, text] : result.records)
        keys << key;
    return keys;
}

QStringList textsOf(const MergeResult &result)
{
    QStringList texts;
    for (const auto &[key, text] : result.records)
        texts << text;
    return texts;
}

} // namespace

// Two copies of one file, both crashed: each edited a different record and
// left the other's untouched. Taking the newer journal's texts would put the
// untouched "EMPTY" over the other copy's edit.
void tst_RecoveryMerge::conflictingJournalsKeepBothTexts()
{
    const RecoveredJournal first{u"journal-a"_qs, {u"K0"_qs, u"K1"_qs}, {u"edited in A"_qs, u"EMPTY"_qs}};
    const RecoveredJournal second{u"journal-b"_qs, {u"K0"_qs, u"K1"_qs, u"K2"_qs},
                                  {u"EMPTY"_qs, u"edited in B"_qs, u"new in B"_qs}};
    const MergeResult result = MergeRecoveredRecords(SpeechDictionary(), {first, second});
    QCOMPARE(keysOf(result), (QStringList{u"K0"_qs, u"K1"_qs, u"K2"_qs}));
    QCOMPARE(textsOf(result), (QStringList{u"edited in A"_qs, u"EMPTY"_qs, u"new in B"_qs}));
    QCOMPARE(result.added, 3);
    QCOMPARE(result.conflicts.size(), std::size_t(2));
    QCOMPARE(result.conflicts[0].key, u"K0"_qs);
    QCOMPARE(result.conflicts[0].keptText, u"edited in A"_qs);
    QCOMPARE(result.conflicts[0].journalText, u"EMPTY"_qs);
    QCOMPARE(result.conflicts[0].journal, u"journal-b"_qs);
    QCOMPARE(result.conflicts[1].key, u"K1"_qs);
    QCOMPARE(result.conflicts[1].keptText, u"EMPTY"_qs);
    QCOMPARE(result.conflicts[1].journalText, u"edited in B"_qs);
    // The second journal holds texts that are not in the result: it stays.
    QCOMPARE(result.complete, QStringList{u"journal-a"_qs});
    QVERIFY(!result.lostNothing());
}

void tst_RecoveryMerge::presentRecordsAreNeverOverwritten()
{
    SpeechDictionary present;
    present.Add(u"K0"_qs, u"typed here"_qs);
    const RecoveredJournal journal{u"j"_qs, {u"K0"_qs, u"K9"_qs}, {u"from the journal"_qs, u"x"_qs}};
    const MergeResult result = MergeRecoveredRecords(present, {journal});
    QCOMPARE(keysOf(result), (QStringList{u"K0"_qs, u"K9"_qs}));
    QCOMPARE(textsOf(result), (QStringList{u"typed here"_qs, u"x"_qs}));
    QCOMPARE(result.conflicts.size(), std::size_t(1));
    QVERIFY(result.complete.isEmpty());
}

// Together more than the store holds: the rest is counted per journal.
void tst_RecoveryMerge::recordsBeyondTheLimitStayInTheirJournal()
{
    RecoveredJournal first{u"journal-a"_qs, {}, {}};
    RecoveredJournal second{u"journal-b"_qs, {}, {}};
    for (int i = 0; i < 20000; ++i) {
        first.keys << u"A%1"_qs.arg(i);
        first.texts << u"a"_qs;
        second.keys << u"B%1"_qs.arg(i);
        second.texts << u"b"_qs;
    }
    const MergeResult result = MergeRecoveredRecords(SpeechDictionary(), {first, second});
    QCOMPARE(int(result.records.size()), SpeechDictionary::MaxRecords);
    QCOMPARE(result.added, SpeechDictionary::MaxRecords);
    QCOMPARE(result.leftovers.size(), std::size_t(1));
    QCOMPARE(result.leftovers[0].journal, u"journal-b"_qs);
    QCOMPARE(result.leftovers[0].records, 40000 - SpeechDictionary::MaxRecords);
    QCOMPARE(result.complete, QStringList{u"journal-a"_qs});
    QVERIFY(result.conflicts.empty());
}

void tst_RecoveryMerge::sameTextTwiceIsNoConflict()
{
    const RecoveredJournal first{u"a"_qs, {u"K"_qs}, {u"same"_qs}};
    const RecoveredJournal second{u"b"_qs, {u"K"_qs}, {u"same"_qs}};
    const MergeResult result = MergeRecoveredRecords(SpeechDictionary(), {first, second}, 1);
    QCOMPARE(result.records.size(), std::size_t(1));
    QVERIFY(result.lostNothing());
    QCOMPARE(result.complete, (QStringList{u"a"_qs, u"b"_qs}));
}

QTEST_APPLESS_MAIN(tst_RecoveryMerge)
#include "tst_recoverymerge.moc"
