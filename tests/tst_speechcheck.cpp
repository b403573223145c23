// The check of speech files: each problem with its line and key, files that
// cannot be read, and the exit code and summary of a run over several files.

#include "records/rowsums.h"
#include "records/speechcheck.h"
#include "storechanges.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace records;

using Found = QList<QStringList>; // line, key, problem

Q_DECLARE_METATYPE(Found)
Q_DECLARE_METATYPE(records::BoxLimits)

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
    void run_data();
    void run();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
};

QString TestSpeechCheck::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestSpeechCheck::problems_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Found>("found");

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
        << Found{{u"1"_qs, u"K"_qs, u"line 3 of the text reads as a record of its own: a \"}\" may be missing"_qs}};
    QTest::newRow("text over lines is fine") << QByteArray("K = { a\r\nb}\r\nL = { c}\r\n") << Found{};
    QTest::newRow("line numbers after long texts")
        << QByteArray("K = { a\r\nb\r\nc}\r\n\r\nL = { EMPTY}\n")
        << Found{{u"5"_qs, u"L"_qs, u"the text is still \"EMPTY\""_qs}};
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
    const FileCheck check = CheckSpeechBytes(bytes, u"speech.txt"_qs, {});
    QVERIFY(check.readable);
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
    QVERIFY(CheckSpeechBytes(bytes, {}, {}).problems.empty());
    const FileCheck check = CheckSpeechBytes(bytes, {}, BoxLimits{5, 2});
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
    const std::vector<CheckProblem> problems = CheckStore(store, {});
    QCOMPARE(problems.size(), std::size_t(2));
    QCOMPARE(problems[0].key, u"B"_qs);
    QCOMPARE(problems[0].line, 3);
    QCOMPARE(problems[1].key, u"D"_qs);
    QCOMPARE(problems[1].line, 5);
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

    store.SetItem(u"B"_qs, u"two\r\nlines"_qs);
    live.textChanged(store, 1);
    QCOMPARE(live.lineOf(2), 4);
    QCOMPARE(live.problem(store, 2), (CheckProblem{QString(), 4, u"C"_qs, u"the text ends with a space"_qs}));

    store.SetItem(u"A"_qs, u"Hello."_qs);
    live.textChanged(store, 0);
    QCOMPARE(live.problemCount(), 2);
    QCOMPARE(live.firstProblemOf(2), 0);
    QCOMPARE(live.rowOfProblem(0), 2);
    QVERIFY(live.problems(store) == CheckStore(store, {}));
}

void TestSpeechCheck::liveFollowsStore_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<BoxLimits>("limits");

    for (quint32 seed = 1; seed <= 4; ++seed) {
        QTest::addRow("no limits, seed %u", seed) << seed << BoxLimits{};
        QTest::addRow("box limits, seed %u", seed) << seed << BoxLimits{5, 2};
    }
}

// Random changes, each told as its row signal: after every one the kept
// problems are those of checking the store again, and each problem is found
// by its number as a view asks for it.
void TestSpeechCheck::liveFollowsStore()
{
    QFETCH(quint32, seed);
    QFETCH(BoxLimits, limits);
    SpeechDictionary store;
    LiveStoreCheck live;
    live.reset(store, limits);
    StoreChanger changer(seed);
    for (int step = 0; step < 400; ++step) {
        StoreChange told;
        changer.change(store, [&](const StoreChange &change) {
            told = change;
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
        });
        const QString where = u"step %1: %2"_qs.arg(step).arg(told.what);
        const std::vector<CheckProblem> checked = CheckStore(store, limits);
        QCOMPARE(live.records(), store.Count());
        QVERIFY2(live.problems(store) == checked, qPrintable(where));
        QCOMPARE(live.problemCount(), int(checked.size()));
        for (int index = 0; index < live.problemCount(); ++index) {
            const int row = live.rowOfProblem(index);
            QVERIFY2(live.firstProblemOf(row) <= index && index < live.firstProblemOf(row + 1), qPrintable(where));
            QVERIFY2(live.problem(store, index) == checked[std::size_t(index)], qPrintable(where));
        }
    }
}

void TestSpeechCheck::run_data()
{
    QTest::addColumn<QStringList>("files"); // name=contents, or name alone for a missing file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines"); // with FOLDER for the folder of the files

    QTest::newRow("clean") << QStringList{u"a.txt=K = { Hi}\r\n"_qs} << 0
                           << QStringList{u"No problems in 1 file."_qs};
    QTest::newRow("problems") << QStringList{u"a.txt=K = { EMPTY}\r\nL = { x }\r\n"_qs, u"b.txt=M = { ok}\r\n"_qs}
                              << 1
                              << QStringList{u"FOLDER/a.txt:1: K: the text is still \"EMPTY\""_qs,
                                             u"FOLDER/a.txt:2: L: the text ends with a space"_qs,
                                             u"2 problems in 1 file of 2 checked."_qs};
    QTest::newRow("unreadable wins") << QStringList{u"a.txt=K = { EMPTY}\r\n"_qs, u"missing.txt"_qs} << 2
                                     << QStringList{u"FOLDER/a.txt:1: K: the text is still \"EMPTY\""_qs,
                                                    u"FOLDER/missing.txt: cannot be read: No such file or directory"_qs,
                                                    u"1 problem in 1 file of 1 checked; 1 file could not be read."_qs};
}

void TestSpeechCheck::run()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, lines);
    QStringList paths;
    for (const QString &file : files) {
        const qsizetype equals = file.indexOf(u'=');
        if (equals < 0)
            paths << m_dir.filePath(file);
        else
            paths << write(file.first(equals), file.sliced(equals + 1).toLatin1());
    }
    QString output;
    QTextStream out(&output);
    QTEST(RunSpeechCheck(paths, {}, out), "exitCode");
    lines.replaceInStrings(u"FOLDER"_qs, m_dir.path());
    QCOMPARE(output, lines.join(u'\n') + u'\n');
}

QTEST_APPLESS_MAIN(TestSpeechCheck)
#include "tst_speechcheck.moc"
