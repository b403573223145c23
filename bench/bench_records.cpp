// The record store and the speech file writer and reader against what the same work costs
// with plain containers and plain file calls. Each pair runs on the same records:
// a store as one full batch leaves it, with a typed text in every other record.
// CINDRAL_BENCH_RECORDS sets the record count (default 32767).
//
// "bench_records open-memory FILE" instead reads FILE as the editor's Open
// does, into a store, and "bench_records check-memory FILE" checks it as
// --check does; each prints its peak memory, which run_bench.py holds
// against the file's size. "bench_records journal-bytes" prints the bytes
// the recovery journal writes for typing and for one stored text.

#include "benchsupport.h"
#include "document/recordstablefilter.h"
#include "document/recordstablemodel.h"
#include "document/speechdocument.h"
#include "records/nodekeys.h"
#include "records/recordsearch.h"
#include "records/recoveryjournal.h"
#include "records/speechcheck.h"
#include "records/speechdictionary.h"
#include "records/speechfile.h"
#include "records/speechreader.h"
#include "records/speechstats.h"
#include "records/spelling.h"
#include "records/textreplace.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <hunspell.hxx>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

const QString typedText = u"Well met, traveller. The road north is closed until the thaw."_qs;

records::SpeechDictionary filledStore()
{
    records::SpeechDictionary store;
    records::AddNodeKeys(store, benchRecords(), u"BOB"_qs, QString(), u"GREET"_qs, u"GOOD"_qs,
                         u"F"_qs, u"A"_qs);
    const QStringList keys = store.Keys();
    for (qsizetype i = 0; i < keys.size(); i += 2)
        store.SetItem(keys[i], typedText);
    return store;
}

// Removing the middle record. The record goes back in at the end, untimed, so
// every iteration removes from a store of the same size.
void storeRemoveMiddle(benchmark::State &state)
{
    records::SpeechDictionary store = filledStore();
    for (auto _ : state) {
        const int middle = store.Count() / 2;
        const QString key = store.keyAt(middle);
        const QString text = store.itemAt(middle);
        const auto start = Clock::now();
        const auto result = store.Remove(key);
        const auto end = Clock::now();
        benchmark::DoNotOptimize(result);
        store.Add(key, text);
        state.SetIterationTime(secondsBetween(start, end));
    }
}

struct PlainRecord
{
    QString key;
    QString text;
};

void vectorEraseMiddle(benchmark::State &state)
{
    const records::SpeechDictionary store = filledStore();
    std::vector<PlainRecord> plain;
    plain.reserve(std::size_t(store.Count()));
    for (int i = 0; i < store.Count(); ++i)
        plain.push_back({store.keyAt(i), store.itemAt(i)});
    for (auto _ : state) {
        const std::size_t middle = plain.size() / 2;
        PlainRecord taken = plain[middle];
        const auto start = Clock::now();
        plain.erase(plain.begin() + std::ptrdiff_t(middle));
        const auto end = Clock::now();
        benchmark::DoNotOptimize(plain.data());
        plain.push_back(std::move(taken));
        state.SetIterationTime(secondsBetween(start, end));
    }
}

void storeWriteSpeechFile(benchmark::State &state)
{
    const records::SpeechDictionary store = filledStore();
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"speech.txt"_qs);
    for (auto _ : state) {
        if (!records::WriteSpeechFile(store, path).ok()) {
            state.SkipWithError("the speech file was not written");
            break;
        }
    }
}

// The same bytes, already encoded, through a temporary file, fsync and rename.
void plainWriteFsyncRename(benchmark::State &state)
{
    const QByteArray bytes = records::EncodeSpeechFile(filledStore()).bytes;
    const QTemporaryDir dir;
    const QByteArray path = dir.filePath(u"speech.txt"_qs).toLocal8Bit();
    const QByteArray temporary = path + ".tmp";
    for (auto _ : state) {
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        bool written = fd >= 0;
        for (qsizetype done = 0; written && done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
            written = n > 0;
            done += n;
        }
        written = written && ::fsync(fd) == 0;
        if (fd >= 0)
            written = ::close(fd) == 0 && written;
        written = written && std::rename(temporary.constData(), path.constData()) == 0;
        if (!written) {
            state.SkipWithError("the file was not written");
            break;
        }
    }
}

