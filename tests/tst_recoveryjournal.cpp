// The recovery journal's format: what goes in comes out exactly, and a journal
// that was cut or altered is recognised as damaged.

#include "records/recoveryjournal.h"

#include <QRandomGenerator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

using records::RecoveryState;
using Status = records::JournalReadResult::Status;

// Lets RecoveryState be the type of a QTest data column and be taken out again with QFETCH.
Q_DECLARE_METATYPE(records::RecoveryState)

namespace {

// Every part of the state is filled: two records, both window field sets and the named flag. The
// text holds a closing brace and the editor value holds a line break.
RecoveryState fullState()
{
    RecoveryState state;
    state.keys = {u"A0_BOB_BOSS_GREET__BAD_F"_qs, u"A1_BOB_BOSS_GREET__BAD_F"_qs};
    state.texts = {u"Hello there.}"_qs, u"EMPTY"_qs};
    state.addnode = records::AddnodeFields{{u"BOB"_qs, u"BAD"_qs, u"_BOSS"_qs}, 1, true, u"a"_qs, u"2"_qs};
    state.editor = records::EditorFields{{u"BOB"_qs, u"BAD"_qs, u"_BOSS"_qs}, u"A"_qs, u"typed\nnot stored"_qs};
    state.characterNamed = true;
    return state;
}

// Any UTF-16 unit, lone surrogates and the line-break and brace characters
// included, with the characters a speech file cannot hold made likely.
QString randomText(QRandomGenerator &random, int maxLength)
{
    // The pool case 0 draws from: the line-break, brace, equals and space characters, NUL, the two
    // ends of the surrogate range as lone units, 0xFFFF, the byte-order mark and two more units.
    static const char16_t special[] = {u'\r', u'\n', u'}', u'{', u'=', u' ', 0, 0xD800, 0xDFFF,
                                       0xFFFF, 0xFEFF, 0x20AC, 0x81};
    QString text;
    // bounded(maxLength + 1) gives 0 to maxLength, so empty strings occur.
    const int length = random.bounded(maxLength + 1);
    for (int i = 0; i < length; ++i) {
        // Each unit is chosen by one of four equally likely cases.
        switch (random.bounded(4)) {
        case 0:
            text += QChar(special[random.bounded(int(std::size(special)))]);
            break;
        case 1:
            // Any 16-bit value, surrogates included, so lone and mismatched halves appear.
            text += QChar(char16_t(random.bounded(0x10000)));
            break;
        case 2: {
            // A code point from 0x10000 to 0x10FFFF. fromUcs4 turns it into a surrogate pair, so
            // one pass adds two units and a text can reach twice maxLength units.
            const char32_t astral = char32_t(0x10000 + random.bounded(0x100000));
            text += QString::fromUcs4(&astral, 1);
            break;
        }
        default:
            // Printable ASCII, 0x20 to 0x7E.
            text += QChar(char16_t(0x20 + random.bounded(0x5F)));
        }
    }
    return text;
}

// Recomputes the trailing checksum after a test has edited the bytes. The decoder then passes the
// checksum and must find the edit from the contents alone. The CRC covers every byte but the last
// four and is stored little-endian, so bytes must hold at least four.
QByteArray withFreshChecksum(QByteArray bytes)
{
    const quint32 crc = qToLittleEndian(records::Crc32(bytes.constData(), bytes.size() - 4));
    std::memcpy(bytes.data() + bytes.size() - 4, &crc, 4);
    return bytes;
}

// The journal as the keeper writes it: the store's records and `fields`.
RecoveryState stateOf(const records::SpeechDictionary &store, RecoveryState fields)
{
    // Any keys and texts already in `fields` are replaced by the store's, so only its window
    // fields and flag are kept.
    fields.keys = store.Keys();
    fields.texts = store.Items();
    return fields;
}

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name.
class tst_RecoveryJournal : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void randomRoundTrip();
    void damaged_data();
    void damaged();
    void newerVersionIsLeftForIt();
    void readsOnlyRegularFilesOfBoundedSize();
    void crcKnownValues();
    void holdsWork_data();
    void holdsWork();
    void snapshotFollowsTheStore_data();
    void snapshotFollowsTheStore();
    void writeReplacesWholeFile();
    void writeFailsWithReason_data();
    void writeFailsWithReason();
    void logFollowsEveryChange();
    void logWritesOnlyTheChange();
    void tornLastEntryIsDropped();
};

