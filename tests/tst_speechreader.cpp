#include "speechreader.h"

#include "speechfile.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using records::ReadResult;
using records::SpeechDictionary;
using Records = std::vector<std::pair<QString, QString>>;
using Status = ReadResult::Status;

Q_DECLARE_METATYPE(Records)

class TestSpeechReader : public QObject
{
    Q_OBJECT

private slots:
    void readsRecords_data();
    void readsRecords();
    void refusesWhatIsNoSpeechFile_data();
    void refusesWhatIsNoSpeechFile();
    void refusesMoreThanMaxRecords();
    void longRunsOfEmptyLines();
    void ambiguousTexts_data();
    void ambiguousTexts();
    void roundTrip_data();
    void roundTrip();
    void reportsUnreadableFile();
};

void TestSpeechReader::readsRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Records>("records");

    QTest::newRow("empty file") << QByteArray() << Records{};
    QTest::newRow("as written") << QByteArray("A0_X = { Hello there.}\r\nA1_X = { EMPTY}\r\n")
                                << Records{{u"A0_X"_qs, u"Hello there."_qs}, {u"A1_X"_qs, u"EMPTY"_qs}};
    QTest::newRow("LF only") << QByteArray("A0_X = { one}\nA1_X = { two}\n")
                             << Records{{u"A0_X"_qs, u"one"_qs}, {u"A1_X"_qs, u"two"_qs}};
    QTest::newRow("empty line after each") << QByteArray("A0_X = { one}\r\n\r\nA1_X = { two}\r\n\r\n")
                                           << Records{{u"A0_X"_qs, u"one"_qs}, {u"A1_X"_qs, u"two"_qs}};
    QTest::newRow("no final line end") << QByteArray("A0_X = { one}")
                                       << Records{{u"A0_X"_qs, u"one"_qs}};
    QTest::newRow("empty text") << QByteArray("K = { }\r\n") << Records{{u"K"_qs, QString()}};
    QTest::newRow("text over lines") << QByteArray("K = { first\r\nsecond}\r\nL = { x}\r\n")
                                     << Records{{u"K"_qs, u"first\r\nsecond"_qs}, {u"L"_qs, u"x"_qs}};
    QTest::newRow("brace inside a text") << QByteArray("K = { a}\r\nb}\r\n")
                                         << Records{{u"K"_qs, u"a}\r\nb"_qs}};
    QTest::newRow("opener and braces in text") << QByteArray("K = { x = { y} z}\r\n")
                                               << Records{{u"K"_qs, u"x = { y} z"_qs}};
    QTest::newRow("empty line inside a text") << QByteArray("K = { a\r\n\r\nb}\r\n")
                                              << Records{{u"K"_qs, u"a\r\n\r\nb"_qs}};
    QTest::newRow("windows-1252") << QByteArray("K = { \x93quoted\x94 \x80 \x85}\r\n")
                                  << Records{{u"K"_qs, u"\u201cquoted\u201d \u20ac \u2026"_qs}};
    QTest::newRow("empty key") << QByteArray(" = { x}\r\n") << Records{{QString(), u"x"_qs}};
}

void TestSpeechReader::readsRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Records, records);
    const ReadResult result = records::ParseSpeechFile(bytes);
    QVERIFY2(result.ok(), qPrintable(result.problem));
    QCOMPARE(result.records, records);
}

void TestSpeechReader::refusesWhatIsNoSpeechFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("problem");

    QTest::newRow("plain text") << QByteArray("Dear diary,\r\n") << 1 << u"it begins no record"_qs;
    QTest::newRow("after empty lines") << QByteArray("\r\n\r\nnothing\r\n") << 3 << u"it begins no record"_qs;
    QTest::newRow("repeated key") << QByteArray("K = { a}\r\nL = { b}\r\nK = { c}\r\n") << 3
                                  << u"the key K appears twice"_qs;
    QTest::newRow("no closing brace") << QByteArray("K = { a}\r\nL = { open\r\nstill open\r\n") << 3
                                      << u"the record L does not end with \"}\""_qs;
}

void TestSpeechReader::refusesWhatIsNoSpeechFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, problem);
    const ReadResult result = records::ParseSpeechFile(bytes);
    QCOMPARE(result.status, Status::NotASpeechFile);
    QCOMPARE(result.line, line);
    QCOMPARE(result.problem, problem);
    QVERIFY(result.records.empty());
}

void TestSpeechReader::refusesMoreThanMaxRecords()
{
    QByteArray bytes;
    for (int i = 0; i <= SpeechDictionary::MaxRecords; ++i)
        bytes += "K" + QByteArray::number(i) + " = { EMPTY}\r\n";
    const ReadResult result = records::ParseSpeechFile(bytes);
    QCOMPARE(result.status, Status::NotASpeechFile);
    QCOMPARE(result.line, SpeechDictionary::MaxRecords + 1);
    QCOMPARE(result.problem, u"it holds more than 32767 records"_qs);

    bytes.truncate(bytes.lastIndexOf("K"));
    QCOMPARE(int(records::ParseSpeechFile(bytes).records.size()), SpeechDictionary::MaxRecords);
}

