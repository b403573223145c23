/*
 * Tests the speech file reader: the strict parse of bytes into key and text records, its refusals
 * with a line and a problem text, the checks made on a path before it is read, reading a file from
 * disk in pieces, and the tolerant reading that hands records and faults to a visitor. Each test
 * builds bytes or a temporary file, calls ParseSpeechFile or ReadSpeechFile, and compares the
 * ReadResult's status, line, problem and records. Some tests also give the same text to
 * EncodeSpeechFile, to check that the writer refuses exactly the texts the reader would read back
 * differently. The randomized tests use fixed seeds, so any failure repeats.
 */
#include "records/speechreader.h"

#include "records/speechfile.h"

#include "records/windows1252.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

using records::ReadResult;
using records::SpeechDictionary;
using Records = std::vector<std::pair<QString, QString>>;
using Status = ReadResult::Status;

// Lets the vector of key and text pairs be a QTest data column that QFETCH can read.
Q_DECLARE_METATYPE(Records)

namespace {

// What the tolerant reading hands over: the records, and the lines of its faults in order.
class Collected final : public records::ReadVisitor
{
public:
    // Records in the order the visitor gets them; the record's text is turned into a QString with
    // toString.
    Records records;
    // Lines of faults as reported. A record that is both unclosed and a repeated key adds its line
    // twice.
    std::vector<int> faults;

    void record(const records::ReadRecord &record) override
    {
        records.emplace_back(record.key, record.text.toString());
        // An unclosed record still arrives with its text, and it counts as a fault at its own
        // line.
        if (!record.closed)
            faults.push_back(record.line);
        // A set repeatOf marks a record whose key came before. It is still kept in records, so
        // records may hold a key twice.
        if (record.repeatOf)
            faults.push_back(record.line);
    }
    // A line that begins no record counts as a fault at that line.
    void noRecord(int line) override { faults.push_back(line); }
    // The key past the limit is ignored here; only its line counts.
    void tooManyRecords(int line, const QString &) override { faults.push_back(line); }
};

} // namespace

// Each private slot is a QTest case; a slot ending in _data supplies the rows that its namesake
// fetches.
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
    void decodesEveryByte();
    void reportsUnreadableFile();
    void refusesWhatIsNotARegularFile();
    void refusesTooLargeFile();
    void readsAcrossPieces_data();
    void readsAcrossPieces();
    void tolerantAgreesWithStrict_data();
    void tolerantAgreesWithStrict();
    void tolerantStopsPastMaxRecords();
};

// Each row pairs raw file bytes with the records expected, in file order.
void TestSpeechReader::readsRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Records>("records");

    // An empty file reads as no records, unlike a file of only empty lines, which is refused
    // below.
    QTest::newRow("empty file") << QByteArray() << Records{};
    QTest::newRow("as written") << QByteArray("A0_X = { Hello there.}\r\nA1_X = { EMPTY}\r\n")
                                << Records{{u"A0_X"_qs, u"Hello there."_qs}, {u"A1_X"_qs, u"EMPTY"_qs}};
    QTest::newRow("LF only") << QByteArray("A0_X = { one}\nA1_X = { two}\n")
                             << Records{{u"A0_X"_qs, u"one"_qs}, {u"A1_X"_qs, u"two"_qs}};
    // Empty lines between records are dropped and do not join either text.
    QTest::newRow("empty line after each") << QByteArray("A0_X = { one}\r\n\r\nA1_X = { two}\r\n\r\n")
                                           << Records{{u"A0_X"_qs, u"one"_qs}, {u"A1_X"_qs, u"two"_qs}};
    QTest::newRow("no final line end") << QByteArray("A0_X = { one}")
                                       << Records{{u"A0_X"_qs, u"one"_qs}};
    // The single blank after "{" belongs to the opener, so "K = { }" gives a null text.
    QTest::newRow("empty text") << QByteArray("K = { }\r\n") << Records{{u"K"_qs, QString()}};
    // A line end inside a text is kept as it stands, here CR LF.
    QTest::newRow("text over lines") << QByteArray("K = { first\r\nsecond}\r\nL = { x}\r\n")
                                     << Records{{u"K"_qs, u"first\r\nsecond"_qs}, {u"L"_qs, u"x"_qs}};
    // A "}" at a line end that is followed by a line that is not record-like stays in the text;
    // the record closes at the last "}".
    QTest::newRow("brace inside a text") << QByteArray("K = { a}\r\nb}\r\n")
                                         << Records{{u"K"_qs, u"a}\r\nb"_qs}};
    // Only the first " = { " on the line separates key from text; later ones are text.
    QTest::newRow("opener and braces in text") << QByteArray("K = { x = { y} z}\r\n")
                                               << Records{{u"K"_qs, u"x = { y} z"_qs}};
    QTest::newRow("empty line inside a text") << QByteArray("K = { a\r\n\r\nb}\r\n")
                                              << Records{{u"K"_qs, u"a\r\n\r\nb"_qs}};
    // Bytes decode as Windows-1252: 0x93 and 0x94 become curly quotes, 0x80 the euro sign and 0x85
    // the ellipsis.
    QTest::newRow("windows-1252") << QByteArray("K = { \x93quoted\x94 \x80 \x85}\r\n")
                                  << Records{{u"K"_qs, u"\u201cquoted\u201d \u20ac \u2026"_qs}};
    // A line starting with " = { " gives a record with a null key.
    QTest::newRow("empty key") << QByteArray(" = { x}\r\n") << Records{{QString(), u"x"_qs}};
}

