#include "records/speechreader.h"

#include "records/speechdictionary.h"
#include "records/windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>

namespace records {

namespace {

constexpr QByteArrayView Opener = " = { ";
constexpr QStringView DecodedOpener = u" = { ";
// On the stack: a buffer on the heap this large costs more to get than a
// small file takes to read.
constexpr qsizetype PieceBytes = 64 * 1024;

// Windows-1252 is Latin-1 but at 0x80-0x9F: widen every byte (the compiler
// does it many at a time, noting on the way whether any byte is above ASCII),
// then mend those few, looked for only where such bytes are.
void decodeInto(char16_t *out, QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    const uchar *in = reinterpret_cast<const uchar *>(bytes.data());
    uchar seen = 0;
    for (qsizetype i = 0; i < size; ++i) {
        out[i] = in[i];
        seen |= in[i];
    }
    if (seen < 0x80)
        return;
    for (qsizetype i = 0; i < size; ++i) {
        if (char16_t(out[i] - 0x80) < 0x20)
            out[i] = FromWindows1252(uchar(out[i]));
    }
}

// Where the opener first stands: the standard library's search skips to each
// space with memchr, which is quicker on short lines than Qt's general search.
qsizetype openerIn(QByteArrayView bytes, qsizetype from = 0)
{
    const std::string_view view(bytes.data(), std::size_t(bytes.size()));
    const std::size_t at = view.find(std::string_view(Opener.data(), std::size_t(Opener.size())),
                                     std::size_t(from));
    return at == std::string_view::npos ? -1 : qsizetype(at);
}

void appendDecoded(QString &to, QByteArrayView bytes)
{
    const qsizetype at = to.size();
    to.resize(at + bytes.size());
    decodeInto(reinterpret_cast<char16_t *>(to.data()) + at, bytes);
}

// The reader's own hash of a key's bytes, eight at a time, seeded per run so
// that a file cannot be made of keys that all share one.
quint64 hashOfBytes(QByteArrayView key)
{
    static const quint64 seed = quint64(size_t(QHashSeed::globalSeed()));
    constexpr quint64 Multiplier = 0x9E3779B97F4A7C15ull;
    quint64 hash = seed ^ (quint64(key.size()) * Multiplier);
    const char *at = key.data();
    qsizetype left = key.size();
    for (; left >= 8; left -= 8, at += 8) {
        quint64 chunk;
        std::memcpy(&chunk, at, 8);
        hash = (hash ^ chunk) * Multiplier;
        hash ^= hash >> 29;
    }
    quint64 tail = 0;
    if (left > 0)
        std::memcpy(&tail, at, std::size_t(left));
    hash = (hash ^ tail) * Multiplier;
    hash ^= hash >> 32;
    hash *= Multiplier;
    return hash ^ (hash >> 29);
}

// A record's entry in the check for keys read twice: the key's hash in the
// high bits, the record's position in the low ones, so that sorting the
// entries brings equal keys together in file order.
constexpr int PositionBits = 15;
constexpr quint64 PositionMask = (quint64(1) << PositionBits) - 1;
static_assert(SpeechDictionary::MaxRecords <= PositionMask,
              "a record's position, the one past the last included, fits its bits");

// Exactly as large as it needs to be: most texts are read in one piece and
// never grow.
QString decoded(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    decodeInto(reinterpret_cast<char16_t *>(text.data()), bytes);
    return text;
}

// Walks the file's bytes piece by piece, line by line, with no table of
// lines: the only things held are the records read so far, the record being
// read and, while it is not yet known whether a "}" at a line end closes its
// record, the line ends that follow it as counts. Strict without a visitor:
// the first fault refuses the file. Tolerant with one: records go to the
// visitor as they close instead of being held, and faults are reported there.
class Parser final
{
public:
    // `expectedBytes`, the file's size, makes room for the records at once.
    Parser(qint64 expectedBytes, ReadVisitor *visitor);
    bool feed(QByteArrayView piece);
    // False, the file refused, when a key read so far appears twice.
    bool checkKeys();
    ReadResult finish();

private:
    enum class State { ExpectRecord, InText, AfterClose };

    qsizetype skipEmptyLines(QByteArrayView piece, qsizetype at);
    void addEmptyLine(bool crlf);
    bool content(QByteArrayView piece);
    bool lineEnd();
    void textLineEnd();
    bool beginRecord(QByteArrayView key, QByteArrayView rest);
    void closeRecord();
    void continueText();
    void noteOpener();
    void noRecord(int line);
    void deliver(ReadRecord &record);
    void readAnew();
    bool refuse(int line, const QString &problem);
    const QString &keyAt(std::size_t position) const;
    bool refuseAfterKeys(int line, const QString &problem);

