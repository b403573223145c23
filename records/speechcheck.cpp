/*
 * Finds problems in speech texts and files without changing either. TextProblems judges one text.
 * FileChecker receives each record the tolerant reader finds, reports that record's structural
 * faults and then its text's problems through the callback, and counts records and problems.
 * CheckStore runs TextProblems over an open store and works out the line on which each record
 * would start in a saved file.
 */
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
    // The placeholder text and the empty text return at once with that single problem, so no
    // further problem is ever listed for them.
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
    // The text is measured only when some box limit is set. JudgeLimits decides which limits that
    // measure breaks.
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
        // A word misspelt several times is listed once, in the order it was first found.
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
    // Only references to the file name, the limits and the callback are held, so the checker must
    // not outlive the arguments it was built with.
    FileChecker(const QString &file, const BoxLimits &limits, const ProblemFound &found,
                const SpellChecker *spelling)
        : m_file(file), m_limits(limits), m_found(found), m_spelling(spelling)
    {
    }

    void record(const ReadRecord &record) override
    {
        // Every record the reader hands over is counted, faulty or not.
        ++m_check.records;
        if (!record.closed)
            add(record.line, record.key, u"the record does not end with \"}\""_qs);
        if (record.openerLine)
            add(record.line, record.key,
                u"line %1 of the text reads as a record of its own: a \"}\" may be missing"_qs.arg(record.openerLine));
        // repeatOf is nonzero only for a repeated key, and it holds the line of the key's first
        // appearance.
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

    // Called after parsing. A failed read marks the check unreadable with the reader's reason,
    // while the records and problems counted before the failure stay.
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
    // The checker receives its visits during the parse, and only then turns the read's outcome
    // into the result.
    return checker.result(ParseSpeechFile(bytes, checker));
}

FileCheck CheckSpeechFile(const QString &path, const BoxLimits &limits, const ProblemFound &found,
                          const SpellChecker *spelling)
{
    FileChecker checker(path, limits, found, spelling);
    return checker.result(ReadSpeechFile(path, checker));
}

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
        // The writer ends each record with CR LF; a reader counts lines at line feeds.
        line += int(key.count(u'\n') + text.count(u'\n')) + 1;
    }
    return problems;
}

} // namespace records
