// The check of speech files: each problem with its line and key, and the
// check of the store as it would be saved.

#include "records/rowsums.h"
#include "records/speechcheck.h"
#include "storechanges.h"

#include <QRandomGenerator>
#include <QTest>

using namespace records;

using Found = QList<QStringList>; // line, key, problem

Q_DECLARE_METATYPE(Found)

class TestSpeechCheck : public QObject
{
    Q_OBJECT

private slots:
    void problems_data();
    void problems();
    void limitsWhenGiven();
    void storeLinesAsSaved();
    void rowSumsFollowRows();
    void liveLinesMoveWithTexts();
    void liveFollowsStore_data();
    void liveFollowsStore();
};

namespace {

struct Checked
{
    FileCheck check;
    std::vector<CheckProblem> problems;
};

Checked checkBytes(const QByteArray &bytes, const QString &file, const BoxLimits &limits)
{
    Checked checked;
    checked.check = CheckSpeechBytes(bytes, file, limits,
                                     [&](const CheckProblem &problem) { checked.problems.push_back(problem); });
    return checked;
}

} // namespace

void TestSpeechCheck::problems_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Found>("found");

    const QString typedBreak = u"a typed line break where the line-break marker \"\\n\" was meant?"_qs;

    QTest::newRow("clean") << QByteArray("A0_X = { Hello.\\nBye.}\r\nA1_X = { Hi}\r\n") << Found{};
    QTest::newRow("empty file") << QByteArray() << Found{};
    QTest::newRow("still EMPTY") << QByteArray("A0_X = { Hi}\r\nA1_X = { EMPTY}\r\n")
                                 << Found{{u"2"_qs, u"A1_X"_qs, u"the text is still \"EMPTY\""_qs}};
    QTest::newRow("backslash without n") << QByteArray("K = { one\\two}\r\n")
                                         << Found{{u"1"_qs, u"K"_qs, u"a backslash is not followed by \"n\""_qs}};
    QTest::newRow("backslash at the end") << QByteArray("K = { one\\}\r\n")
                                          << Found{{u"1"_qs, u"K"_qs, u"a backslash is not followed by \"n\""_qs}};
    QTest::newRow("slash n") << QByteArray("K = { one/ntwo}\r\n")
                             << Found{{u"1"_qs, u"K"_qs, u"\"/n\" where the line-break marker \"\\n\" was meant?"_qs}};
    QTest::newRow("leading space") << QByteArray("K = {  Hi}\r\n")
                                   << Found{{u"1"_qs, u"K"_qs, u"the text begins with a space"_qs}};
    QTest::newRow("trailing space") << QByteArray("K = { Hi }\r\n")
                                    << Found{{u"1"_qs, u"K"_qs, u"the text ends with a space"_qs}};
    QTest::newRow("doubled space") << QByteArray("K = { Hi  there}\r\n")
                                   << Found{{u"1"_qs, u"K"_qs, u"the text holds two spaces in a row"_qs}};
    QTest::newRow("duplicate key") << QByteArray("K = { a}\r\nL = { b}\r\nK = { c}\r\n")
                                   << Found{{u"3"_qs, u"K"_qs, u"the key appears more than once (first on line 1)"_qs}};
    QTest::newRow("line before the first record")
        << QByteArray("hello\r\n\r\nK = { a}\r\n") << Found{{u"1"_qs, QString(), u"the line reads as no record"_qs}};
    QTest::newRow("record without closing brace")
        << QByteArray("K = { a}\r\nL = { b\r\n")
        << Found{{u"2"_qs, u"L"_qs, u"the record does not end with \"}\""_qs}};
    QTest::newRow("last record never closes")
        << QByteArray("K = { a}\r\n\r\nL = { b\r\nmore\r\n")
        << Found{{u"3"_qs, u"L"_qs, u"the record does not end with \"}\""_qs},
                 {u"4"_qs, QString(), u"the line reads as no record"_qs}};
    QTest::newRow("line of text between records")
        << QByteArray("K = { a}\r\nstray words\r\nL = { b}\r\n")
        << Found{{u"1"_qs, u"K"_qs, u"line 3 of the text reads as a record of its own: a \"}\" may be missing"_qs},
                 {u"1"_qs, u"K"_qs, typedBreak}};
    QTest::newRow("text over lines is one record")
        << QByteArray("K = { a\r\nb}\r\nL = { c}\r\n") << Found{{u"1"_qs, u"K"_qs, typedBreak}};
    QTest::newRow("line numbers after long texts")
        << QByteArray("K = { a\r\nb\r\nc}\r\n\r\nL = { EMPTY}\n")
        << Found{{u"1"_qs, u"K"_qs, typedBreak}, {u"5"_qs, u"L"_qs, u"the text is still \"EMPTY\""_qs}};
    QTest::newRow("empty text") << QByteArray("K = { }\r\nL = {  }\r\n")
                                << Found{{u"1"_qs, u"K"_qs, u"the text is empty"_qs},
                                         {u"2"_qs, u"L"_qs, u"the text begins with a space"_qs},
                                         {u"2"_qs, u"L"_qs, u"the text ends with a space"_qs}};
    QTest::newRow("typed line feed") << QByteArray("K = { a\nb}\n") << Found{{u"1"_qs, u"K"_qs, typedBreak}};
    QTest::newRow("typed carriage return") << QByteArray("K = { a\rb}\r\n") << Found{{u"1"_qs, u"K"_qs, typedBreak}};
    QTest::newRow("marker beside a typed break")
        << QByteArray("K = { a\\n\r\nb}\r\n") << Found{{u"1"_qs, u"K"_qs, typedBreak}};
    QTest::newRow("several problems, one record")
        << QByteArray("K = {  a  b/n }\r\n")
        << Found{{u"1"_qs, u"K"_qs, u"\"/n\" where the line-break marker \"\\n\" was meant?"_qs},
                 {u"1"_qs, u"K"_qs, u"the text begins with a space"_qs},
                 {u"1"_qs, u"K"_qs, u"the text ends with a space"_qs},
                 {u"1"_qs, u"K"_qs, u"the text holds two spaces in a row"_qs}};
}