// The statistics window's counting: every key read back into its parts, every
// text measured, and the counts per character and situation.
void storeSpeechStats(benchmark::State &state)
{
    const records::SpeechDictionary store = filledStore();
    for (auto _ : state) {
        const records::SpeechStats stats = records::ComputeSpeechStats(store);
        benchmark::DoNotOptimize(stats.total.words);
    }
}

// The least any count over the records must do: read every character of every
// key and text once.
void plainPassOverStrings(benchmark::State &state)
{
    const records::SpeechDictionary store = filledStore();
    for (auto _ : state) {
        qsizetype blanks = 0;
        for (int position = 0; position < store.Count(); ++position) {
            for (const QString *string : {&store.keyAt(position), &store.itemAt(position)}) {
                for (const QChar c : *string)
                    blanks += c == u' ';
            }
        }
        benchmark::DoNotOptimize(blanks);
    }
}

// Storing a text in the middle record and putting "EMPTY" back, turn about: a
// text typed into a new node, then undone.
void storeSetItem(benchmark::State &state)
{
    records::SpeechDictionary store = filledStore();
    const QString key = store.keyAt(store.Count() / 2);
    const QString texts[] = {typedText, records::EmptyNodeText.toString()};
    unsigned turn = 0;
    for (auto _ : state)
        store.SetItem(key, texts[++turn % 2]);
    benchmark::DoNotOptimize(store.revision());
}

// The same stores with the statistics and the check following them by row,
// as their windows do: what keeping both current adds to a store.
void storeSetItemLiveStatsCheck(benchmark::State &state)
{
    records::SpeechDictionary store = filledStore();
    records::LiveSpeechStats stats;
    stats.reset(store);
    records::LiveStoreCheck check;
    check.reset(store);
    const int row = store.Count() / 2;
    const QString key = store.keyAt(row);
    const QString texts[] = {typedText, records::EmptyNodeText.toString()};
    unsigned turn = 0;
    for (auto _ : state) {
        store.SetItem(key, texts[++turn % 2]);
        stats.textChanged(store, row);
        check.textChanged(store, row);
    }
    benchmark::DoNotOptimize(stats.total().words + check.problemCount());
}

// A saved store, as the editor opens it.
QString writtenFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(u"speech.txt"_qs);
    records::WriteSpeechFile(filledStore(), path);
    return path;
}

void storeReadSpeechFile(benchmark::State &state)
{
    const QTemporaryDir dir;
    const QString path = writtenFile(dir);
    for (auto _ : state) {
        const records::ReadResult result = records::ReadSpeechFile(path);
        if (!result.ok() || int(result.records.size()) != benchRecords()) {
            state.SkipWithError("the speech file was not read");
            break;
        }
        benchmark::DoNotOptimize(result.records.data());
    }
}

// The same file read whole, decoded, and cut into a key and a text string per
// line, with no check of any kind: the least that gives the same strings.
void plainReadDecode(benchmark::State &state)
{
    const QTemporaryDir dir;
    const QString path = writtenFile(dir);
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file was not read");
            break;
        }
        QStringDecoder decoder("windows-1252");
        const QString whole = decoder.decode(file.readAll());
        std::vector<std::pair<QString, QString>> records;
        for (qsizetype start = 0; start < whole.size();) {
            qsizetype end = whole.indexOf(u'\n', start);
            if (end < 0)
                end = whole.size();
            const QStringView line = QStringView(whole).sliced(start, end - start);
            const qsizetype opener = line.indexOf(u" = { ");
            if (opener >= 0) {
                records.emplace_back(line.first(opener).toString(),
                                     line.sliced(opener + 5).chopped(2).toString());
            }
            start = end + 1;
        }
        benchmark::DoNotOptimize(records.data());
    }
}

