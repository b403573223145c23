#include "records/speechcheck.h"

#include "records/nodekeys.h"
#include "records/speechfile.h"
#include "records/windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

namespace records {

namespace {

constexpr QStringView Opener = u" = { ";

struct Line
{
    QStringView text;   // without its line end
    QStringView ending; // "\r\n", "\n" or nothing at the end of the file
};

std::vector<Line> splitLines(QStringView whole)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < whole.size()) {
        const qsizetype feed = whole.indexOf(u'\n', start);
        if (feed < 0) {
            lines.push_back({whole.mid(start), {}});
            break;
        }
        const bool crlf = feed > start && whole[feed - 1] == u'\r';
        const qsizetype end = crlf ? feed - 1 : feed;
        lines.push_back({whole.mid(start, end - start), whole.mid(end, feed + 1 - end)});
        start = feed + 1;
    }
    return lines;
}

bool beginsRecord(QStringView line)
{
    return line.contains(Opener);
}

struct Record
{
    int line = 0;
    QString key;
    QString text;
    bool closed = true;
    int strayOpenerLine = 0; // a later line of the text that looks like a record of its own
};

// The records of a file, read by the same rule as the editor's Open: a record
// ends at a "}" that ends a line when the next line that is not empty begins a
// record, or when only empty lines follow. A record that never closes is
// cut at its first line, and reading goes on with the next line.
std::vector<Record> readRecords(const std::vector<Line> &lines, std::vector<int> &strayLines)
{
    const auto count = qsizetype(lines.size());
    const auto nextFilled = [&](qsizetype from) {
        while (from < count && lines[std::size_t(from)].text.isEmpty())
            ++from;
        return from;
    };

    std::vector<Record> records;
    qsizetype at = nextFilled(0);
    while (at < count) {
        const Line &first = lines[std::size_t(at)];
        if (!beginsRecord(first.text)) {
            strayLines.push_back(int(at + 1));
            at = nextFilled(at + 1);
            continue;
        }
        const qsizetype opener = first.text.indexOf(Opener);
        Record record;
        record.line = int(at + 1);
        record.key = first.text.first(opener).toString();
        record.text = first.text.sliced(opener + Opener.size()).toString();
        qsizetype last = at;
        for (;;) {
            const Line &current = lines[std::size_t(last)];
            const bool closes = current.text.endsWith(u'}');
            const qsizetype following = closes ? nextFilled(last + 1) : last + 1;
            if (closes && (following == count || beginsRecord(lines[std::size_t(following)].text))) {
                record.text.chop(1);
                at = following;
                break;
            }
            if (last + 1 == count) {
                // No closing brace to the end: keep what the first line holds.
                record.closed = false;
                record.text = first.text.sliced(opener + Opener.size()).toString();
                record.strayOpenerLine = 0;
                at = nextFilled(at + 1);
                break;
            }
            record.text += current.ending;
            ++last;
            const QStringView next = lines[std::size_t(last)].text;
            if (!record.strayOpenerLine && beginsRecord(next))
                record.strayOpenerLine = int(last + 1);
            record.text += next;
        }
        records.push_back(std::move(record));
    }
    return records;
}

QString quoted(QStringView text)
{
    return u'"' + text.toString() + u'"';
}

} // namespace

QStringList TextProblems(QStringView text, const BoxLimits &limits)
{
    QStringList problems;
    if (text == EmptyNodeText) {
        problems << u"the text is still \"EMPTY\""_qs;
        return problems;
    }
    for (qsizetype i = text.indexOf(u'\\'); i >= 0; i = text.indexOf(u'\\', i + 2)) {
        if (i + 1 >= text.size() || text[i + 1] != u'n') {
            problems << u"a backslash is not followed by \"n\""_qs;
            break;
        }
    }
    if (text.contains(u"/n"))
        problems << u"\"/n\" where the line-break marker %1 was meant?"_qs.arg(quoted(LineBreakMarker));
    if (text.startsWith(u' '))
        problems << u"the text begins with a space"_qs;
    if (text.endsWith(u' '))
        problems << u"the text ends with a space"_qs;
    if (text.contains(u"  "))
        problems << u"the text holds two spaces in a row"_qs;
    if (limits.any()) {
        const TextMeasure measure = MeasureText(text);
        const LimitVerdict verdict = JudgeLimits(measure, limits);
        if (verdict.lineTooLong)
            problems << u"a line of %1 characters is longer than the box's %2"_qs
                            .arg(measure.longestLine)
                            .arg(limits.charactersPerLine);
        if (verdict.tooManyLines)
            problems << u"%1 lines are more than the box's %2"_qs.arg(measure.lines).arg(limits.linesPerBox);
    }
    return problems;
}