void TestSpeechCheck::problems()
{
    QFETCH(QByteArray, bytes);
    const Checked check = checkBytes(bytes, u"speech.txt"_qs, {});
    QVERIFY(check.check.readable);
    Found found;
    for (const CheckProblem &problem : check.problems) {
        QCOMPARE(problem.file, u"speech.txt"_qs);
        found << QStringList{QString::number(problem.line), problem.key, problem.problem};
    }
    QTEST(found, "found");
}

void TestSpeechCheck::limitsWhenGiven()
{
    const QByteArray bytes("K = { abcdef\\nabc}\r\nL = { a\\nb\\nc}\r\nM = { ok}\r\n");
    QVERIFY(checkBytes(bytes, {}, {}).problems.empty());
    const Checked check = checkBytes(bytes, {}, BoxLimits{5, 2});
    QCOMPARE(check.problems.size(), std::size_t(2));
    QCOMPARE(check.problems[0].key, u"K"_qs);
    QCOMPARE(check.problems[0].problem, u"a line of 6 characters is longer than the box's 5"_qs);
    QCOMPARE(check.problems[1].key, u"L"_qs);
    QCOMPARE(check.problems[1].problem, u"3 lines are more than the box's 2"_qs);
}

void TestSpeechCheck::storeLinesAsSaved()
{
    SpeechDictionary store;
    store.Add(u"A"_qs, u"one\r\ntwo"_qs);
    store.Add(u"B"_qs, u"EMPTY"_qs);
    store.Add(u"C"_qs, u"fine"_qs);
    store.Add(u"D"_qs, u" lead"_qs);
    store.Add(u"E"_qs, QString());
    const std::vector<CheckProblem> problems = CheckStore(store, {});
    QCOMPARE(problems.size(), std::size_t(4));
    QCOMPARE(problems[0].key, u"A"_qs);
    QCOMPARE(problems[0].line, 1);
    QCOMPARE(problems[0].problem, u"a typed line break where the line-break marker \"\\n\" was meant?"_qs);
    QCOMPARE(problems[1].key, u"B"_qs);
    QCOMPARE(problems[1].line, 3);
    QCOMPARE(problems[2].key, u"D"_qs);
    QCOMPARE(problems[2].line, 5);
    QCOMPARE(problems[3], (CheckProblem{QString(), 6, u"E"_qs, u"the text is empty"_qs}));
}

