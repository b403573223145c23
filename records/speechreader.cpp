#include "speechreader.h"

#include "speechdictionary.h"
#include "windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <array>
#include <cstring>

namespace records {

namespace {

constexpr QByteArrayView Opener = " = { ";
constexpr qsizetype PieceBytes = 256 * 1024;

const std::array<char16_t, 256> &decodeTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int byte = 0; byte < 256; ++byte)
            t[std::size_t(byte)] = FromWindows1252(uchar(byte));
        return t;
    }();
    return table;
}

void appendDecoded(QString &to, QByteArrayView bytes)
{
    const std::array<char16_t, 256> &table = decodeTable();
    const qsizetype at = to.size();
    to.resize(at + bytes.size());
    char16_t *out = reinterpret_cast<char16_t *>(to.data()) + at;
    for (const char byte : bytes)
        *out++ = table[uchar(byte)];
}

QString decoded(QByteArrayView bytes)
{
    QString text;
    appendDecoded(text, bytes);
    return text;
}

// Walks the file's bytes piece by piece, line by line, with no table of
// lines: the only things held are the records read so far, the record being
// read and, while it is not yet known whether a "}" at a line end closes its
// record, the line ends that follow it as counts.
class Parser final
{
public:
    bool feed(QByteArrayView piece);
    ReadResult finish();

private:
    enum class State { ExpectRecord, InText, AfterClose };

    bool content(QByteArrayView piece);
    bool lineEnd();
    void textLineEnd();
    bool beginRecord(QByteArrayView key, QByteArrayView rest);
    void closeRecord();
    void continueText();
    bool refuse(int line, const QString &problem);

    State m_state = State::ExpectRecord;
    QByteArray m_line; // outside a text: the line so far, until it shows " = { "
    QString m_key;
    QString m_text;
    qsizetype m_closeAt = 0; // AfterClose: where the "}" that may close m_text stands
    // AfterClose: the line ends after that "}": CR LF or LF, and how many in a row.
    std::vector<std::pair<bool, qsizetype>> m_run;
    QSet<QString> m_keys;
    int m_lineNumber = 1;
    bool m_midLine = false;
    qint64 m_total = 0;
    ReadResult m_result;
};

bool Parser::feed(QByteArrayView piece)
{
    if (!m_result.ok())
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

bool Parser::content(QByteArrayView piece)
{
    m_midLine = true;
    if (m_state == State::InText) {
        appendDecoded(m_text, piece);
        return true;
    }
    if (m_line.isEmpty()) {
        const qsizetype opener = piece.indexOf(Opener);
        if (opener >= 0)
            return beginRecord(piece.first(opener), piece.sliced(opener + Opener.size()));
        m_line = piece.toByteArray();
        return true;
    }
    // The opener may straddle two pieces.
    const qsizetype from = qMax(qsizetype(0), m_line.size() - (Opener.size() - 1));
    m_line.append(piece);
    const qsizetype opener = QByteArrayView(m_line).indexOf(Opener, from);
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
        if (!empty)
            return refuse(m_lineNumber, u"it begins no record"_qs);
        m_line.clear();
        break;
    case State::AfterClose:
        if (empty) {
            const bool crlf = !m_line.isEmpty();
            m_line.clear();
            if (m_run.back().first == crlf)
                ++m_run.back().second;
            else
                m_run.emplace_back(crlf, 1);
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
    if (m_text.endsWith(u'}')) {
        m_closeAt = m_text.size() - 1;
        m_run.assign(1, {crlf, 1});
        m_state = State::AfterClose;
        return;
    }
    m_text += crlf ? u"\r\n"_qs : u"\n"_qs;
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
    appendDecoded(m_text, m_line);
    m_line.clear();
    m_state = State::InText;
}

bool Parser::beginRecord(QByteArrayView key, QByteArrayView rest)
{
    if (m_state == State::AfterClose)
        closeRecord();
    QString name = decoded(key);
    if (m_keys.contains(name))
        return refuse(m_lineNumber, u"the key %1 appears twice"_qs.arg(name));
    if (m_result.records.size() == std::size_t(SpeechDictionary::MaxRecords))
        return refuse(m_lineNumber, u"it holds more than %1 records"_qs.arg(SpeechDictionary::MaxRecords));
    m_key = std::move(name);
    m_text = decoded(rest);
    m_state = State::InText;
    return true;
}

void Parser::closeRecord()
{
    m_text.truncate(m_closeAt);
    m_keys.insert(m_key);
    m_result.records.emplace_back(std::move(m_key), std::move(m_text));
    m_key = QString();
    m_text = QString();
    m_run.clear();
    m_state = State::ExpectRecord;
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
    if (!m_result.ok())
        return std::move(m_result);
    const auto unclosed = [this](int line) {
        refuse(line, u"the record %1 does not end with \"}\""_qs.arg(m_key));
        return std::move(m_result);
    };
    switch (m_state) {
    case State::ExpectRecord:
        if (!m_line.isEmpty()) {
            refuse(m_lineNumber, u"it begins no record"_qs);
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
        if (!m_midLine || !m_text.endsWith(u'}'))
            return unclosed(m_midLine ? m_lineNumber : m_lineNumber - 1);
        m_closeAt = m_text.size() - 1;
        closeRecord();
        break;
    }
    // The writer never writes one: an empty store is an empty file.
    if (m_result.records.empty() && m_total > 0) {
        refuse(1, u"it holds only empty lines"_qs);
        return std::move(m_result);
    }
    return std::move(m_result);
}

ReadResult refused(ReadResult::Status status, const QString &problem)
{
    ReadResult result;
    result.status = status;
    result.problem = problem;
    return result;
}

} // namespace

ReadResult ParseSpeechFile(const QByteArray &bytes)
{
    Parser parser;
    parser.feed(bytes);
    return parser.finish();
}

ReadResult ReadSpeechFile(const QString &path)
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
    Parser parser;
    QByteArray piece(PieceBytes, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            return refused(ReadResult::Status::ReadFailed, file.errorString());
        if (got == 0)
            break;
        // The file may have grown since it was looked at.
        total += got;
        if (total > MaxSpeechFileBytes)
            return refused(ReadResult::Status::TooLarge, tooLarge);
        if (!parser.feed(QByteArrayView(piece.constData(), got)))
            break;
    }
    return parser.finish();
}

} // namespace records