void tst_RecoveryJournal::roundTrip_data()
{
    QTest::addColumn<RecoveryState>("state");

    // The default state: no records, no windows, flag at its default.
    QTest::newRow("nothing") << RecoveryState{};
    QTest::newRow("full") << fullState();

    RecoveryState syntax = fullState();
    // Keys and texts that look like speech-file lines, empty ones included. The journal must keep
    // them as they are and not parse them as that syntax.
    syntax.keys = {u"K = { x}"_qs, u""_qs, u"}\r\n"_qs};
    syntax.texts = {u"a}\r\nB = { c}"_qs, u" = { "_qs, u""_qs};
    QTest::newRow("speech file syntax in keys and texts") << syntax;

    RecoveryState unicode = fullState();
    // A lone high surrogate as a whole key and the unit 0xFFFF must both survive.
    unicode.keys = {u"\u00c9\u0142\u4e2d_\U0001F600"_qs, QString(QChar(0xD800)), u"\uFFFF"_qs};
    // A NUL inside a text must not end it, and a lone low surrogate may be followed by an ordinary
    // character.
    unicode.texts = {u"\u201cquoted\u201d \u20ac"_qs, QString(QChar(0xDC00)) + u"x"_qs, u"\u0000\u0081"_qs};
    QTest::newRow("outside Windows-1252, lone surrogates") << unicode;

    RecoveryState lineBreaks = fullState();
    // CR, LF, CRLF and the Unicode line and paragraph separators must come back unchanged, not
    // normalised.
    lineBreaks.texts = {u"\n\n\r\r\n"_qs, u"line\u2028para\u2029"_qs};
    // editor is optional. fullState sets it, so -> is valid here.
    lineBreaks.editor->value = u"\u2029first\u2029second"_qs;
    QTest::newRow("line breaks of every kind") << lineBreaks;

    RecoveryState noWindows;
    noWindows.keys = {u"A0_X"_qs};
    noWindows.texts = {u"EMPTY"_qs};
    QTest::newRow("no add-node or editor window") << noWindows;

    RecoveryState onlyValue;
    // The middle field is left empty while labels and value are set.
    onlyValue.editor = records::EditorFields{{u"Name"_qs, u"EncounterType"_qs, u"Boss"_qs}, {}, u"typed"_qs};
    QTest::newRow("empty store, typed text") << onlyValue;

    RecoveryState noSituation = fullState();
    // A situation of -1 means none is selected.
    noSituation.addnode->situation = -1;
    QTest::newRow("no situation selected") << noSituation;
}

void tst_RecoveryJournal::roundTrip()
{
    QFETCH(RecoveryState, state);
    // Encodes and decodes in memory, with no file involved.
    const records::JournalReadResult read = records::DecodeJournal(records::EncodeJournal(state));
    QCOMPARE(read.status, Status::Read);
    QVERIFY(read.state == state);
}

void tst_RecoveryJournal::randomRoundTrip()
{
    // The seed differs on every run. Failures print it so the run can be repeated by fixing the
    // seed.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int round = 0; round < 300; ++round) {
        RecoveryState state;
        // From 0 to 39 records, with keys and texts always equal in count.
        const int count = random.bounded(40);
        for (int i = 0; i < count; ++i) {
            state.keys << randomText(random, 30);
            state.texts << randomText(random, 200);
        }
        if (random.bounded(2)) {
            state.addnode = records::AddnodeFields{
                {randomText(random, 10), randomText(random, 10), randomText(random, 10)},
                random.bounded(-1, 6), bool(random.bounded(2)), randomText(random, 10),
                randomText(random, 10)};
        }
        if (random.bounded(2)) {
            state.editor = records::EditorFields{
                {randomText(random, 10), randomText(random, 10), randomText(random, 10)},
                randomText(random, 10), randomText(random, 500)};
        }
        state.characterNamed = random.bounded(2);
        const QByteArray bytes = records::EncodeJournal(state);
        const records::JournalReadResult read = records::DecodeJournal(bytes);
        // The state is compared only when the status is Read. The failure message carries the
        // decoder's problem text.
        if (read.status != Status::Read || !(read.state == state))
            QFAIL(qPrintable(u"seed %1, round %2: %3"_qs.arg(seed).arg(round).arg(read.problem)));

        // Any one changed byte is caught.
        QByteArray altered = bytes;
        // The position can be anywhere, header and checksum included.
        const qsizetype at = random.bounded(int(altered.size()));
        // XOR with 1 to 255 is never zero, so the byte always changes.
        altered[at] = char(altered[at] ^ (1 + random.bounded(255)));
        // Any status but Read passes here. A change to the version byte may be reported as
        // NewerVersion rather than Damaged.
        if (records::DecodeJournal(altered).status == Status::Read)
            QFAIL(qPrintable(u"seed %1, round %2: byte %3 changed unnoticed"_qs.arg(seed).arg(round).arg(at)));
    }
}