// Find from the first record for a word that only the last one holds: a walk
// over every key and text, as when nothing else matches.
records::SpeechDictionary storeToSearch()
{
    records::SpeechDictionary store = filledStore();
    store.SetItem(store.keyAt(store.Count() - 1), u"Beware the Frost Wyrm of the north."_qs);
    return store;
}

constexpr QStringView searchedWord = u"frost wyrm";

void storeFindRecord(benchmark::State &state)
{
    const records::SpeechDictionary store = storeToSearch();
    for (auto _ : state) {
        const int found = records::FindRecord(store, searchedWord, 0);
        benchmark::DoNotOptimize(found);
        if (found != store.Count() - 1) {
            state.SkipWithError("the last record was not found");
            break;
        }
    }
}

// The same walk over a plain vector of the same strings.
void plainScanStrings(benchmark::State &state)
{
    const records::SpeechDictionary store = storeToSearch();
    std::vector<PlainRecord> plain;
    plain.reserve(std::size_t(store.Count()));
    for (int i = 0; i < store.Count(); ++i)
        plain.push_back({store.keyAt(i), store.itemAt(i)});
    for (auto _ : state) {
        int found = -1;
        for (std::size_t i = 1; i < plain.size(); ++i) {
            if (plain[i].key.contains(searchedWord, Qt::CaseInsensitive)
                || plain[i].text.contains(searchedWord, Qt::CaseInsensitive)) {
                found = int(i);
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

// A filter change of the records table: every key and text searched for the
// typed text (the last record holds it), the shown rows told anew. Two texts
// take turns, so that each iteration is a change.
void tableFilterChange(benchmark::State &state)
{
    const records::SpeechDictionary store = storeToSearch();
    SpeechDocument::Records records;
    records.reserve(std::size_t(store.Count()));
    for (int i = 0; i < store.Count(); ++i)
        records.emplace_back(store.keyAt(i), store.itemAt(i));
    SpeechDocument document;
    document.replaceAll(records, u"Open"_qs);
    RecordsTableModel model(document);
    RecordsTableFilter filter(&model);
    const QString texts[] = {searchedWord.toString(), u"frost wyrn"_qs};
    int turn = 0;
    for (auto _ : state) {
        filter.setText(texts[turn]);
        if (filter.rowCount() != (turn == 0 ? 1 : 0)) {
            state.SkipWithError("the filter did not find the last record alone");
            break;
        }
        turn = 1 - turn;
    }
}

// One plain pass over the same strings: each key and text searched, the matches counted.
void plainPassFilter(benchmark::State &state)
{
    const records::SpeechDictionary store = storeToSearch();
    std::vector<PlainRecord> plain;
    plain.reserve(std::size_t(store.Count()));
    for (int i = 0; i < store.Count(); ++i)
        plain.push_back({store.keyAt(i), store.itemAt(i)});
    const QString texts[] = {searchedWord.toString(), u"frost wyrn"_qs};
    int turn = 0;
    for (auto _ : state) {
        int matches = 0;
        for (const PlainRecord &record : plain)
            matches += record.key.contains(texts[turn], Qt::CaseInsensitive)
                || record.text.contains(texts[turn], Qt::CaseInsensitive);
        benchmark::DoNotOptimize(matches);
        turn = 1 - turn;
    }
}

// The part of keeping a recovery journal that runs on the window thread: the
// snapshot of the store after one text was typed (the windows' few labels and
// fields add nothing that shows at this scale).
void journalSnapshot(benchmark::State &state)
{
    records::SpeechDictionary store = filledStore();
    const QString key = store.keyAt(store.Count() / 2);
    records::RecordSnapshot snapshots;
    records::RecoveryState first;
    snapshots.take(store, first);
    int typed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            records::RecoveryState written = std::move(first);
        }
        store.SetItem(key, u"typed %1"_qs.arg(++typed));
        state.ResumeTiming();
        records::RecoveryState snapshot;
        snapshots.take(store, snapshot);
        benchmark::DoNotOptimize(snapshot);
        state.PauseTiming();
        first = std::move(snapshot);
        state.ResumeTiming();
    }
}

// The first snapshot of a run, or one after a change that moves every record
// (removing the first): a reference to every key and text.
void journalSnapshotFull(benchmark::State &state)
{
    const records::SpeechDictionary store = filledStore();
    for (auto _ : state) {
        records::RecordSnapshot snapshots;
        records::RecoveryState snapshot;
        snapshots.take(store, snapshot);
        benchmark::DoNotOptimize(snapshot);
        state.PauseTiming();
        snapshot = {};
        snapshots = {};
        state.ResumeTiming();
    }
}

// The rest, on the worker thread: encoding with its checksum and the atomic
// write, against the speech file writer on the same records.
void journalWrite(benchmark::State &state)
{
    const records::SpeechDictionary store = filledStore();
    records::RecoveryState snapshot;
    records::RecordSnapshot().take(store, snapshot);
    snapshot.addnode = records::AddnodeFields{{u"BOB"_qs, u"GOOD"_qs, {}}, 1, false, u"a"_qs, u"32767"_qs};
    snapshot.editor = records::EditorFields{{u"BOB"_qs, u"GOOD"_qs, {}}, u"A"_qs, u"Well met."_qs};
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"run.journal"_qs);
    for (auto _ : state) {
        if (!records::WriteJournal(snapshot, path).ok()) {
            state.SkipWithError("the journal was not written");
            break;
        }
    }
}

// A journal kept as a log: the snapshot of filledStore() followed by 10,000
// stored texts, written 100 at a time as the keeper would write them.
constexpr int LoggedChanges = 10000;

records::RecoveryState journalFields()
{
    records::RecoveryState fields;
    fields.addnode = records::AddnodeFields{{u"BOB"_qs, u"GOOD"_qs, {}}, 1, false, u"a"_qs, u"32767"_qs};
    fields.editor = records::EditorFields{{u"BOB"_qs, u"GOOD"_qs, {}}, u"A"_qs, u"Well met."_qs};
    return fields;
}

void writeLoggedJournal(const QString &path, records::SpeechDictionary &store)
{
    records::JournalLog log;
    const records::RecoveryState fields = journalFields();
    log.write(log.update(store, fields), path);
    for (int change = 0; change < LoggedChanges;) {
        for (int i = 0; i < 100; ++i, ++change)
            store.setItemAt((change * 7919) % store.Count(), u"stored %1"_qs.arg(change));
        if (log.write(log.update(store, fields), path).whole)
            std::fprintf(stderr, "bench_records: the log of changes was compacted\n");
    }
}

// Recovery from that log against reading a snapshot of the same state.
void journalReadLog(benchmark::State &state)
{
    records::SpeechDictionary store = filledStore();
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"log.journal"_qs);
    writeLoggedJournal(path, store);
    for (auto _ : state) {
        const records::JournalReadResult read = records::ReadJournal(path);
        if (!read.ok() || read.state.keys.size() != store.Count()) {
            state.SkipWithError("the log was not read back");
            break;
        }
    }
}