void TestSpeechReader::readsRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Records, records);
    const ReadResult result = records::ParseSpeechFile(bytes);
    // On failure, the reader's problem text is printed.
    QVERIFY2(result.ok(), qPrintable(result.problem));
    QCOMPARE(result.records, records);
}

// Each row gives bytes, the 1-based line the refusal names, and its exact problem text.
void TestSpeechReader::refusesWhatIsNoSpeechFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("problem");

    QTest::newRow("plain text") << QByteArray("Dear diary,\r\n") << 1 << u"it begins no record"_qs;
    QTest::newRow("after empty lines") << QByteArray("\r\n\r\nnothing\r\n") << 3 << u"it begins no record"_qs;
    // A repeat is reported at the line of its second occurrence, here 3.
    QTest::newRow("repeated key") << QByteArray("K = { a}\r\nL = { b}\r\nK = { c}\r\n") << 3
                                  << u"the key K appears twice"_qs;
    QTest::newRow("first repeat in file order") << QByteArray("K = { a}\r\nL = { b}\r\nL = { c}\r\nK = { d}\r\n")
                                                << 3 << u"the key L appears twice"_qs;
    QTest::newRow("key three times") << QByteArray("K = { a}\r\nK = { b}\r\nK = { c}\r\n") << 2
                                     << u"the key K appears twice"_qs;
    QTest::newRow("repeat before a stray line") << QByteArray("K = { a}\r\nK = { b}\r\n\r\nstray\r\n") << 2
                                                << u"the key K appears twice"_qs;
    // The repeat is reported even though the repeating record never closes.
    QTest::newRow("repeat in an unclosed record") << QByteArray("K = { a}\r\nK = { open\r\n") << 2
                                                  << u"the key K appears twice"_qs;
    // An unclosed record is reported at the file's last line, 3, not at the line where it opens,
    // 2.
    QTest::newRow("no closing brace") << QByteArray("K = { a}\r\nL = { open\r\nstill open\r\n") << 3
                                      << u"the record L does not end with \"}\""_qs;
    // Without a final line end, the last line is 2.
    QTest::newRow("no closing brace, no final line end") << QByteArray("K = { a}\r\nL = { open") << 2
                                                         << u"the record L does not end with \"}\""_qs;
    QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBFK = { caf\xC3\xA9}\r\n") << 1
                                           << u"it is written in UTF-8, not Windows-1252"_qs;
    // A file starting with the bytes FF FE is refused as UTF-16.
    QTest::newRow("UTF-16 byte-order mark") << QByteArray("\xFF\xFEK\0 \0=\0") << 1
                                            << u"it is written in UTF-16, not Windows-1252"_qs;
    // The writer never writes such a file; opening it as an empty store would
    // hide that it is not what the user meant to open.
    QTest::newRow("only empty lines") << QByteArray("\r\n\r\n\n") << 1 << u"it holds only empty lines"_qs;
    QTest::newRow("one line end") << QByteArray("\n") << 1 << u"it holds only empty lines"_qs;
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
    // A refused file hands over no records, not even those read before the fault.
    QVERIFY(result.records.empty());
}