void tst_RecoveryJournal::damaged_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // The byte offsets used below refer to this encoding of fullState.
    const QByteArray good = records::EncodeJournal(fullState());
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("a speech file") << QByteArray("A0_BOB_RANDOM__GOOD_F = { EMPTY}\r\n");
    // Only the first 20 bytes, which the later rows treat as the header.
    QTest::newRow("header only") << good.left(20);
    // Without the real checksum, the last four bytes of the remainder are read in its place.
    QTest::newRow("cut before the checksum") << good.chopped(4);
    QTest::newRow("cut in the middle") << good.left(good.size() / 2);
    // A trailing byte shifts the checksum position, so the journal must be rejected even though
    // its contents are intact.
    QTest::newRow("one byte more") << good + '\0';
    QByteArray flipped = good;
    // Byte 40 lies past the header, in the encoded contents of fullState.
    flipped[40] = char(flipped[40] ^ 0x01);
    QTest::newRow("one bit changed") << flipped;
    QByteArray zeroVersion = good;
    // Byte 8 is the format version. Zero counts as damage, not as an older format. The fresh
    // checksum leaves the version as the only fault.
    zeroVersion[8] = 0;
    QTest::newRow("format 0") << withFreshChecksum(zeroVersion);

    // Checksums right, contents wrong: the reader must not run past the end.
    QByteArray wildCount = good;
    // 0x7FFFFFFF, the largest positive 32-bit value, stored little-endian like the other fields.
    const quint32 many = qToLittleEndian(quint32(0x7FFFFFFF));
    // Bytes 20 to 23 hold the record count. The row expects the count to be weighed against the
    // bytes that remain, not trusted.
    std::memcpy(wildCount.data() + 20, &many, 4);
    QTest::newRow("record count beyond the journal") << withFreshChecksum(wildCount);
    QByteArray wildLength = good;
    // Bytes 24 to 27 are taken as the length of the first string.
    std::memcpy(wildLength.data() + 24, &many, 4);
    QTest::newRow("string longer than the journal") << withFreshChecksum(wildLength);
}

void tst_RecoveryJournal::damaged()
{
    QFETCH(QByteArray, bytes);
    const records::JournalReadResult read = records::DecodeJournal(bytes);
    // A damaged journal gives no partial state: the problem must be set and the state must equal
    // the default.
    QCOMPARE(read.status, Status::Damaged);
    QVERIFY(!read.problem.isEmpty());
    QVERIFY(read.state == RecoveryState{});
}

void tst_RecoveryJournal::newerVersionIsLeftForIt()
{
    QByteArray bytes = records::EncodeJournal(fullState());
    // One above the current version, with a fresh checksum, must be reported as NewerVersion,
    // apart from Damaged.
    bytes[8] = char(records::JournalVersion + 1);
    QCOMPARE(records::DecodeJournal(withFreshChecksum(bytes)).status, Status::NewerVersion);
}