FileCheck CheckSpeechBytes(const QByteArray &bytes, const QString &file, const BoxLimits &limits)
{
    QString whole(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        whole[i] = QChar(FromWindows1252(uchar(bytes[i])));
    const std::vector<Line> lines = splitLines(whole);
    std::vector<int> strayLines;
    const std::vector<Record> records = readRecords(lines, strayLines);

    FileCheck check;
    check.records = int(records.size());
    // Problems in file order: merge the stray lines in by line number.
    auto stray = strayLines.cbegin();
    const auto addStrayBefore = [&](int line) {
        for (; stray != strayLines.cend() && *stray < line; ++stray)
            check.problems.push_back({file, *stray, {}, u"the line reads as no record"_qs});
    };
    QHash<QString, int> firstLine;
    for (const Record &record : records) {
        addStrayBefore(record.line);
        const auto add = [&](const QString &problem) {
            check.problems.push_back({file, record.line, record.key, problem});
        };
        if (!record.closed)
            add(u"the record does not end with \"}\""_qs);
        if (record.strayOpenerLine)
            add(u"line %1 of the text reads as a record of its own: a \"}\" may be missing"_qs
                    .arg(record.strayOpenerLine));
        const auto seen = firstLine.constFind(record.key);
        if (seen != firstLine.cend())
            add(u"the key appears more than once (first on line %1)"_qs.arg(*seen));
        else
            firstLine.insert(record.key, record.line);
        for (const QString &problem : TextProblems(record.text, limits))
            add(problem);
    }
    addStrayBefore(std::numeric_limits<int>::max());
    if (check.records > SpeechDictionary::MaxRecords) {
        check.problems.push_back({file, records[std::size_t(SpeechDictionary::MaxRecords)].line,
                                  records[std::size_t(SpeechDictionary::MaxRecords)].key,
                                  u"the file holds more than %1 records"_qs.arg(SpeechDictionary::MaxRecords)});
    }
    return check;
}

FileCheck CheckSpeechFile(const QString &path, const BoxLimits &limits)
{
    FileCheck unreadable;
    unreadable.readable = false;
    // Looked at before opening: a pipe would wait for a writer, a device may never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        unreadable.reason = info.isDir() ? u"it is a folder, not a file"_qs
                                         : u"it is a device, a pipe or a socket, not a file"_qs;
        return unreadable;
    }
    const QString tooLarge = u"it is larger than %1 MiB, more than a speech file holds"_qs.arg(
            MaxSpeechFileBytes / (1024 * 1024));
    if (info.size() > MaxSpeechFileBytes) {
        unreadable.reason = tooLarge;
        return unreadable;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable.reason = file.errorString();
        return unreadable;
    }
    // The file may have grown since it was looked at.
    const QByteArray bytes = file.read(MaxSpeechFileBytes + 1);
    if (bytes.size() > MaxSpeechFileBytes) {
        unreadable.reason = tooLarge;
        return unreadable;
    }
    return CheckSpeechBytes(bytes, path, limits);
}

namespace {

// The lines a record takes in a saved file: the writer ends each record with
// CR LF, and a reader counts lines at line feeds.
int savedLines(const QString &key, const QString &text)
{
    return int(key.count(u'\n') + text.count(u'\n')) + 1;
}

} // namespace

std::vector<CheckProblem> CheckStore(const SpeechDictionary &store, const BoxLimits &limits)
{
    std::vector<CheckProblem> problems;
    int line = 1;
    for (int position = 0; position < store.Count(); ++position) {
        const QString &key = store.keyAt(position);
        const QString &text = store.itemAt(position);
        for (const QString &problem : TextProblems(text, limits))
            problems.push_back({QString(), line, key, problem});
        line += savedLines(key, text);
    }
    return problems;
}

