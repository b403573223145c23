#include "records/textmeasure.h"

#include <algorithm>

namespace records {

namespace {

// Length of the line break at `i` (a marker, CR LF, LF or CR), or 0.
qsizetype breakAt(const char16_t *s, qsizetype i, qsizetype size)
{
    const char16_t c = s[i];
    if (c == u'\\')
        return i + 1 < size && s[i + 1] == u'n' ? 2 : 0;
    if (c == u'\r')
        return i + 1 < size && s[i + 1] == u'\n' ? 2 : 1;
    return c == u'\n' ? 1 : 0;
}

} // namespace

TextMeasure MeasureText(QStringView text)
{
    TextMeasure measure;
    const char16_t *s = text.utf16();
    const qsizetype size = text.size();

    // Most texts are one line: then only the words need counting, a word
    // starting wherever a character that is no blank follows a blank. Kept free
    // of branches and counted in 16-bit blocks, so that the compiler runs it
    // over eight characters at once instead of widening every count to 64 bits.
    constexpr qsizetype Block = 0x7fff;
    qsizetype breaks = size > 0 && (s[0] == u'\\' || s[0] == u'\r' || s[0] == u'\n');
    qsizetype starts = size > 0 && s[0] != u' ' && s[0] != u'\t';
    for (qsizetype from = 1; from < size; from += Block) {
        const qsizetype to = std::min(size, from + Block);
        quint16 blockBreaks = 0;
        quint16 blockStarts = 0;
        for (qsizetype i = from; i < to; ++i) {
            const char16_t c = s[i];
            const char16_t before = s[i - 1];
            blockBreaks += (c == u'\\') | (c == u'\r') | (c == u'\n');
            blockStarts += (c != u' ') & (c != u'\t') & ((before == u' ') | (before == u'\t'));
        }
        breaks += blockBreaks;
        starts += blockStarts;
    }
    if (breaks == 0) {
        measure.characters = int(size);
        measure.longestLine = int(size);
        measure.words = int(starts);
        return measure;
    }

    int line = 0;
    bool inWord = false;
    for (qsizetype i = 0; i < size;) {
        const char16_t c = s[i];
        // Only these three can begin a break; everything else is one shown character.
        if (c == u'\\' || c == u'\r' || c == u'\n') {
            if (const qsizetype length = breakAt(s, i, size)) {
                measure.longestLine = std::max(measure.longestLine, line);
                line = 0;
                ++measure.lines;
                inWord = false;
                i += length;
                continue;
            }
        }
        ++line;
        ++measure.characters;
        const bool blank = c == u' ' || c == u'\t';
        measure.words += !blank && !inWord;
        inWord = !blank;
        ++i;
    }
    measure.longestLine = std::max(measure.longestLine, line);
    return measure;
}

QStringList ShownLines(QStringView text)
{
    QStringList lines;
    const char16_t *s = text.utf16();
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size;) {
        if (const qsizetype length = breakAt(s, i, size)) {
            lines << text.sliced(start, i - start).toString();
            i += length;
            start = i;
        } else {
            ++i;
        }
    }
    lines << text.sliced(start).toString();
    return lines;
}

LimitVerdict JudgeLimits(const TextMeasure &measure, const BoxLimits &limits)
{
    LimitVerdict verdict;
    verdict.lineTooLong = limits.charactersPerLine > 0
        && measure.longestLine > limits.charactersPerLine;
    verdict.tooManyLines = limits.linesPerBox > 0 && measure.lines > limits.linesPerBox;
    return verdict;
}

} // namespace records