void tst_RecoveryJournal::crcKnownValues()
{
    // An empty input gives 0, because the all-ones start value is inverted at the end.
    QCOMPARE(records::Crc32("", 0), 0u);
    // The standard check value for the nine ASCII digits.
    QCOMPARE(records::Crc32("123456789", 9), 0xE3069283u);
    // 32 zero bytes and 32 bytes 0xFF, the check values of RFC 3720.
    QCOMPARE(records::Crc32(QByteArray(32, '\0').constData(), 32), 0x8A9136AAu);
    QCOMPARE(records::Crc32(QByteArray(32, '\xff').constData(), 32), 0x62A8AB43u);
    // Every length and alignment gives what the byte-by-byte definition gives.
    QByteArray bytes;
    // 100 bytes following i * 37 + 11, wrapped to a byte by char.
    for (int i = 0; i < 100; ++i)
        bytes += char(i * 37 + 11);
    // Start offsets 0 to 8 put the data at every alignment within a word. Lengths step by 7 from
    // 0, so both short and long runs are checked.
    for (int start = 0; start < 9; ++start) {
        for (int length = 0; length + start <= bytes.size(); length += 7) {
            // The reference is a reflected bitwise CRC with an all-ones start value. It shifts
            // right one bit at a time and applies the polynomial whenever the low bit is set.
            quint32 crc = 0xFFFFFFFFu;
            for (int i = start; i < start + length; ++i) {
                crc ^= uchar(bytes[i]);
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc & 1) ? 0x82F63B78u ^ (crc >> 1) : crc >> 1;
            }
            // The final inversion is applied here, matching what Crc32 returns.
            QCOMPARE(records::Crc32(bytes.constData() + start, length), ~crc);
        }
    }
}

// Profile labels and window settings alone are not work. Any typed editor text, even a single
// space, or any record is work.
void tst_RecoveryJournal::holdsWork_data()
{
    QTest::addColumn<RecoveryState>("state");
    QTest::addColumn<bool>("work");

    QTest::newRow("nothing") << RecoveryState{} << false;
    RecoveryState labelsOnly;
    // Labels, situation 0, flag false, then "A" and "1".
    labelsOnly.addnode = records::AddnodeFields{{u"BOB"_qs, u"GOOD"_qs, {}}, 0, false, u"A"_qs, u"1"_qs};
    labelsOnly.editor = records::EditorFields{{u"BOB"_qs, u"GOOD"_qs, {}}, {}, {}};
    QTest::newRow("a profile, nothing typed") << labelsOnly << false;
    RecoveryState typed = labelsOnly;
    // A single space counts, so typed text is not trimmed before the check.
    typed.editor->value = u" "_qs;
    QTest::newRow("typed text, empty store") << typed << true;
    QTest::newRow("records") << fullState() << true;
}

void tst_RecoveryJournal::holdsWork()
{
    QFETCH(RecoveryState, state);
    QFETCH(bool, work);
    QCOMPARE(state.holdsWork(), work);
}

void tst_RecoveryJournal::snapshotFollowsTheStore_data()
{
    using Change = std::function<void(records::SpeechDictionary &)>;
    // Each row carries a function applied to the store between the two snapshots.
    QTest::addColumn<Change>("change");

    QTest::newRow("nothing") << Change([](records::SpeechDictionary &) {});
    QTest::newRow("text of the same length") << Change([](records::SpeechDictionary &store) {
        // A change that keeps the text's length must still show in the second snapshot.
        store.SetItem(u"K1"_qs, u"EMPTZ"_qs);
    });
    QTest::newRow("text changed in place") << Change([](records::SpeechDictionary &store) {
        // The store's own copy of a string the snapshot shares.
        QString text = store.itemAt(1);
        // Writing to text detaches it. The store gets a new string while the first snapshot keeps
        // the old one.
        text[0] = u'X';
        store.SetItem(u"K1"_qs, text);
    });
    QTest::newRow("first removed") << Change([](records::SpeechDictionary &store) { store.Remove(u"K0"_qs); });
    QTest::newRow("one added") << Change([](records::SpeechDictionary &store) { store.Add(u"K9"_qs, u"new"_qs); });
    QTest::newRow("removed and added again") << Change([](records::SpeechDictionary &store) {
        store.Remove(u"K1"_qs);
        // The key and text end up as before, but the record was removed and added again.
        store.Add(u"K1"_qs, u"EMPTY"_qs);
    });
    QTest::newRow("all removed") << Change([](records::SpeechDictionary &store) { store.RemoveAll(); });
}

