#include "records/speechfile.h"

#include "records/nodekeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using records::SaveResult;
using records::SpeechDictionary;
using Status = SaveResult::Status;
using namespace Qt::StringLiterals;

namespace {

// A store from a flat list: key, text, key, text, ...
SpeechDictionary storeOf(const QStringList &keysAndTexts)
{
    SpeechDictionary store;
    for (qsizetype i = 0; i + 1 < keysAndTexts.size(); i += 2)
        store.Add(keysAndTexts[i], keysAndTexts[i + 1]);
    return store;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<cannot read>");
    return file.readAll();
}

bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Everything under a folder, as relative path and content, to show that nothing moved.
QStringList snapshot(const QString &root)
{
    QStringList entries;
    const QDir dir(root);
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.isDir()) {
            entries.append(info.fileName() + u'/');
            for (const QString &inner : snapshot(info.filePath()))
                entries.append(info.fileName() + u'/' + inner);
        } else {
            entries.append(info.fileName() + u'=' + QString::fromLatin1(readAll(info.filePath()).toHex()));
        }
    }
    return entries;
}

const QStringList GoldenStore = {
    "A0_BOB_GREET__GOOD_F", "Hello there.",
    "A1_BOB_GREET__GOOD_F", "EMPTY",
    "A2_X", "",
    "A3_X", u"\u20ac \u201cquoted\u201d \u2026"_s,
    "A4_X", "a} = { b",
    "A5_X", "line one\r\nline two",
    "A6_X", "one\\ntwo",
    "A7_X", u"caf\u00e9 \u00ff"_s,
};

const QByteArray GoldenBytes = "A0_BOB_GREET__GOOD_F = { Hello there.}\r\n"
                               "A1_BOB_GREET__GOOD_F = { EMPTY}\r\n"
                               "A2_X = { }\r\n"
                               "A3_X = { \x80 \x93quoted\x94 \x85}\r\n"
                               "A4_X = { a} = { b}\r\n"
                               "A5_X = { line one\r\nline two}\r\n"
                               "A6_X = { one\\ntwo}\r\n"
                               "A7_X = { caf\xe9 \xff}\r\n";

} // namespace

class TestSpeechFile final : public QObject
{
    Q_OBJECT

private slots:
    void encodesRecordLine_data();
    void encodesRecordLine();
    void writesGoldenFile();
    void writesInStoreOrder();
    void emptyStoreGivesEmptyFile();
    void secondSaveReplacesFirst();
    void writesMaxRecordsInFull();
    void refusesUnrepresentableCharacters_data();
    void refusesUnrepresentableCharacters();
    void failedWriteLeavesDiskAlone_data();
    void failedWriteLeavesDiskAlone();
    void refusesMisreadRecords_data();
    void refusesMisreadRecords();
    void refusesTooLargeFile();
    void keepsPermissions_data();
    void keepsPermissions();
    void writesInPlaceInUnwritableFolder();
};