void journalReadSnapshot(benchmark::State &state)
{
    records::SpeechDictionary store = filledStore();
    const QTemporaryDir dir;
    writeLoggedJournal(dir.filePath(u"log.journal"_qs), store);
    records::RecoveryState snapshot = journalFields();
    snapshot.keys = store.Keys();
    snapshot.texts = store.Items();
    const QString path = dir.filePath(u"snapshot.journal"_qs);
    records::WriteJournal(snapshot, path);
    for (auto _ : state) {
        const records::JournalReadResult read = records::ReadJournal(path);
        if (!read.ok()) {
            state.SkipWithError("the snapshot was not read back");
            break;
        }
    }
}

// Bytes this process has handed to write() so far.
qint64 bytesWritten()
{
    QFile io(u"/proc/self/io"_qs);
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// What the journal writes for 20 characters typed under Value, each one a
// write of its own (the keeper writes at most every 300 ms), and for one
// stored text, against one full write of the same journal.
int journalBytes()
{
    const records::SpeechDictionary filled = filledStore();
    records::SpeechDictionary store = filled;
    records::RecoveryState fields = journalFields();
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"run.journal"_qs);
    records::JournalLog log;
    log.write(log.update(store, fields), path);

    qint64 start = bytesWritten();
    for (const QChar typed : u"The road is closed.!"_qs) {
        fields.editor->value += typed;
        log.write(log.update(store, fields), path);
    }
    const qint64 typing = bytesWritten() - start;

    start = bytesWritten();
    store.setItemAt(store.Count() / 2, typedText);
    log.write(log.update(store, fields), path);
    const qint64 stored = bytesWritten() - start;

    start = bytesWritten();
    records::RecoveryState whole = fields;
    whole.keys = store.Keys();
    whole.texts = store.Items();
    records::WriteJournal(whole, dir.filePath(u"whole.journal"_qs));
    const qint64 full = bytesWritten() - start;
    if (records::ReadJournal(path).state != whole)
        return 1;
    std::printf("{\"figure\":\"journal-bytes\",\"records\":%d,\"typing\":%lld,\"stored\":%lld,\"full\":%lld}\n",
                store.Count(), static_cast<long long>(typing), static_cast<long long>(stored),
                static_cast<long long>(full));
    return 0;
}