void LiveStoreCheck::reset(const SpeechDictionary &store, const BoxLimits &limits)
{
    m_limits = limits;
    m_problems.clear();
    m_problemCounts.clear();
    m_lines.clear();
    inserted(store, 0, store.Count() - 1);
}

void LiveStoreCheck::textChanged(const SpeechDictionary &store, int row)
{
    const QString &text = store.itemAt(row);
    QStringList &problems = m_problems[row];
    problems = TextProblems(text, m_limits);
    int &problemCount = m_problemCounts[std::size_t(row)];
    if (problems.size() != problemCount)
        m_problemSums.add(row, int(problems.size()) - problemCount);
    problemCount = int(problems.size());
    int &lines = m_lines[std::size_t(row)];
    const int now = savedLines(store.keyAt(row), text);
    if (now != lines)
        m_lineSums.add(row, now - lines);
    lines = now;
}

void LiveStoreCheck::inserted(const SpeechDictionary &store, int first, int last)
{
    if (last < first) {
        sum(0);
        return;
    }
    const auto count = std::size_t(last - first + 1);
    m_problems.insert(first, qsizetype(count), QStringList());
    m_problemCounts.insert(m_problemCounts.begin() + first, count, 0);
    m_lines.insert(m_lines.begin() + first, count, 0);
    for (int row = first; row <= last; ++row) {
        const QString &text = store.itemAt(row);
        QStringList &problems = m_problems[row];
        problems = TextProblems(text, m_limits);
        m_problemCounts[std::size_t(row)] = int(problems.size());
        m_lines[std::size_t(row)] = savedLines(store.keyAt(row), text);
    }
    sum(first);
}

void LiveStoreCheck::removed(int first, int last)
{
    if (last < first)
        return;
    m_problems.remove(first, last - first + 1);
    m_problemCounts.erase(m_problemCounts.begin() + first, m_problemCounts.begin() + last + 1);
    m_lines.erase(m_lines.begin() + first, m_lines.begin() + last + 1);
    sum(first);
}

// Rows that come or go at `first` move every later row: the sums from there
// on are laid out again.
void LiveStoreCheck::sum(int from)
{
    m_problemSums.assign(m_problemCounts, from);
    m_lineSums.assign(m_lines, from);
}

CheckProblem LiveStoreCheck::problem(const SpeechDictionary &store, int index) const
{
    const int row = rowOfProblem(index);
    return {QString(), lineOf(row), store.keyAt(row),
            m_problems[row][index - firstProblemOf(row)]};
}

std::vector<CheckProblem> LiveStoreCheck::problems(const SpeechDictionary &store) const
{
    std::vector<CheckProblem> all;
    all.reserve(std::size_t(problemCount()));
    int line = 1;
    for (int row = 0; row < records(); ++row) {
        for (const QString &problem : m_problems[row])
            all.push_back({QString(), line, store.keyAt(row), problem});
        line += m_lines[std::size_t(row)];
    }
    return all;
}

int RunSpeechCheck(const QStringList &paths, const BoxLimits &limits, QTextStream &out)
{
    int problems = 0;
    int unreadable = 0;
    int withProblems = 0;
    for (const QString &path : paths) {
        const FileCheck check = CheckSpeechFile(path, limits);
        if (!check.readable) {
            out << path << ": cannot be read: " << check.reason << '\n';
            ++unreadable;
            continue;
        }
        for (const CheckProblem &problem : check.problems)
            out << problem.file << ':' << problem.line << ": " << problem.key << ": " << problem.problem << '\n';
        problems += int(check.problems.size());
        withProblems += !check.problems.empty();
    }
    const auto files = [](int n) { return n == 1 ? u"1 file"_qs : u"%1 files"_qs.arg(n); };
    const int checked = int(paths.size()) - unreadable;
    if (problems == 0)
        out << "No problems in " << files(checked);
    else
        out << problems << (problems == 1 ? " problem in " : " problems in ") << files(withProblems)
            << " of " << checked << " checked";
    if (unreadable > 0)
        out << "; " << files(unreadable) << " could not be read";
    out << ".\n";
    out.flush();
    if (unreadable > 0)
        return CheckUnreadable;
    return problems > 0 ? CheckFoundProblems : CheckClean;
}

} // namespace records