void TestSpeechFile::encodesRecordLine_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("placeholder") << "A1_BOB" << "EMPTY" << QByteArray("A1_BOB = { EMPTY}\r\n");
    QTest::newRow("empty text") << "K" << "" << QByteArray("K = { }\r\n");
    QTest::newRow("empty key") << "" << "t" << QByteArray(" = { t}\r\n");
    QTest::newRow("euro") << "K" << u"\u20ac5"_s << QByteArray("K = { \x80" "5}\r\n");
    QTest::newRow("curly quotes") << "K" << u"\u201cHi\u201d \u2018x\u2019"_s
                                  << QByteArray("K = { \x93Hi\x94 \x91x\x92}\r\n");
    QTest::newRow("ellipsis and dashes") << "K" << u"Well\u2026 \u2013 \u2014"_s
                                         << QByteArray("K = { Well\x85 \x96 \x97}\r\n");
    QTest::newRow("latin-1 letters") << u"K\u00c4"_s << u"\u00e9\u00df\u00ff"_s
                                     << QByteArray("K\xc4 = { \xe9\xdf\xff}\r\n");
    QTest::newRow("braces and opener in text") << "K" << "{a} = { b}"
                                               << QByteArray("K = { {a} = { b}}\r\n");
    QTest::newRow("typed line break") << "K" << "one\r\ntwo" << QByteArray("K = { one\r\ntwo}\r\n");
    QTest::newRow("line-break marker") << "K" << "one\\ntwo" << QByteArray("K = { one\\ntwo}\r\n");
    QTest::newRow("blanks kept") << "K" << "  x  " << QByteArray("K = {   x  }\r\n");
    // Longer keys and texts go eight characters at a time: the marks at the
    // start, in the middle and in the last few characters of each.
    QTest::newRow("long, marks at both ends") << u"\u00c4A0_BOB_GREET__GOOD_F\u00c4"_s
                                               << u"\u20acWell met, traveller\u2026"_s
                                               << QByteArray("\xc4" "A0_BOB_GREET__GOOD_F\xc4 = { \x80Well met, traveller\x85}\r\n");
    QTest::newRow("long, mark past the last eight") << u"A0_BOB_GREET__GOOD_F"_s
                                                     << u"Twelve apples: 5\u20ac"_s
                                                     << QByteArray("A0_BOB_GREET__GOOD_F = { Twelve apples: 5\x80}\r\n");
    QTest::newRow("exactly eight, sixteen") << u"A0_BOB_F"_s << u"0123456789abcde\u00ff"_s
                                             << QByteArray("A0_BOB_F = { 0123456789abcde\xff}\r\n");
    QTest::newRow("long typed line break") << u"A0_BOB_GREET"_s << u"The road north\r\nis closed."_s
                                            << QByteArray("A0_BOB_GREET = { The road north\r\nis closed.}\r\n");
}

void TestSpeechFile::encodesRecordLine()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    const records::EncodeResult result = records::EncodeSpeechFile(storeOf({key, text}));
    QVERIFY(!result.unrepresentableKey);
    QCOMPARE(result.bytes, bytes);
}

void TestSpeechFile::writesGoldenFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("speech.txt");
    const SpeechDictionary store = storeOf(GoldenStore);
    const quint64 revision = store.revision();

    const SaveResult result = records::WriteSpeechFile(store, path);
    QVERIFY(result.ok());
    QCOMPARE(result.status, Status::Saved);
    QCOMPARE(readAll(path), GoldenBytes);
    QCOMPARE(store.revision(), revision);
    QCOMPARE(store.Count(), int(GoldenStore.size() / 2));
}

void TestSpeechFile::writesInStoreOrder()
{
    SpeechDictionary store;
    store.Add("Z", "first");
    records::AddNodeKeys(store, 12, "BOB", "", "GREET", "GOOD", "F", "A");
    store.SetItem("Z", "changed");

    QByteArray expected = "Z = { changed}\r\n";
    for (int n = 0; n < 12; ++n)
        expected += "A" + QByteArray::number(n) + "_BOB_GREET__GOOD_F = { EMPTY}\r\n";
    QCOMPARE(records::EncodeSpeechFile(store).bytes, expected);
}

void TestSpeechFile::emptyStoreGivesEmptyFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fresh = dir.filePath("fresh.txt");
    const QString existing = dir.filePath("existing.txt");
    QVERIFY(writeRaw(existing, "old content\r\n"));

    const SpeechDictionary store;
    QVERIFY(records::EncodeSpeechFile(store).bytes.isEmpty());
    QVERIFY(records::WriteSpeechFile(store, fresh).ok());
    QVERIFY(records::WriteSpeechFile(store, existing).ok());
    QVERIFY(QFileInfo::exists(fresh));
    QCOMPARE(QFileInfo(fresh).size(), 0);
    QCOMPARE(QFileInfo(existing).size(), 0);
}