// A file of mostly empty lines (a text of many blank lines, or a damaged
// copy) reads in one pass; walking the run again for each of its lines took
// minutes for a megabyte.
void TestSpeechReader::longRunsOfEmptyLines()
{
    constexpr int Blank = 400000;
    const QByteArray run = QByteArray("\r\n").repeated(Blank);

    ReadResult result = records::ParseSpeechFile("K = { a" + run + "b}\r\nL = { c}\r\n");
    QVERIFY(result.ok());
    QCOMPARE(result.records.size(), std::size_t(2));
    QCOMPARE(result.records[0].second, u"a"_qs + QString(u"\r\n"_qs).repeated(Blank) + u"b"_qs);
    QCOMPARE(result.records[1], std::pair(u"L"_qs, u"c"_qs));

    result = records::ParseSpeechFile("K = { a" + run);
    QCOMPARE(result.status, Status::NotASpeechFile);
    QCOMPARE(result.line, Blank);
}

// A text holding a "}" at a line end followed by a line that looks like a
// record cannot be told from two records: the reader takes two.
void TestSpeechReader::ambiguousTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Records>("readBack");

    QTest::newRow("brace then record-like line")
        << u"a}\r\nB = { b"_qs << Records{{u"K"_qs, u"a"_qs}, {u"B"_qs, u"b"_qs}};
    QTest::newRow("brace then empty line then record-like line")
        << u"a}\r\n\r\nB = { b"_qs << Records{{u"K"_qs, u"a"_qs}, {u"B"_qs, u"b"_qs}};
    // Without a record-like line after it, a brace at a line end stays in the text.
    QTest::newRow("brace then plain line") << u"a}\r\nb"_qs << Records{{u"K"_qs, u"a}\r\nb"_qs}};
    QTest::newRow("text ending in a brace and empty lines") << u"a}\r\n\r\n"_qs
                                                            << Records{{u"K"_qs, u"a}\r\n\r\n"_qs}};
}

void TestSpeechReader::ambiguousTexts()
{
    QFETCH(QString, text);
    QFETCH(Records, readBack);
    SpeechDictionary store;
    store.Add(u"K"_qs, text);
    const ReadResult result = records::ParseSpeechFile(records::EncodeSpeechFile(store).bytes);
    QVERIFY(result.ok());
    QCOMPARE(result.records, readBack);
}

void TestSpeechReader::roundTrip_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 20261213u, 4242u, 777u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestSpeechReader::roundTrip()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const QStringList pieces = {u"A"_qs, u"b"_qs, u" "_qs, u"  "_qs, u"{"_qs, u"}"_qs, u" = { "_qs,
                                u"\r\n"_qs, u"\n"_qs, u"\u20ac"_qs, u"\u201c"_qs, u"\u2026"_qs,
                                u"\u00e9"_qs, u"_BOSS"_qs, u"\\n"_qs, u"\t"_qs, u"7"_qs};
    const auto randomText = [&](int maxPieces, bool forKey) {
        QString text;
        const int n = int(random.bounded(maxPieces + 1));
        for (int i = 0; i < n; ++i) {
            const QString &piece = pieces[random.bounded(int(pieces.size()))];
            if (forKey && (piece.contains(u'\n') || piece.contains(u'\r') || piece == u" = { "))
                continue;
            text += piece;
        }
        return text;
    };
    // A "}" ending a line before a line that begins a record is the one case
    // the format cannot tell apart; such texts are left out of the round trip.
    const auto ambiguous = [](const QString &text) {
        const QStringList lines = QString(text + u"}"_qs).split(u'\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QString line = lines[i].endsWith(u'\r') ? lines[i].chopped(1) : lines[i];
            if (!line.endsWith(u'}'))
                continue;
            qsizetype next = i + 1;
            while (next < lines.size() && (lines[next].isEmpty() || lines[next] == u"\r"))
                ++next;
            if (next == lines.size() || lines[next].contains(u" = { "))
                return true;
        }
        return false;
    };

    for (int round = 0; round < 40; ++round) {
        SpeechDictionary store;
        Records expected;
        const int count = int(random.bounded(30));
        for (int i = 0; i < count; ++i) {
            const QString key = randomText(4, true) + QString::number(i);
            const QString text = randomText(8, false);
            if (ambiguous(text) || store.Add(key, text) != SpeechDictionary::Result::Ok)
                continue;
            expected.emplace_back(key, text);
        }
        const QByteArray bytes = records::EncodeSpeechFile(store).bytes;
        const ReadResult result = records::ParseSpeechFile(bytes);
        QVERIFY2(result.ok(), qPrintable(result.problem + u" in "_qs + QString::fromLatin1(bytes)));
        QCOMPARE(result.records, expected);
    }
}

void TestSpeechReader::reportsUnreadableFile()
{
    QTemporaryDir dir;
    const ReadResult missing = records::ReadSpeechFile(dir.filePath(u"missing.txt"_qs));
    QCOMPARE(missing.status, Status::ReadFailed);
    QVERIFY(!missing.problem.isEmpty());
    QCOMPARE(records::ReadSpeechFile(dir.path()).status, Status::ReadFailed);
}

QTEST_GUILESS_MAIN(TestSpeechReader)
#include "tst_speechreader.moc"