    State m_state = State::ExpectRecord;
    QByteArray m_line; // outside a text: the line so far, until it shows " = { "
    QString m_key;
    QString m_text;
    qsizetype m_closeAt = 0; // AfterClose: where the "}" that may close m_text stands
    // AfterClose: the line ends after that "}": CR LF or LF, and how many in a row.
    std::vector<std::pair<bool, qsizetype>> m_run;
    // Keys are checked for repeats once, when reading ends, rather than
    // record by record: two passes over them cost less than 32767 lookups in an index.
    std::vector<quint64> m_keyEntries; // per record begun, see PositionBits
    std::vector<int> m_keyLines;       // per record begun, the line it begins on
    int m_lineNumber = 1;
    bool m_midLine = false;
    qint64 m_total = 0;
    ReadResult m_result;

    int m_recordLine = 0;        // where the record being read begins
    qsizetype m_firstLineSize = -1; // its first line's length in m_text, once that line has ended
    qsizetype m_lineStart = 0;   // where the text's current line begins in m_text

    // Tolerant only.
    ReadVisitor *m_visitor = nullptr;
    int m_openerLine = 0; // the first later line of m_text that holds an opener
    int m_begun = 0;      // records begun
    bool m_sawNoRecord = false;
    bool m_stopped = false; // past the records the store holds
    QHash<QString, int> m_firstLines; // key to the line of its first record
};

Parser::Parser(qint64 expectedBytes, ReadVisitor *visitor)
    : m_visitor(visitor)
{
    if (m_visitor)
        return;
    // A record line takes at least the opener, the closer and a line end.
    const qint64 records = std::min<qint64>(SpeechDictionary::MaxRecords, expectedBytes / 8);
    m_keyEntries.reserve(std::size_t(records));
    m_keyLines.reserve(std::size_t(records));
    m_result.records.reserve(std::size_t(std::min<qint64>(records, expectedBytes / 64 + 16)));
}

bool Parser::feed(QByteArrayView piece)
{
    if (!m_result.ok() || m_stopped)
        return false;
    if (m_total == 0) {
        if (piece.startsWith("\xEF\xBB\xBF"))
            return refuse(1, u"it is written in UTF-8, not Windows-1252"_qs);
        if (piece.startsWith("\xFF\xFE") || piece.startsWith("\xFE\xFF"))
            return refuse(1, u"it is written in UTF-16, not Windows-1252"_qs);
    }
    m_total += piece.size();
    const char *data = piece.data();
    qsizetype at = 0;
    while (at < piece.size()) {
        at = skipEmptyLines(piece, at);
        if (at == piece.size())
            break;
        const void *feedAt = std::memchr(data + at, '\n', std::size_t(piece.size() - at));
        const qsizetype end = feedAt ? static_cast<const char *>(feedAt) - data : piece.size();
        if (end > at && !content(piece.sliced(at, end - at)))
            return false;
        if (!feedAt)
            break;
        if (!lineEnd())
            return false;
        at = end + 1;
    }
    return true;
}

// Outside a text, a run of empty lines that starts a piece's line is counted
// without going through the line machinery: files of a great many of them
// read as quickly as other files. Returns where the run ends.
qsizetype Parser::skipEmptyLines(QByteArrayView piece, qsizetype at)
{
    if (m_state == State::InText || !m_line.isEmpty())
        return at;
    const char *data = piece.data();
    const qsizetype size = piece.size();
    for (;;) {
        bool crlf = false;
        if (at < size && data[at] == '\n') {
            ++at;
        } else if (at + 1 < size && data[at] == '\r' && data[at + 1] == '\n') {
            crlf = true;
            at += 2;
        } else {
            return at;
        }
        if (m_state == State::AfterClose)
            addEmptyLine(crlf);
        ++m_lineNumber;
        m_midLine = false;
    }
}

void Parser::addEmptyLine(bool crlf)
{
    if (m_run.back().first == crlf)
        ++m_run.back().second;
    else
        m_run.emplace_back(crlf, 1);
}

bool Parser::content(QByteArrayView piece)
{
    m_midLine = true;
    if (m_state == State::InText) {
        appendDecoded(m_text, piece);
        return true;
    }
    if (m_line.isEmpty()) {
        const qsizetype opener = openerIn(piece);
        if (opener >= 0)
            return beginRecord(piece.first(opener), piece.sliced(opener + Opener.size()));
        // Kept at its size between lines, so a run of empty lines allocates nothing.
        m_line.resize(0);
        m_line.append(piece);
        return true;
    }
    // The opener may straddle two pieces.
    const qsizetype from = qMax(qsizetype(0), m_line.size() - (Opener.size() - 1));
    m_line.append(piece);
    const qsizetype opener = openerIn(m_line, from);
    if (opener < 0)
        return true;
    const QByteArray line = std::exchange(m_line, {});
    return beginRecord(QByteArrayView(line).first(opener), QByteArrayView(line).sliced(opener + Opener.size()));
}

bool Parser::lineEnd()
{
    const bool empty = m_line.isEmpty() || m_line == "\r";
    switch (m_state) {
    case State::ExpectRecord:
        if (!empty) {
            if (!m_visitor)
                return refuseAfterKeys(m_lineNumber, u"it begins no record"_qs);
            noRecord(m_lineNumber);
        }
        m_line.resize(0);
        break;
    case State::AfterClose:
        if (empty) {
            addEmptyLine(!m_line.isEmpty());
            m_line.resize(0);
            break;
        }
        continueText();
        textLineEnd();
        break;
    case State::InText:
        textLineEnd();
        break;
    }
    ++m_lineNumber;
    m_midLine = false;
    return true;
}

// A line of the text ends: a "}" before the line end may close the record.
void Parser::textLineEnd()
{
    const bool crlf = m_text.endsWith(u'\r');
    if (crlf)
        m_text.chop(1);
    if (m_firstLineSize < 0)
        m_firstLineSize = m_text.size();
    else
        noteOpener();
    if (m_text.endsWith(u'}')) {
        m_closeAt = m_text.size() - 1;
        m_run.assign(1, {crlf, 1});
        m_state = State::AfterClose;
        return;
    }
    m_text += crlf ? u"\r\n"_qs : u"\n"_qs;
    m_lineStart = m_text.size();
}

// A later line of a text that holds an opener, where a "}" may be missing.
void Parser::noteOpener()
{
    if (m_visitor && m_openerLine == 0 && QStringView(m_text).sliced(m_lineStart).contains(DecodedOpener))
        m_openerLine = m_lineNumber;
}

void Parser::noRecord(int line)
{
    m_visitor->noRecord(line);
    m_sawNoRecord = true;
}

// The line after a closing "}" does not begin a record: the "}", the line
// ends after it and that line belong to the text.
void Parser::continueText()
{
    qsizetype length = 0;
    for (const auto &[crlf, count] : m_run)
        length += count * (crlf ? 2 : 1);
    m_text.reserve(m_text.size() + length + m_line.size());
    for (const auto &[crlf, count] : m_run) {
        for (qsizetype i = 0; i < count; ++i)
            m_text += crlf ? u"\r\n"_qs : u"\n"_qs;
    }
    m_run.clear();
    m_lineStart = m_text.size();
    appendDecoded(m_text, m_line);
    // A long line's room goes back; a short one's stays for the next line.
    if (m_line.capacity() > PieceBytes)
        m_line.clear();
    else
        m_line.resize(0);
    m_state = State::InText;
}

bool Parser::beginRecord(QByteArrayView key, QByteArrayView rest)
{
    if (m_state == State::AfterClose)
        closeRecord();
    m_key = decoded(key);
    if (m_visitor) {
        if (m_begun == SpeechDictionary::MaxRecords) {
            m_visitor->tooManyRecords(m_lineNumber, m_key);
            m_stopped = true;
            return false;
        }
        ++m_begun;
    } else {
        m_keyEntries.push_back((hashOfBytes(key) & ~PositionMask) | quint64(m_result.records.size()));
        m_keyLines.push_back(m_lineNumber);
        if (m_result.records.size() == std::size_t(SpeechDictionary::MaxRecords))
            return refuseAfterKeys(m_lineNumber, u"it holds more than %1 records"_qs.arg(SpeechDictionary::MaxRecords));
    }
    m_recordLine = m_lineNumber;
    m_firstLineSize = -1;
    m_lineStart = 0;
    m_openerLine = 0;
    m_text = decoded(rest);
    m_state = State::InText;
    return true;
}

void Parser::closeRecord()
{
    m_text.truncate(m_closeAt);
    if (m_visitor) {
        ReadRecord record{m_recordLine, std::move(m_key), m_text, true, m_openerLine, 0};
        deliver(record);
    } else {
        m_result.records.emplace_back(std::move(m_key), std::move(m_text));
    }
    m_key = QString();
    m_text = QString();
    m_run.clear();
    m_state = State::ExpectRecord;
}

void Parser::deliver(ReadRecord &record)
{
    const auto first = m_firstLines.constFind(record.key);
    if (first != m_firstLines.cend())
        record.repeatOf = *first;
    else
        m_firstLines.insert(record.key, record.line);
    m_visitor->record(record);
}

// No "}" ends the record before the file does: it keeps its first line, and
// the lines after that line are read anew. None of them closes a record
// either (what would close one would have closed this one), so each line
// begins a record that does not close, or none.
void Parser::readAnew()
{
    const QString whole = std::exchange(m_text, {});
    const qsizetype firstEnd = m_firstLineSize < 0 ? whole.size() : m_firstLineSize;
    ReadRecord unclosed{m_recordLine, std::move(m_key), QStringView(whole).first(firstEnd), false};
    deliver(unclosed);
    int line = m_recordLine;
    for (qsizetype feed = whole.indexOf(u'\n', firstEnd); feed >= 0;) {
        ++line;
        const qsizetype start = feed + 1;
        feed = whole.indexOf(u'\n', start);
        QStringView text = QStringView(whole).sliced(start, (feed < 0 ? whole.size() : feed) - start);
        if (feed >= 0 && text.endsWith(u'\r'))
            text.chop(1);
        if (text.isEmpty())
            continue;
        const qsizetype opener = text.indexOf(DecodedOpener);
        if (opener < 0) {
            noRecord(line);
            continue;
        }
        const QString key = text.first(opener).toString();
        if (m_begun == SpeechDictionary::MaxRecords) {
            m_visitor->tooManyRecords(line, key);
            m_stopped = true;
            break;
        }
        ++m_begun;
        ReadRecord record{line, key, text.sliced(opener + DecodedOpener.size()), false};
        deliver(record);
    }
    m_key = QString();
    m_state = State::ExpectRecord;
}

// The record at `position`: one read, or the one being read.
const QString &Parser::keyAt(std::size_t position) const
{
    return position < m_result.records.size() ? m_result.records[position].first : m_key;
}

// Refuses the file at the first record whose key an earlier record has. The
// entries are spread over buckets by the top bits of their hash, in file order
// within each bucket (a counting sort: two passes, where a full sort costs
// many); a seeded hash leaves about one entry per bucket, and a bucket of many
// equal keys ends at its second entry.
bool Parser::checkKeys()
{
    if (!m_result.ok())
        return false;
    if (m_visitor)
        return true;
    const std::size_t count = m_keyEntries.size();
    constexpr int BucketBits = PositionBits;
    std::vector<quint32> starts((std::size_t(1) << BucketBits) + 1);
    const auto bucketOf = [](quint64 entry) { return std::size_t(entry >> (64 - BucketBits)); };
    for (const quint64 entry : m_keyEntries)
        ++starts[bucketOf(entry) + 1];
    for (std::size_t i = 1; i < starts.size(); ++i)
        starts[i] += starts[i - 1];
    std::vector<quint64> sorted(count);
    {
        std::vector<quint32> next(starts.begin(), starts.end() - 1);
        for (const quint64 entry : m_keyEntries)
            sorted[next[bucketOf(entry)]++] = entry;
    }
    std::size_t first = std::numeric_limits<std::size_t>::max();
    for (std::size_t bucket = 0; bucket + 1 < starts.size(); ++bucket) {
        const std::size_t begin = starts[bucket];
        const std::size_t end = starts[bucket + 1];
        for (std::size_t i = begin + 1; i < end; ++i) {
            const quint64 hash = sorted[i] & ~PositionMask;
            const std::size_t position = std::size_t(sorted[i] & PositionMask);
            const bool repeat = std::any_of(sorted.begin() + qsizetype(begin), sorted.begin() + qsizetype(i),
                                            [&](quint64 earlier) {
                                                return (earlier & ~PositionMask) == hash
                                                       && keyAt(std::size_t(earlier & PositionMask)) == keyAt(position);
                                            });
            if (repeat) {
                first = std::min(first, position);
                break;
            }
        }
    }
    if (first == std::numeric_limits<std::size_t>::max())
        return true;
    return refuse(m_keyLines[first], u"the key %1 appears twice"_qs.arg(keyAt(first)));
}

// A key read twice lies before any later fault, so it is the one reported.
bool Parser::refuseAfterKeys(int line, const QString &problem)
{
    if (!checkKeys())
        return false;
    return refuse(line, problem);
}

bool Parser::refuse(int line, const QString &problem)
{
    m_result = ReadResult();
    m_result.status = ReadResult::Status::NotASpeechFile;
    m_result.line = line;
    m_result.problem = problem;
    return false;
}

ReadResult Parser::finish()
{
    if (!m_result.ok() || m_stopped)
        return std::move(m_result);
    const auto unclosed = [this](int line) {
        refuseAfterKeys(line, u"the record %1 does not end with \"}\""_qs.arg(m_key));
        return std::move(m_result);
    };
    switch (m_state) {
    case State::ExpectRecord:
        if (!m_line.isEmpty()) {
            if (m_visitor) {
                noRecord(m_lineNumber);
                break;
            }
            refuseAfterKeys(m_lineNumber, u"it begins no record"_qs);
            return std::move(m_result);
        }
        break;
    case State::AfterClose:
        if (m_line.isEmpty()) {
            closeRecord();
            break;
        }
        continueText();
        [[fallthrough]];
    case State::InText:
        if (m_midLine && m_firstLineSize >= 0)
            noteOpener();
        if (!m_midLine || !m_text.endsWith(u'}')) {
            if (m_visitor) {
                readAnew();
                break;
            }
            return unclosed(m_midLine ? m_lineNumber : m_lineNumber - 1);
        }
        m_closeAt = m_text.size() - 1;
        closeRecord();
        break;
    }
    // The writer never writes one: an empty store is an empty file.
    const bool noRecords = m_visitor ? m_begun == 0 && !m_sawNoRecord : m_result.records.empty();
    if (noRecords && m_total > 0) {
        refuse(1, u"it holds only empty lines"_qs);
        return std::move(m_result);
    }
    checkKeys();
    return std::move(m_result);
}

ReadResult refused(ReadResult::Status status, const QString &problem)
{
    ReadResult result;
    result.status = status;
    result.problem = problem;
    return result;
}

ReadResult parse(const QByteArray &bytes, ReadVisitor *visitor)
{
    Parser parser(bytes.size(), visitor);
    parser.feed(bytes);
    return parser.finish();
}

ReadResult read(const QString &path, ReadVisitor *visitor)
{
    // Looked at before opening: opening a pipe would wait for a writer, and a
    // device may never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        return refused(ReadResult::Status::NotAFile,
                       info.isDir() ? u"it is a folder, not a file"_qs
                                    : u"it is a device, a pipe or a socket, not a file"_qs);
    }
    const QString tooLarge = u"it is larger than %1 MiB, more than a speech file holds"_qs.arg(
            MaxSpeechFileBytes / (1024 * 1024));
    if (info.size() > MaxSpeechFileBytes)
        return refused(ReadResult::Status::TooLarge, tooLarge);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return refused(ReadResult::Status::ReadFailed, file.errorString());
    Parser parser(info.size(), visitor);
    std::array<char, PieceBytes> piece;
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(piece.data(), qint64(piece.size()));
        // A key read twice before the fault would have ended reading there.
        if (got < 0) {
            if (!parser.checkKeys())
                return parser.finish();
            return refused(ReadResult::Status::ReadFailed, file.errorString());
        }
        if (got == 0)
            break;
        // The file may have grown since it was looked at.
        total += got;
        if (total > MaxSpeechFileBytes) {
            if (!parser.checkKeys())
                return parser.finish();
            return refused(ReadResult::Status::TooLarge, tooLarge);
        }
        if (!parser.feed(QByteArrayView(piece.data(), got)))
            break;
    }
    return parser.finish();
}

} // namespace

ReadResult ParseSpeechFile(const QByteArray &bytes)
{
    return parse(bytes, nullptr);
}

ReadResult ReadSpeechFile(const QString &path)
{
    return read(path, nullptr);
}

ReadResult ParseSpeechFile(const QByteArray &bytes, ReadVisitor &visitor)
{
    return parse(bytes, &visitor);
}

ReadResult ReadSpeechFile(const QString &path, ReadVisitor &visitor)
{
    return read(path, &visitor);
}

} // namespace records