// The records read, then put in a store as Open puts them; the read copies go.
// As File > Open does it: read, then put in place of the document's records
// as one undo step.
int openMemory(const char *path)
{
    SpeechDocument document;
    {
        const records::ReadResult read = records::ReadSpeechFile(QString::fromLocal8Bit(path));
        document.replaceAll(read.records, u"Open"_qs);
    }
    std::printf("{\"figure\":\"open-memory\",\"records\":%d,\"peak_kb\":%ld}\n",
                document.records().Count(), peakMemoryKb());
    return 0;
}

// The problems counted, as --check prints them: one at a time.
int checkMemory(const char *path)
{
    long problems = 0;
    const records::FileCheck check = records::CheckSpeechFile(QString::fromLocal8Bit(path), {},
                                                              [&](const records::CheckProblem &) { ++problems; });
    std::printf("{\"figure\":\"check-memory\",\"records\":%d,\"problems\":%ld,\"peak_kb\":%ld}\n",
                check.records, problems, peakMemoryKb());
    return 0;
}

// Replace All of a word that every other text holds (the typed ones), as when
// a place is renamed across a campaign.
constexpr QStringView replacedWord = u"road";
constexpr QStringView replacement = u"mountain pass";

void storeReplaceAll(benchmark::State &state)
{
    const records::SpeechDictionary store = filledStore();
    for (auto _ : state) {
        const records::ReplaceAllResult result = records::ReplaceInTexts(store, replacedWord, replacement, {});
        if (result.textsChanged() != (store.Count() + 1) / 2) {
            state.SkipWithError("not every typed text was changed");
            break;
        }
        benchmark::DoNotOptimize(result.changes.data());
    }
}

// The least that gives the same new texts: QString::replace on a copy of every text.
void plainReplaceTexts(benchmark::State &state)
{
    const records::SpeechDictionary store = filledStore();
    for (auto _ : state) {
        std::vector<QString> texts;
        texts.reserve(std::size_t(store.Count()));
        for (int position = 0; position < store.Count(); ++position) {
            QString text = store.itemAt(position);
            text.replace(replacedWord.toString(), replacement.toString(), Qt::CaseInsensitive);
            texts.push_back(std::move(text));
        }
        benchmark::DoNotOptimize(texts.data());
    }
}