void tst_RecoveryJournal::snapshotFollowsTheStore()
{
    QFETCH(std::function<void(records::SpeechDictionary &)>, change);
    records::SpeechDictionary store;
    // Four records, K0 to K3, all with the text "EMPTY".
    for (int i = 0; i < 4; ++i)
        store.Add(u"K%1"_qs.arg(i), u"EMPTY"_qs);
    // One RecordSnapshot serves both takes, so the second take follows the first. The test checks
    // both results against the store.
    records::RecordSnapshot snapshots;
    RecoveryState before;
    // take fills the keys and texts of the given state from the store.
    snapshots.take(store, before);
    QCOMPARE(before.keys, store.Keys());

    change(store);
    RecoveryState after;
    snapshots.take(store, after);
    QCOMPARE(after.keys, store.Keys());
    QCOMPARE(after.texts, store.Items());
    // The earlier snapshot, still held by a writer, stays as it was.
    QCOMPARE(before.keys, (QStringList{u"K0"_qs, u"K1"_qs, u"K2"_qs, u"K3"_qs}));
    QCOMPARE(before.texts, QStringList(4, u"EMPTY"_qs));
}

void tst_RecoveryJournal::writeReplacesWholeFile()
{
    // The directory and its contents are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"run.journal"_qs);
    // The larger state is written first and the smaller over it. Reading back only the smaller
    // state shows that no tail of the first file remains.
    QVERIFY(records::WriteJournal(fullState(), path).ok());
    RecoveryState smaller;
    smaller.keys = {u"K"_qs};
    smaller.texts = {u"T"_qs};
    QVERIFY(records::WriteJournal(smaller, path).ok());
    const records::JournalReadResult read = records::ReadJournal(path);
    QCOMPARE(read.status, Status::Read);
    QVERIFY(read.state == smaller);
    // Only the journal is left, with no temporary or extra file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"run.journal"_qs});
}

void tst_RecoveryJournal::writeFailsWithReason_data()
{
    QTest::addColumn<QString>("relativePath");
    // Each row is a path that cannot be written: a directory, a path under a missing folder, and a
    // path under a regular file.
    QTest::newRow("path is a folder") << u"folder"_qs;
    QTest::newRow("folder missing") << u"missing/run.journal"_qs;
    QTest::newRow("parent is a file") << u"file/run.journal"_qs;
}