void TestSpeechReader::refusesMoreThanMaxRecords()
{
    QByteArray bytes;
    // The loop runs MaxRecords + 1 times, giving distinct keys K0 through K<MaxRecords>.
    for (int i = 0; i <= SpeechDictionary::MaxRecords; ++i)
        bytes += "K" + QByteArray::number(i) + " = { EMPTY}\r\n";
    const ReadResult result = records::ParseSpeechFile(bytes);
    QCOMPARE(result.status, Status::NotASpeechFile);
    // The refusal names the first line past the limit; the message gives the limit as 32767.
    QCOMPARE(result.line, SpeechDictionary::MaxRecords + 1);
    QCOMPARE(result.problem, u"it holds more than 32767 records"_qs);

    // Cutting at the last "K" drops exactly the last record, leaving MaxRecords records, which
    // read without a refusal.
    bytes.truncate(bytes.lastIndexOf("K"));
    QCOMPARE(int(records::ParseSpeechFile(bytes).records.size()), SpeechDictionary::MaxRecords);

    // One record too many that also repeats a key: the repeat is what is reported.
    const ReadResult repeated = records::ParseSpeechFile(bytes + "K0 = { again}\r\n");
    // The extra record repeats K0, and the repeat is what is reported at that same line instead of
    // the count.
    QCOMPARE(repeated.line, SpeechDictionary::MaxRecords + 1);
    QCOMPARE(repeated.problem, u"the key K0 appears twice"_qs);
}

// A file of mostly empty lines (a text of many blank lines, or a damaged
// copy) reads in one pass; walking the run again for each of its lines took
// minutes for a megabyte.
void TestSpeechReader::longRunsOfEmptyLines()
{
    // 400000 CR LF pairs make 800000 bytes of empty lines.
    constexpr int Blank = 400000;
    const QByteArray run = QByteArray("\r\n").repeated(Blank);

    // The run sits inside K's text, so all of it must be kept and L still read after it.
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
// record cannot be told from two records: the reader takes two, so the writer
// refuses to write such a text.
void TestSpeechReader::ambiguousTexts_data()
{
    // text is what the writer is given for key K; readBack is what the reader makes of the bytes
    // the writer would lay out for it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<Records>("readBack");

    // The reader closes K at "a}" and starts a record B, so the text comes back as two records.
    QTest::newRow("brace then record-like line")
        << u"a}\r\nB = { b"_qs << Records{{u"K"_qs, u"a"_qs}, {u"B"_qs, u"b"_qs}};
    QTest::newRow("brace then empty line then record-like line")
        << u"a}\r\n\r\nB = { b"_qs << Records{{u"K"_qs, u"a"_qs}, {u"B"_qs, u"b"_qs}};
    // With LF line ends the same split happens; B's text keeps "}\nc" because "c" is not
    // record-like.
    QTest::newRow("LF only") << u"a}\nB = { b}\nc"_qs
                             << Records{{u"K"_qs, u"a"_qs}, {u"B"_qs, u"b}\nc"_qs}};
    // Without a record-like line after it, a brace at a line end stays in the text.
    QTest::newRow("brace then plain line") << u"a}\r\nb"_qs << Records{{u"K"_qs, u"a}\r\nb"_qs}};
    // Empty lines alone after the brace are no record, so the brace and line ends stay in K's
    // text.
    QTest::newRow("text ending in a brace and empty lines") << u"a}\r\n\r\n"_qs
                                                            << Records{{u"K"_qs, u"a}\r\n\r\n"_qs}};
    // " = { " on the text's first line follows K's own opener on that line, so it stays text.
    QTest::newRow("opener before the brace line") << u"x = { y}\r\nz"_qs
                                                  << Records{{u"K"_qs, u"x = { y}\r\nz"_qs}};
}

void TestSpeechReader::ambiguousTexts()
{
    QFETCH(QString, text);
    QFETCH(Records, readBack);
    // toLatin1 is enough here because every text in the rows is ASCII.
    const QByteArray bytes = "K = { " + text.toLatin1() + "}\r\n";
    const ReadResult result = records::ParseSpeechFile(bytes);
    QVERIFY(result.ok());
    QCOMPARE(result.records, readBack);

    SpeechDictionary store;
    store.Add(u"K"_qs, text);
    const records::EncodeResult encoded = records::EncodeSpeechFile(store);
    // The text is misread when reading back gives anything but the one record K with that text.
    const bool misread = readBack != Records{{u"K"_qs, text}};
    // The writer names the key, writes no bytes and gives a reason exactly when the reader would
    // misread; otherwise it writes and MisreadReason is null.
    QCOMPARE(encoded.ambiguousKey.has_value(), misread);
    QCOMPARE(encoded.bytes.isEmpty(), misread);
    QCOMPARE(records::MisreadReason(u"K", text).isNull(), !misread);
}

// Fixed seeds keep the random stores the same on every run.
void TestSpeechReader::roundTrip_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 20261213u, 4242u, 777u, 31337u, 9u})
        QTest::addRow("seed %u", seed) << seed;
}