// A campaign half written: typed texts of several kinds (a few words the
// dictionary does not know among them), the rest still EMPTY.
records::SpeechDictionary storeToSpell()
{
    static const QString lines[] = {
        u"Well met, traveler. The road north is closed until the thaw."_qs,
        u"Don’t trust the ferryman;\\nhe sold my brother to the Ilvenor raiders."_qs,
        u"Bring me three wolf pelts and I will teach you the old songs."_qs,
        u"You fight well, for a farmhand. Join us at the Gandor gate!"_qs,
        u"Aargh! Tell my daughter... the key is under the third stone."_qs,
        u"Teh guards change at midnight, when the bell rings twice."_qs,
    };
    records::SpeechDictionary store = filledStore();
    for (int position = 0; position < store.Count(); position += 2)
        store.SetItem(store.keyAt(position), lines[(position / 2) % std::size(lines)]);
    return store;
}

const QString dictionaryLanguage = records::DefaultSpellingLanguage.toString();

// A full spelling pass: every text's misspelt words with their places.
void storeSpellingPass(benchmark::State &state)
{
    const records::SpeechDictionary store = storeToSpell();
    records::SpellChecker checker;
    if (checker.openDictionary(dictionaryLanguage) != records::SpellChecker::OpenResult::Opened) {
        state.SkipWithError("no en_US dictionary (Debian: hunspell-en-us)");
        return;
    }
    for (auto _ : state) {
        std::size_t misspelt = 0;
        for (int position = 0; position < store.Count(); ++position)
            misspelt += checker.misspellings(store.itemAt(position)).size();
        benchmark::DoNotOptimize(misspelt);
    }
}

// Hunspell itself on the same words, cut out and encoded beforehand.
void hunspellSameWords(benchmark::State &state)
{
    const records::SpeechDictionary store = storeToSpell();
    const QString folder = records::HunspellFolder.toString() + u'/';
    Hunspell hunspell(QFile::encodeName(folder + dictionaryLanguage + u".aff"_qs).constData(),
                      QFile::encodeName(folder + dictionaryLanguage + u".dic"_qs).constData());
    std::vector<std::string> words;
    for (int position = 0; position < store.Count(); ++position) {
        const QString &text = store.itemAt(position);
        for (const records::WordSpan &span : records::SpeltWords(text))
            words.push_back(text.sliced(span.start, span.length).toStdString());
    }
    for (auto _ : state) {
        std::size_t misspelt = 0;
        for (const std::string &word : words)
            misspelt += !hunspell.spell(word);
        benchmark::DoNotOptimize(misspelt);
    }
}

} // namespace

BENCHMARK(storeFindRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(plainScanStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(tableFilterChange)->Unit(benchmark::kMillisecond);
BENCHMARK(plainPassFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(storeSpeechStats)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainPassOverStrings)->Unit(benchmark::kMicrosecond);
BENCHMARK(storeSetItemLiveStatsCheck)->Unit(benchmark::kNanosecond);
BENCHMARK(storeSetItem)->Unit(benchmark::kNanosecond);
BENCHMARK(storeRemoveMiddle)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(vectorEraseMiddle)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(storeWriteSpeechFile)->Unit(benchmark::kMillisecond);
BENCHMARK(plainWriteFsyncRename)->Unit(benchmark::kMillisecond);
BENCHMARK(storeReadSpeechFile)->Unit(benchmark::kMillisecond);
BENCHMARK(plainReadDecode)->Unit(benchmark::kMillisecond);

BENCHMARK(storeReplaceAll)->Unit(benchmark::kMillisecond);
BENCHMARK(plainReplaceTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(storeSpellingPass)->Unit(benchmark::kMillisecond);
BENCHMARK(hunspellSameWords)->Unit(benchmark::kMillisecond);

BENCHMARK(journalSnapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK(journalSnapshotFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(journalWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(journalReadLog)->Unit(benchmark::kMillisecond);
BENCHMARK(journalReadSnapshot)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "open-memory") == 0)
        return openMemory(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "check-memory") == 0)
        return checkMemory(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "journal-bytes") == 0)
        return journalBytes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