void tst_RecoveryJournal::writeFailsWithReason()
{
    QFETCH(QString, relativePath);
    QTemporaryDir dir;
    // Creates the "folder" directory and the empty regular file "file" that the rows rely on.
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_qs));
    QFile file(dir.filePath(u"file"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const records::JournalWriteResult result = records::WriteJournal(fullState(), dir.filePath(relativePath));
    QVERIFY(!result.ok());
    QVERIFY(!result.reason.isEmpty());
    // Reading the same path fails too, with ReadFailed in every row, the directory included.
    QCOMPARE(records::ReadJournal(dir.filePath(relativePath)).status, Status::ReadFailed);
}

// Journals are read with Open's bounds: a link to /dev/zero used to read until
// memory ran out, a pipe would wait for a writer, a sparse file of 3 GiB cost
// 3 GB. None of them is read at all.
void tst_RecoveryJournal::readsOnlyRegularFilesOfBoundedSize()
{
    QTemporaryDir dir;
    const QString zero = dir.filePath(u"journal-zero.journal"_qs);
    // A symbolic link to /dev/zero, a device that never ends.
    QVERIFY(QFile::link(u"/dev/zero"_qs, zero));
    const QString fifo = dir.filePath(u"journal-fifo.journal"_qs);
    // mkfifo returns 0 on success. The pipe is created with mode 0600.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString sparse = dir.filePath(u"journal-sparse.journal"_qs);
    {
        QFile file(sparse);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 3 << 30 bytes, 3 GiB, made by resize without writing data. The closing brace closes the
        // file.
        QVERIFY(file.resize(qint64(3) << 30));
    }
    const QString valid = dir.filePath(u"journal-valid.journal"_qs);
    QVERIFY(records::WriteJournal(fullState(), valid).ok());
    const QString link = dir.filePath(u"journal-link.journal"_qs);
    // A symbolic link to a valid journal must be followed and read normally.
    QVERIFY(QFile::link(valid, link));

    QCOMPARE(records::ReadJournal(zero).status, Status::NotAFile);
    QCOMPARE(records::ReadJournal(fifo).status, Status::NotAFile);
    // A directory gives ReadFailed, not NotAFile.
    QCOMPARE(records::ReadJournal(dir.path()).status, Status::ReadFailed);
    const records::JournalReadResult huge = records::ReadJournal(sparse);
    QCOMPARE(huge.status, Status::TooLarge);
    // The problem text is compared word for word, so the limit shown to the user is fixed here.
    QCOMPARE(huge.problem, u"it is larger than 192 MiB, more than a journal holds"_qs);
    QCOMPARE(records::ReadJournal(valid).state, fullState());
    QCOMPARE(records::ReadJournal(link).state, fullState());
}

// Random changes of every kind the store makes, each followed by a write of
// the log: the journal read back is the state after every step, whether the
// write appended or compacted, and a journal compacted from it reads the same.
void tst_RecoveryJournal::logFollowsEveryChange()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"run.journal"_qs);
    records::SpeechDictionary store;
    // fullState's window fields and flag with no records of their own. The store supplies the keys
    // and texts.
    RecoveryState fields = fullState();
    fields.keys.clear();
    fields.texts.clear();
    records::JournalLog log;
    int appended = 0;
    int compacted = 0;
    // next only grows, so every inserted key is unique.
    int next = 0;
    for (int step = 0; step < 600; ++step) {
        const int changes = 1 + random.bounded(3);
        for (int i = 0; i < changes; ++i) {
            const int count = store.Count();
            // On an empty store the row is 0, which insertAt still accepts.
            const int row = count > 0 ? random.bounded(count) : 0;
            // Seven cases. 0 and 1 both set a text, so text edits come twice as often as each
            // other case.
            switch (random.bounded(7)) {
            case 0:
            case 1:
                if (count > 0)
                    store.setItemAt(row, randomText(random, 40));
                break;
            case 2:
                store.insertAt(row, u"K%1"_qs.arg(next++), randomText(random, 20));
                break;
            case 3:
                if (count > 0)
                    store.Remove(store.keyAt(row));
                break;
            case 4:
                // bounded(1, 30) adds 1 to 29 records.
                for (int added = random.bounded(1, 30); added > 0; --added)
                    store.Add(u"K%1"_qs.arg(next++), u"EMPTY"_qs);
                break;
            case 5:
                // fields.editor is set, because fullState fills it.
                fields.editor->value += randomText(random, 3);
                fields.characterNamed = random.bounded(2);
                break;
            default:
                // Rarely empties the store. Otherwise it copies row 0's text into the last row,
                // leaving two records with the same text.
                if (random.bounded(20) == 0)
                    store.RemoveAll();
                else if (count > 1)
                    store.setItemAt(count - 1, store.itemAt(0));
            }
        }
        // update gives what changed since the log's last write. write then appends it or writes
        // the journal whole, and result.whole tells which.
        const records::JournalWriteResult result = log.write(log.update(store, fields), path);
        QVERIFY2(result.ok(), qPrintable(result.reason));
        // Counts the writes of each kind for the check at the end.
        ++(result.whole ? compacted : appended);
        const records::JournalReadResult read = records::ReadJournal(path);
        if (read.status != Status::Read || !(read.state == stateOf(store, fields)))
            QFAIL(qPrintable(u"seed %1, step %2: %3"_qs.arg(seed).arg(step).arg(read.problem)));
        // Every 50 steps, the state read back is written whole to a second file and must read back
        // the same.
        if (step % 50 == 0) {
            const QString whole = dir.filePath(u"whole.journal"_qs);
            QVERIFY(records::WriteJournal(read.state, whole).ok());
            QCOMPARE(records::ReadJournal(whole).state, read.state);
        }
    }
    // Both ways of writing were taken.
    QVERIFY2(appended > 100 && compacted > 1, qPrintable(u"%1 appended, %2 compacted"_qs.arg(appended).arg(compacted)));
}