// Every store the writer accepts reads back exactly; a store it refuses as
// misread names a record that really would read back otherwise.
void TestSpeechReader::roundTrip()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // Pieces mix fragments of the record syntax, each kind of line end and the backslash-n marker,
    // so random texts often come close to record lines.
    QStringList pieces = {u"A"_qs, u"b"_qs, u" "_qs, u"  "_qs, u"{"_qs, u"}"_qs, u" = { "_qs, u" = {"_qs,
                          u"="_qs, u"}\r\n"_qs, u"}\n"_qs, u"\r\n"_qs, u"\n"_qs, u"\r"_qs, u"_BOSS"_qs,
                          u"\\n"_qs, u"\t"_qs, u"7"_qs, QString()};
    // Every character of the code page, the undefined bytes' C1 controls included.
    for (int byte = 0; byte < 256; ++byte)
        pieces.append(QChar(records::FromWindows1252(uchar(byte))));
    // Joins 0 to maxPieces pieces chosen at random; bounded(maxPieces + 1) includes maxPieces.
    const auto randomText = [&](int maxPieces) {
        QString text;
        const int n = int(random.bounded(maxPieces + 1));
        for (int i = 0; i < n; ++i)
            text += pieces[random.bounded(int(pieces.size()))];
        return text;
    };

    int refused = 0;
    int accepted = 0;
    for (int round = 0; round < 300; ++round) {
        SpeechDictionary store;
        // Each round makes a store of 0 to 7 records; about one key in four is null.
        const int count = int(random.bounded(8));
        for (int i = 0; i < count; ++i)
            store.Add(random.bounded(4) == 0 ? QString() : randomText(3), randomText(10));
        Records stored;
        QByteArray plain; // the lines as the writer lays them out, refused or not
        // Lays out each record as key, " = { ", text, "}" and CR LF, mapping each character back
        // to the first byte that decodes to it.
        for (int i = 0; i < store.Count(); ++i) {
            stored.emplace_back(store.keyAt(i), store.itemAt(i));
            QString line = store.keyAt(i) + u" = { "_qs + store.itemAt(i) + u"}\r\n"_qs;
            for (QChar c : line) {
                for (int byte = 0; byte < 256; ++byte) {
                    if (records::FromWindows1252(uchar(byte)) == c.unicode()) {
                        plain.append(char(byte));
                        break;
                    }
                }
            }
        }
        const records::EncodeResult encoded = records::EncodeSpeechFile(store);
        // Every character came from the code page, so no key may be reported as unrepresentable.
        QVERIFY(!encoded.unrepresentableKey);
        const ReadResult asLaidOut = records::ParseSpeechFile(plain);
        // A refused store must leave no bytes, give a reason, and its layout must either fail to
        // read or read as other records.
        if (encoded.ambiguousKey) {
            ++refused;
            QVERIFY(encoded.bytes.isEmpty());
            QVERIFY(!encoded.ambiguity.isEmpty());
            QVERIFY2(!asLaidOut.ok() || asLaidOut.records != stored,
                     qPrintable(u"refused, yet reads back: "_qs + QString::fromLatin1(plain)));
            // The named key is in the store, and a store of only the records before it is written,
            // so the writer names the first record that breaks the layout.
            const int named = store.indexOf(*encoded.ambiguousKey);
            QVERIFY(named >= 0);
            // Records before the named one are fine: a store of them is written.
            SpeechDictionary before;
            for (int i = 0; i < named; ++i)
                before.Add(store.keyAt(i), store.itemAt(i));
            QVERIFY(records::EncodeSpeechFile(before).ok());
        } else {
            // An accepted store is written byte for byte as laid out and reads back as exactly the
            // stored records.
            ++accepted;
            QCOMPARE(encoded.bytes, plain);
            QVERIFY2(asLaidOut.ok(), qPrintable(asLaidOut.problem + u" in "_qs + QString::fromLatin1(plain)));
            QCOMPARE(asLaidOut.records, stored);
        }
    }
    // Both sides of the rule were tried.
    QVERIFY(refused > 10);
    QVERIFY(accepted > 10);
}

