#include "records/speechcheck.h"

#include "records/nodekeys.h"
#include "records/speechfile.h"
#include "records/speechreader.h"
#include "records/spelling.h"

namespace records {

namespace {

QString quoted(QStringView text)
{
    return u'"' + text.toString() + u'"';
}

} // namespace

QStringList TextProblems(QStringView text, const BoxLimits &limits, const SpellChecker *spelling)
{
    QStringList problems;
    if (text == EmptyNodeText) {
        problems << u"the text is still \"EMPTY\""_qs;
        return problems;
    }
    if (text.isEmpty()) {
        problems << u"the text is empty"_qs;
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
    if (text.contains(u'\n') || text.contains(u'\r'))
        problems << u"a typed line break where the line-break marker %1 was meant?"_qs.arg(quoted(LineBreakMarker));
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
    if (spelling) {
        QStringList words;
        for (const Misspelling &misspelt : spelling->misspellings(text)) {
            const QString word = quoted(misspelt.word);
            if (!words.contains(word))
                words << word;
        }
        if (!words.isEmpty())
            problems << (words.size() == 1 ? u"a misspelt word? %1"_qs : u"misspelt words? %1"_qs)
                                .arg(words.join(u", "_qs));
    }
    return problems;
}

namespace {

// Turns what the tolerant reading finds into problems, one record at a time.
class FileChecker final : public ReadVisitor
{
public:
    FileChecker(const QString &file, const BoxLimits &limits, const ProblemFound &found,
                const SpellChecker *spelling)
        : m_file(file), m_limits(limits), m_found(found), m_spelling(spelling)
    {
    }

    void record(const ReadRecord &record) override
    {
        ++m_check.records;
        if (!record.closed)
            add(record.line, record.key, u"the record does not end with \"}\""_qs);
        if (record.openerLine)
            add(record.line, record.key,
                u"line %1 of the text reads as a record of its own: a \"}\" may be missing"_qs.arg(record.openerLine));
        if (record.repeatOf)
            add(record.line, record.key, u"the key appears more than once (first on line %1)"_qs.arg(record.repeatOf));
        for (const QString &problem : TextProblems(record.text, m_limits, m_spelling))
            add(record.line, record.key, problem);
    }

    void noRecord(int line) override { add(line, {}, u"the line reads as no record"_qs); }

    void tooManyRecords(int line, const QString &key) override
    {
        add(line, key, u"the file holds more than %1 records"_qs.arg(SpeechDictionary::MaxRecords));
    }

    FileCheck result(const ReadResult &read)
    {
        if (!read.ok()) {
            m_check.readable = false;
            m_check.reason = read.problem;
        }
        return m_check;
    }

private:
    void add(int line, const QString &key, const QString &problem)
    {
        ++m_check.problems;
        m_found({m_file, line, key, problem});
    }

    const QString &m_file;
    const BoxLimits &m_limits;
    const ProblemFound &m_found;
    const SpellChecker *m_spelling;
    FileCheck m_check;
};

} // namespace

FileCheck CheckSpeechBytes(const QByteArray &bytes, const QString &file, const BoxLimits &limits,
                           const ProblemFound &found, const SpellChecker *spelling)
{
    FileChecker checker(file, limits, found, spelling);
    return checker.result(ParseSpeechFile(bytes, checker));
}

FileCheck CheckSpeechFile(const QString &path, const BoxLimits &limits, const ProblemFound &found,
                          const SpellChecker *spelling)
{
    FileChecker checker(path, limits, found, spelling);
    return checker.result(ReadSpeechFile(path, checker));
}

namespace {

// The lines a record takes in a saved file: the writer ends each record with
// CR LF, and a reader counts lines at line feeds.
int savedLines(const QString &key, const QString &text)
{
    return int(key.count(u'\n') + text.count(u'\n')) + 1;
}

} // namespace

std::vector<CheckProblem> CheckStore(const SpeechDictionary &store, const BoxLimits &limits,
                                     const SpellChecker *spelling)
{
    std::vector<CheckProblem> problems;
    int line = 1;
    for (int position = 0; position < store.Count(); ++position) {
        const QString &key = store.keyAt(position);
        const QString &text = store.itemAt(position);
        for (const QString &problem : TextProblems(text, limits, spelling))
            problems.push_back({QString(), line, key, problem});
        line += savedLines(key, text);
    }
    return problems;
}

void LiveStoreCheck::reset(const SpeechDictionary &store, const BoxLimits &limits,
                           const SpellChecker *spelling)
{
    m_limits = limits;
    m_spelling = spelling;
    m_problems.clear();
    m_problemCounts.clear();
    m_lines.clear();
    inserted(store, 0, store.Count() - 1);
}

void LiveStoreCheck::textChanged(const SpeechDictionary &store, int row)
{
    const QString &text = store.itemAt(row);
    QStringList &problems = m_problems[row];
    problems = TextProblems(text, m_limits, m_spelling);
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
        problems = TextProblems(text, m_limits, m_spelling);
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

} // namespace records