void TestSpeechFile::secondSaveReplacesFirst()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("speech.txt");

    QVERIFY(records::WriteSpeechFile(storeOf(GoldenStore), path).ok());
    QCOMPARE(readAll(path), GoldenBytes);
    QVERIFY(records::WriteSpeechFile(storeOf({"B0_X", "short"}), path).ok());
    QCOMPARE(readAll(path), QByteArray("B0_X = { short}\r\n"));
    QCOMPARE(snapshot(dir.path()),
             QStringList{u"speech.txt="_s + QString::fromLatin1(QByteArray("B0_X = { short}\r\n").toHex())});
}

void TestSpeechFile::writesMaxRecordsInFull()
{
    SpeechDictionary store;
    QByteArray expected;
    for (int i = 0; i < SpeechDictionary::MaxRecords; ++i) {
        store.Add(u"A%1_BOB_GREET__GOOD_F"_s.arg(i), u"Line %1 costs \u20ac."_s.arg(i));
        expected += "A" + QByteArray::number(i) + "_BOB_GREET__GOOD_F = { Line "
                + QByteArray::number(i) + " costs \x80.}\r\n";
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("speech.txt");
    QVERIFY(records::WriteSpeechFile(store, path).ok());
    const QByteArray written = readAll(path);
    QCOMPARE(written.count("\r\n"), SpeechDictionary::MaxRecords);
    QVERIFY(written.endsWith("A32766_BOB_GREET__GOOD_F = { Line 32766 costs \x80.}\r\n"));
    QVERIFY(written == expected);
}

void TestSpeechFile::refusesUnrepresentableCharacters_data()
{
    QTest::addColumn<QStringList>("keysAndTexts");
    QTest::addColumn<QString>("firstBadKey");

    QTest::newRow("CJK in a text")
            << QStringList{"A0", u"\u20ac fine"_s, "A1", u"\u4e00"_s, "A2", u"\U0001F600"_s}
            << "A1";
    QTest::newRow("emoji in a key")
            << QStringList{"A0", "fine", u"A1\U0001F600"_s, "fine", "A2", u"\u4e00"_s}
            << u"A1\U0001F600"_s;
    QTest::newRow("last record only")
            << QStringList{"A0", "a", "A1", "b", "A2", u"x \u0100"_s} << "A2";
    QTest::newRow("empty key") << QStringList{"A0", "a", "", u"\u2260"_s} << "";
    QTest::newRow("long text, one character past the last eight")
            << QStringList{"A0_BOB_GREET__GOOD_F", "Well met, traveller.", "A1_BOB_GREET__GOOD_F",
                           u"Well met, traveller\u0100"_s}
            << "A1_BOB_GREET__GOOD_F";
    QTest::newRow("long key, character in the first eight")
            << QStringList{u"A\u0151_BOB_GREET__GOOD_F"_s, "fine"} << u"A\u0151_BOB_GREET__GOOD_F"_s;
}

void TestSpeechFile::refusesUnrepresentableCharacters()
{
    QFETCH(QStringList, keysAndTexts);
    QFETCH(QString, firstBadKey);

    const SpeechDictionary store = storeOf(keysAndTexts);
    const quint64 revision = store.revision();
    const records::EncodeResult encoded = records::EncodeSpeechFile(store);
    QVERIFY(encoded.bytes.isEmpty());
    QVERIFY(encoded.unrepresentableKey.has_value());
    QCOMPARE(*encoded.unrepresentableKey, firstBadKey);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString existing = dir.filePath("existing.txt");
    QVERIFY(writeRaw(existing, GoldenBytes));
    const QStringList before = snapshot(dir.path());

    for (const QString &path : {dir.filePath("new.txt"), existing}) {
        const SaveResult result = records::WriteSpeechFile(store, path);
        QCOMPARE(result.status, Status::Unrepresentable);
        QVERIFY(!result.ok());
        QCOMPARE(result.key, firstBadKey);
        QVERIFY(result.reason.isEmpty());
    }
    QCOMPARE(snapshot(dir.path()), before);
    QCOMPARE(store.revision(), revision);
}

void TestSpeechFile::failedWriteLeavesDiskAlone_data()
{
    QTest::addColumn<QString>("target");

    QTest::newRow("missing folder") << "missing/speech.txt";
    QTest::newRow("path is a folder") << "folder";
    QTest::newRow("parent is a file") << "plain.txt/speech.txt";
}

void TestSpeechFile::failedWriteLeavesDiskAlone()
{
    QFETCH(QString, target);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(records::WriteSpeechFile(storeOf(GoldenStore), dir.filePath("speech.txt")).ok());
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QVERIFY(records::WriteSpeechFile(storeOf({"F", "inside"}), dir.filePath("folder/speech.txt")).ok());
    QVERIFY(writeRaw(dir.filePath("plain.txt"), "plain\r\n"));
    const QStringList before = snapshot(dir.path());

    const SpeechDictionary store = storeOf({"K", "new text"});
    const quint64 revision = store.revision();
    const SaveResult result = records::WriteSpeechFile(store, dir.filePath(target));
    QCOMPARE(result.status, Status::WriteFailed);
    QVERIFY(!result.ok());
    QVERIFY2(!result.reason.trimmed().isEmpty(), "no reason given");
    QVERIFY(result.key.isEmpty());
    QCOMPARE(snapshot(dir.path()), before);
    QCOMPARE(readAll(dir.filePath("speech.txt")), GoldenBytes);
    QCOMPARE(store.revision(), revision);
}

// Records that would read back as something else are refused before anything
// is written, naming the first such record and why.
void TestSpeechFile::refusesMisreadRecords_data()
{
    QTest::addColumn<QStringList>("keysAndTexts");
    QTest::addColumn<QString>("firstBadKey");
    QTest::addColumn<QString>("reason");

    const QString lineBreakInKey = "its key holds a line break";
    const QString openerInKey = "its key holds \" = {\", which ends a key in the file";
    const QString recordInText = "its text has a line ending in \"}\" and then a line holding \" = { \", which would read as a record of its own";

    QTest::newRow("pasted name with LF") << QStringList{"A0_BOB\n_X", "EMPTY"} << "A0_BOB\n_X" << lineBreakInKey;
    QTest::newRow("pasted name with CR LF")
            << QStringList{"A0", "fine", "A1_BOB\r\n_X", "EMPTY", "A2\n", ""} << "A1_BOB\r\n_X" << lineBreakInKey;
    QTest::newRow("opener in key") << QStringList{"A = { B", "t"} << "A = { B" << openerInKey;
    QTest::newRow("key ends in opener without its blank") << QStringList{"A = {", "t"} << "A = {" << openerInKey;
    QTest::newRow("record-like line after brace")
            << QStringList{"A0", "ok}", "A1", "a}\r\nB = { b"} << "A1" << recordInText;
    QTest::newRow("after empty lines and LF") << QStringList{"A0", "a}\n\n\r\nx = { y"} << "A0" << recordInText;
    QTest::newRow("long key, line break past the last eight")
            << QStringList{"A0_BOB_GREET__GOOD_F", "t", "A1_BOB_GREET__GOOD\nF", "t"}
            << "A1_BOB_GREET__GOOD\nF" << lineBreakInKey;
    QTest::newRow("long text, line break past the last eight")
            << QStringList{"A0", "fine", "A1_BOB_GREET__GOOD_F", "Well met, traveller, go}\n = { "}
            << "A1_BOB_GREET__GOOD_F" << recordInText;
    // The first bytes of the file would read as a byte-order mark; further down they are plain letters.
    QTest::newRow("first key like a UTF-8 mark")
            << QStringList{u"\u00ef\u00bb\u00bfA"_s, "t", u"\u00ff\u00feB"_s, "u"} << u"\u00ef\u00bb\u00bfA"_s
            << "its key, the file's first characters, begins like a mark of a file in UTF-8 or UTF-16";
    QTest::newRow("first key like a UTF-16 mark")
            << QStringList{u"\u00fe\u00ffA"_s, "t"} << u"\u00fe\u00ffA"_s
            << "its key, the file's first characters, begins like a mark of a file in UTF-8 or UTF-16";
}

void TestSpeechFile::refusesMisreadRecords()
{
    QFETCH(QStringList, keysAndTexts);
    QFETCH(QString, firstBadKey);
    QFETCH(QString, reason);

    const SpeechDictionary store = storeOf(keysAndTexts);
    const records::EncodeResult encoded = records::EncodeSpeechFile(store);
    QVERIFY(encoded.bytes.isEmpty());
    QVERIFY(!encoded.unrepresentableKey);
    QCOMPARE(encoded.ambiguousKey, std::optional<QString>(firstBadKey));
    QCOMPARE(encoded.ambiguity, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString existing = dir.filePath("existing.txt");
    QVERIFY(writeRaw(existing, GoldenBytes));
    const QStringList before = snapshot(dir.path());
    for (const QString &path : {dir.filePath("new.txt"), existing}) {
        const SaveResult result = records::WriteSpeechFile(store, path);
        QCOMPARE(result.status, Status::Ambiguous);
        QCOMPARE(result.key, firstBadKey);
        QCOMPARE(result.reason, reason);
    }
    QCOMPARE(snapshot(dir.path()), before);
}

// The reader takes no more than 64 MiB; the writer writes no file it could not read.
void TestSpeechFile::refusesTooLargeFile()
{
    const qsizetype room = records::MaxSpeechFileBytes - qsizetype(sizeof("K = { }\r\n") - 1);
    SpeechDictionary store;
    store.Add("K", QString(room, u'x'));
    QVERIFY(records::EncodeSpeechFile(store).ok());
    store.SetItem("K", QString(room + 1, u'x'));
    const records::EncodeResult encoded = records::EncodeSpeechFile(store);
    QVERIFY(encoded.tooLarge);
    QVERIFY(encoded.bytes.isEmpty());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(records::WriteSpeechFile(store, dir.filePath("speech.txt")).status, Status::TooLarge);
    QVERIFY(!QFile::exists(dir.filePath("speech.txt")));
}

void TestSpeechFile::keepsPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0600") << 0600;
    QTest::newRow("0644") << 0644;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0664") << 0664;
}

// Replacing a file keeps its permission bits: a private speech file stays private.
void TestSpeechFile::keepsPermissions()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("speech.txt");
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(writeRaw(path, "old\r\n"));
    QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);

    QVERIFY(records::WriteSpeechFile(storeOf(GoldenStore), path).ok());
    QCOMPARE(readAll(path), GoldenBytes);
    struct stat info = {};
    QCOMPARE(::stat(name.constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), mode);
}

// A writable file in a folder the user may not write to cannot be replaced by a
// new file; it is written in place. Run as another user, since root may write
// anywhere.
void TestSpeechFile::writesInPlaceInUnwritableFolder()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    constexpr uid_t Nobody = 65534;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("locked");
    QVERIFY(QDir(dir.path()).mkdir("locked"));
    const QString path = folder + "/speech.txt";
    QVERIFY(writeRaw(path, "old\r\n"));
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);

    const SpeechDictionary store = storeOf(GoldenStore);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(3);
        // The folder really is closed to this user.
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
            ::_exit(4);
        ::_exit(records::WriteSpeechFile(store, path).ok() ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(readAll(path), GoldenBytes);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"speech.txt"});
}

QTEST_GUILESS_MAIN(TestSpeechFile)
#include "tst_speechfile.moc"