void TestSpeechReader::decodesEveryByte()
{
    // All 256 byte values except LF and CR, so the text stays on one line; "{", "}" and NUL are
    // among them.
    QByteArray text;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != '\n' && byte != '\r')
            text.append(char(byte));
    }
    const ReadResult result = records::ParseSpeechFile("K = { " + text + "}\r\n");
    QVERIFY(result.ok());
    QCOMPARE(result.records.size(), std::size_t(1));
    const QString decoded = result.records[0].second;
    // Each byte decodes to exactly one character.
    QCOMPARE(decoded.size(), text.size());
    // With bytes 10 and 13 left out, each byte from 14 on sits at index byte - 2: 0x80 becomes
    // U+20AC, undefined 0x81 stays U+0081, 0x9F becomes U+0178 and 0xFF stays U+00FF.
    QCOMPARE(decoded[0x80 - 2], QChar(0x20AC));
    QCOMPARE(decoded[0x81 - 2], QChar(0x81));
    QCOMPARE(decoded[0x9F - 2], QChar(0x178));
    QCOMPARE(decoded[0xFF - 2], QChar(0xFF));
}

void TestSpeechReader::reportsUnreadableFile()
{
    QTemporaryDir dir;
    // A path that does not exist gives ReadFailed with a problem text to show.
    const ReadResult missing = records::ReadSpeechFile(dir.filePath(u"missing.txt"_qs));
    QCOMPARE(missing.status, Status::ReadFailed);
    QVERIFY(!missing.problem.isEmpty());
}

// Looked at before opening: a pipe with no writer would block the open for good,
// a device would never end.
void TestSpeechReader::refusesWhatIsNotARegularFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pipe = dir.filePath(u"pipe.txt"_qs);
    // mkfifo returns 0 on success; nothing ever opens the pipe for writing.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // A FIFO, two character devices and a directory all give NotAFile, no records, and a problem
    // ending in "not a file".
    for (const QString &path : {pipe, u"/dev/zero"_qs, u"/dev/null"_qs, dir.path()}) {
        const ReadResult result = records::ReadSpeechFile(path);
        QCOMPARE(result.status, Status::NotAFile);
        QVERIFY(result.records.empty());
        QVERIFY(result.problem.endsWith(u"not a file"_qs));
    }
    // A directory gets its own wording.
    QCOMPARE(records::ReadSpeechFile(dir.path()).problem, u"it is a folder, not a file"_qs);

    // A link to a speech file is read.
    const QString file = dir.filePath(u"speech.txt"_qs);
    const QString link = dir.filePath(u"link.txt"_qs);
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::WriteOnly));
    raw.write("K = { x}\r\n");
    raw.close();
    // QFile::link makes a symbolic link; the path behind it is a regular file, so it is read.
    QVERIFY(QFile::link(file, link));
    QCOMPARE(records::ReadSpeechFile(link).records, (Records{{u"K"_qs, u"x"_qs}}));
}