// The running sums that number the problems and lines, against plain sums,
// while rows come and go anywhere and numbers change.
void TestSpeechCheck::rowSumsFollowRows()
{
    QRandomGenerator random(7);
    std::vector<int> values;
    RowSums sums;
    for (int step = 0; step < 300; ++step) {
        const int at = int(random.bounded(int(values.size()) + 1));
        switch (random.bounded(3)) {
        case 0:
            values.insert(values.begin() + at, 1 + random.bounded(40), int(random.bounded(3)));
            sums.assign(values, at);
            break;
        case 1:
            if (at < int(values.size())) {
                values.erase(values.begin() + at,
                             values.begin() + std::min(int(values.size()), at + 1 + int(random.bounded(30))));
                sums.assign(values, at);
            }
            break;
        default:
            if (at < int(values.size())) {
                const int now = int(random.bounded(4));
                sums.add(at, now - values[std::size_t(at)]);
                values[std::size_t(at)] = now;
            }
        }
        QCOMPARE(sums.rows(), int(values.size()));
        int before = 0;
        for (int row = 0; row <= int(values.size()); ++row) {
            QCOMPARE(sums.sumBefore(row), before);
            if (row == int(values.size()))
                break;
            for (int offset = before; offset < before + values[std::size_t(row)]; ++offset)
                QCOMPARE(sums.rowAt(offset), row);
            before += values[std::size_t(row)];
        }
    }
}

// A text that gains a line feed moves the lines of every later record; a fixed
// text takes its problems out of the numbering.
void TestSpeechCheck::liveLinesMoveWithTexts()
{
    SpeechDictionary store;
    store.Add(u"A"_qs, u"EMPTY"_qs);
    store.Add(u"B"_qs, u"fine"_qs);
    store.Add(u"C"_qs, u" lead "_qs);
    LiveStoreCheck live;
    live.reset(store);
    QCOMPARE(live.problemCount(), 3);
    QCOMPARE(live.lineOf(2), 3);
    QCOMPARE(live.rowOfProblem(1), 2);

    // The typed line break is a problem of its own, numbered before C's.
    store.SetItem(u"B"_qs, u"two\r\nlines"_qs);
    live.textChanged(store, 1);
    QCOMPARE(live.lineOf(2), 4);
    QCOMPARE(live.problemCount(), 4);
    QCOMPARE(live.problem(store, 3), (CheckProblem{QString(), 4, u"C"_qs, u"the text ends with a space"_qs}));

    store.SetItem(u"A"_qs, u"Hello."_qs);
    live.textChanged(store, 0);
    QCOMPARE(live.problemCount(), 3);
    QCOMPARE(live.firstProblemOf(2), 1);
    QCOMPARE(live.rowOfProblem(1), 2);
    QVERIFY(live.problems(store) == CheckStore(store, {}));
}

void TestSpeechCheck::liveFollowsStore_data()
{
    addFollowRows();
}

// Random changes, each told as its row signal: after every one the kept
// problems are those of checking the store again, and each problem is found
// by its number as a view asks for it.
void TestSpeechCheck::liveFollowsStore()
{
    QFETCH(quint32, seed);
    QFETCH(BoxLimits, limits);
    LiveStoreCheck live;
    followRandomChanges(live, seed, limits, [&](const SpeechDictionary &store, const QString &where) {
        const std::vector<CheckProblem> checked = CheckStore(store, limits);
        QCOMPARE(live.records(), store.Count());
        QVERIFY2(live.problems(store) == checked, qPrintable(where));
        QCOMPARE(live.problemCount(), int(checked.size()));
        for (int index = 0; index < live.problemCount(); ++index) {
            const int row = live.rowOfProblem(index);
            QVERIFY2(live.firstProblemOf(row) <= index && index < live.firstProblemOf(row + 1), qPrintable(where));
            QVERIFY2(live.problem(store, index) == checked[std::size_t(index)], qPrintable(where));
        }
    });
}

QTEST_APPLESS_MAIN(TestSpeechCheck)
#include "tst_speechcheck.moc"