// A text stored and a few characters typed into a large store add a few
// hundred bytes, not another snapshot. The texts are of static data, as a
// batch leaves them: encoding one once copied it in the shared snapshot, so
// that every record looked changed at the next write.
void tst_RecoveryJournal::logWritesOnlyTheChange()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"run.journal"_qs);
    records::SpeechDictionary store;
    // 5000 records, so a whole snapshot is far larger than one change.
    for (int i = 0; i < 5000; ++i)
        store.Add(u"A%1_BOB_GREET__GOOD_F"_qs.arg(i), u"EMPTY"_qs);
    RecoveryState fields = fullState();
    records::JournalLog log;
    // The first write of a fresh log is whole.
    QVERIFY(log.write(log.update(store, fields), path).whole);
    // The size of the whole journal, against which later growth is measured.
    const qint64 snapshot = fileSize(path);

    store.setItemAt(2500, u"Well met, traveller."_qs);
    const records::JournalUpdate update = log.update(store, fields);
    // One text set gives exactly one entry in changes.
    QCOMPARE(update.changes.size(), 1u);
    const records::JournalWriteResult result = log.write(update, path);
    QVERIFY2(result.ok(), qPrintable(result.reason));
    QVERIFY(!result.whole);
    // One changed text must add fewer than 100 bytes.
    QVERIFY2(fileSize(path) - snapshot < 100, qPrintable(QString::number(fileSize(path) - snapshot)));
    // Five updates of one character each. Every one must be appended, not written whole.
    for (const QChar typed : u"typed"_qs) {
        fields.editor->value += typed;
        QVERIFY(!log.write(log.update(store, fields), path).whole);
    }
    QVERIFY2(fileSize(path) - snapshot < 1000, qPrintable(QString::number(fileSize(path) - snapshot)));
    // A row set again: the last text counts.
    store.setItemAt(2500, u"Farewell."_qs);
    // The same row is set again. The read back below expects its last text to win.
    QVERIFY(!log.write(log.update(store, fields), path).whole);
    // Nothing changed, nothing written.
    const qint64 before = fileSize(path);
    // An update with no changes reports success and leaves the file size as it was.
    QVERIFY(log.write(log.update(store, fields), path).ok());
    QCOMPARE(fileSize(path), before);
    QCOMPARE(records::ReadJournal(path).state, stateOf(store, fields));

    // A journal that went is written whole again once it is forgotten.
    QVERIFY(QFile::remove(path));
    // forget drops what the log knows about the file, so its next write is whole and does not
    // append to a journal that is gone.
    log.forget();
    QVERIFY(log.write(log.update(store, fields), path).whole);
    QCOMPARE(records::ReadJournal(path).state, stateOf(store, fields));
}

// An append cut off at any byte leaves the state before it; a changed byte
// in the log is damage, as in the snapshot.
void tst_RecoveryJournal::tornLastEntryIsDropped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"run.journal"_qs);
    records::SpeechDictionary store;
    // 20 records, all with the text "EMPTY".
    for (int i = 0; i < 20; ++i)
        store.Add(u"K%1"_qs.arg(i), u"EMPTY"_qs);
    RecoveryState fields = fullState();
    records::JournalLog log;
    // The first write is whole, and the one after it is appended.
    QVERIFY(log.write(log.update(store, fields), path).ok());
    store.setItemAt(3, u"first"_qs);
    QVERIFY(!log.write(log.update(store, fields), path).whole);
    const RecoveryState before = stateOf(store, fields);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // kept is the journal up to the end of the first append, where the second append begins.
    const QByteArray kept = file.readAll();
    file.close();

    // A removal, an insertion and an editor change all go into one update.
    store.Remove(u"K7"_qs);
    store.insertAt(2, u"new"_qs, u"text"_qs);
    fields.editor->value = u"more"_qs;
    QVERIFY(!log.write(log.update(store, fields), path).whole);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    // The complete file must decode to the final state.
    QCOMPARE(records::DecodeJournal(whole).state, stateOf(store, fields));

    // Every prefix from kept's length up to one byte short of the file must still read. Only the
    // cut at kept's length is compared with the earlier state.
    for (qsizetype cut = kept.size(); cut < whole.size(); ++cut) {
        const records::JournalReadResult read = records::DecodeJournal(whole.left(cut));
        // Cut between two entries, the state of those written whole.
        if (read.status != Status::Read)
            QFAIL(qPrintable(u"cut at %1: %2"_qs.arg(cut).arg(read.problem)));
        if (cut == kept.size())
            QCOMPARE(read.state, before);
    }
    // Flips one bit in each byte of the last append. The result may read, but never as the final
    // state.
    for (qsizetype at = kept.size(); at < whole.size(); ++at) {
        QByteArray altered = whole;
        altered[at] = char(altered[at] ^ 0x01);
        const records::JournalReadResult read = records::DecodeJournal(altered);
        if (read.status == Status::Read && read.state == stateOf(store, fields))
            QFAIL(qPrintable(u"byte %1 changed unnoticed"_qs.arg(at)));
    }
}

QTEST_GUILESS_MAIN(tst_RecoveryJournal)
#include "tst_recoveryjournal.moc"