void TestSpeechReader::refusesTooLargeFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"large.txt"_qs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Sparse: nothing but its size is written.
    QVERIFY(file.resize(records::MaxSpeechFileBytes + 1));
    file.close();
    const ReadResult result = records::ReadSpeechFile(path);
    // One byte over MaxSpeechFileBytes is enough for TooLarge; the message gives the limit as 64
    // MiB.
    QCOMPARE(result.status, Status::TooLarge);
    QCOMPARE(result.problem, u"it is larger than 64 MiB, more than a speech file holds"_qs);
}

// The file is read in pieces of 64 KiB; an opener, a line end or a run of
// empty lines split between two pieces reads as in one piece.
void TestSpeechReader::readsAcrossPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Matches the piece size given above, 64 KiB.
    constexpr int Piece = 64 * 1024;
    const QByteArray record = "K = { x}\r\n";
    for (int shift = 0; shift < 8; ++shift) {
        // "F = { " is 6 bytes and "}\r\n" is 3, so the filler is Piece - shift bytes long and the
        // next line starts shift bytes before the boundary; shifts 1 to 7 put the boundary inside
        // "KEY = { ".
        QByteArray filler = "F = { " + QByteArray(Piece - 6 - 3 - shift, 'y') + "}\r\n";
        QTest::addRow("opener split %d", shift) << filler + "KEY = { text}\r\nL = { z}\r\n";
        // Here the filler ends at Piece - shift - 2, just before its CR LF, so the boundary falls
        // among the three CR LF pairs.
        QTest::addRow("line end split %d", shift)
            << "F = { " + QByteArray(Piece - 6 - 1 - shift, 'y') + "}\r\n\r\n\r\nL = { z}\r\n";
    }
    // A text three pieces long must be joined across two boundaries.
    QByteArray longLine = "LONG = { " + QByteArray(3 * Piece, 'w') + "}\r\n";
    QTest::newRow("text over pieces") << longLine + record;
    QTest::newRow("key over pieces") << QByteArray(3 * Piece, 'k') + " = { t}\r\n" + record;
    // 65536 CR LF pairs span two pieces of empty lines; the last record ends with LF alone.
    QTest::newRow("empty lines over pieces") << record + QByteArray("\r\n").repeated(Piece) + "L = { a}\n";
    // K's "a}" is followed by empty lines and then a plain line, so the brace stays in K's text;
    // telling that needs looking past a piece of LFs.
    QTest::newRow("brace line then plain line over pieces")
        << "K = { a}\r\n" + QByteArray("\n").repeated(Piece) + QByteArray(Piece, 'p') + "}\r\nL = { b}";
}

void TestSpeechReader::readsAcrossPieces()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"speech.txt"_qs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // write returns how many bytes were written; all must be.
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    // Parsing the bytes whole gives the reference that reading the file in pieces must match.
    const ReadResult whole = records::ParseSpeechFile(bytes);
    QVERIFY2(whole.ok(), qPrintable(whole.problem));
    const ReadResult read = records::ReadSpeechFile(path);
    QVERIFY2(read.ok(), qPrintable(read.problem));
    QCOMPARE(read.records, whole.records);
    // At least two records shows a record was read after the split point.
    QVERIFY(read.records.size() >= 2);

    Collected tolerant;
    // The tolerant reading of the same file gives the same records and reports no fault.
    QVERIFY(records::ReadSpeechFile(path, tolerant).ok());
    QCOMPARE(tolerant.records, whole.records);
    QVERIFY(tolerant.faults.empty());
}

void TestSpeechReader::tolerantAgreesWithStrict_data()
{
    // Fixed seeds keep the 2000 random files the same on every run.
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 20261213u})
        QTest::addRow("seed %u", seed) << seed;
}

// Random files, speech files and near misses alike: what Open reads, the
// tolerant reading reads as the same records with no fault; what Open refuses
// as a whole, it refuses for the same reason; where Open finds a fault, it
// reports one at that line or before.
void TestSpeechReader::tolerantAgreesWithStrict()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // Pieces add stray braces, openers, lone line ends, Windows-1252 bytes and both byte-order
    // marks.
    const QList<QByteArray> pieces = {"K", "L", "7", "x", " ", " = { ", " = {", "}", "{", "=", "\r\n", "\n",
                                      "\r", "}\r\n", "}\n", "\x80", "\x93", "\xEF\xBB\xBF", "\xFF\xFE"};
    // Record lines make speech files likely; the pieces make near misses of them.
    const QList<QByteArray> lines = {"K = { a}\r\n", "L = { b}\r\n", "K = { c}\n", "M = { d\r\n", "\r\n", "e}\r\n"};

    int accepted = 0;
    int faulty = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes;
        // Each file has 0 to 11 parts, each part a whole line or a piece with even odds.
        const int n = int(random.bounded(12));
        for (int i = 0; i < n; ++i) {
            const bool line = random.bounded(2) == 0;
            const QList<QByteArray> &from = line ? lines : pieces;
            bytes += from[random.bounded(int(from.size()))];
        }
        const ReadResult strict = records::ParseSpeechFile(bytes);
        Collected tolerant;
        // With a visitor, records go to the visitor, so the returned result must hold none.
        const ReadResult whole = records::ParseSpeechFile(bytes, tolerant);
        // Percent-encodes the bytes for failure messages, leaving blank, "=", "}" and "{"
        // readable.
        const QByteArray shown = bytes.toPercentEncoding(" =}{");
        QVERIFY2(whole.records.empty(), shown);
        // Three cases: strict reading accepts; the tolerant reading refuses the whole file too; or
        // strict refuses at a line while the tolerant reading goes on.
        if (strict.ok()) {
            ++accepted;
            QVERIFY2(whole.ok() && tolerant.faults.empty(), shown);
            QCOMPARE(tolerant.records, strict.records);
        } else if (!whole.ok()) {
            QCOMPARE(whole.status, strict.status);
            QCOMPARE(whole.line, strict.line);
            QCOMPARE(whole.problem, strict.problem);
            QVERIFY2(tolerant.records.empty() && tolerant.faults.empty(), shown);
        } else {
            ++faulty;
            QVERIFY2(!tolerant.faults.empty(), shown);
            QVERIFY2(std::is_sorted(tolerant.faults.begin(), tolerant.faults.end()), shown);
            QVERIFY2(tolerant.faults.front() <= strict.line, shown);
        }
    }
    // Over 100 of each case in 2000 rounds shows the generator hits both.
    QVERIFY(accepted > 100);
    QVERIFY(faulty > 100);
}

// Past the records the store holds the tolerant reading ends, as Open does.
void TestSpeechReader::tolerantStopsPastMaxRecords()
{
    QByteArray bytes;
    // Keys run K0 to K32766 and then wrap, so the last two records repeat K0 and K1.
    for (int i = 0; i < SpeechDictionary::MaxRecords + 2; ++i)
        bytes += "K" + QByteArray::number(i % SpeechDictionary::MaxRecords) + " = { EMPTY}\r\n";
    struct Counted final : records::ReadVisitor
    {
        int records = 0;
        int repeats = 0;
        int pastLine = 0;
        QString pastKey;
        void record(const records::ReadRecord &record) override
        {
            ++records;
            // Counts records flagged as repeating an earlier key.
            repeats += record.repeatOf != 0;
        }
        // QFAIL returns from this function after recording the failure.
        void noRecord(int) override { QFAIL("every line is a record"); }
        void tooManyRecords(int line, const QString &key) override
        {
            pastLine = line;
            pastKey = key;
        }
    } counted;
    // Passing the limit does not make the tolerant reading fail.
    QVERIFY(records::ParseSpeechFile(bytes, counted).ok());
    QCOMPARE(counted.records, SpeechDictionary::MaxRecords);
    // No repeat is seen because reading ends at the first record past the limit, before K1
    // repeats.
    QCOMPARE(counted.repeats, 0);
    // The record past the limit is reported with its line and key, K0, instead of being handed
    // over as a repeat.
    QCOMPARE(counted.pastLine, SpeechDictionary::MaxRecords + 1);
    QCOMPARE(counted.pastKey, u"K0"_qs);
}

// Runs the tests with a QCoreApplication, no GUI; the moc include supplies the meta-object code
// for the Q_OBJECT class in this file.
QTEST_GUILESS_MAIN(TestSpeechReader)
#include "tst_speechreader.moc"
