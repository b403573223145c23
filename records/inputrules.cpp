/*
 * Checks the text of the name, prefix and count fields and the keys typed into them, returning
 * verdicts instead of acting. Only code-32 blanks are trimmed, and IsNumericText's scanner decides
 * what counts as a number before the C locale converts it. ValidateCount and CountFromText share
 * that gate, so any count text the validator accepts converts. Keys are upper-cased so that
 * Windows-1252 storability is kept.
 */
#include "records/inputrules.h"

#include "records/windows1252.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace records {

namespace {

// The characters a node key may not hold, in the order they are tested.
constexpr char16_t ForbiddenKeys[] = {u' ', u'-', u'.', u',', u'/', u';',
                                      u'`', u'\'', u'[', u']', u'\\', u'='};

// How a refusal names the character: in quotes, except the blank and the apostrophe.
QString namedCharacter(char16_t code)
{
    // The blank is named as a word, and the apostrophe is left bare; '-' comes out as '-' in
    // quotes, giving "No '-' allowed in the Name box."
    if (code == u' ')
        return QStringLiteral("spaces");
    if (code == u'\'')
        return QStringLiteral("'");
    return u'\'' + QString(QChar(code)) + u'\'';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads a run of digits starting at `at`; returns how many there were.
qsizetype skipDigits(const QString &text, qsizetype &at)
{
    const qsizetype start = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at - start;
}

// The value of a text that IsNumericText accepted. Out-of-range values come
// back as infinity or zero, which is what the callers want.
double numericValue(const QString &text)
{
    bool ok = false;
    return QLocale::c().toDouble(TrimBlanks(text), &ok);
}

// Half to even, whatever rounding mode the floating-point environment is in.
double roundHalfToEven(double value)
{
    // Infinity and NaN pass through unchanged; CountFromText then clamps infinity.
    if (!std::isfinite(value))
        return value;
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5)
        return below;
    if (fraction > 0.5)
        return below + 1;
    // A fraction of exactly one half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, and
    // -2.5 has floor -3, which is odd, so it gives -2.
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

} // namespace

QString TrimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    // An all-blank text leaves start equal to end, which gives an empty string.
    return text.sliced(start, end - start);
}

bool IsNumericText(const QString &text)
{
    const QString t = TrimBlanks(text);
    qsizetype at = 0;
    if (at < t.size() && (t[at] == u'+' || t[at] == u'-'))
        ++at;
    qsizetype digits = skipDigits(t, at);
    if (at < t.size() && t[at] == u'.') {
        ++at;
        digits += skipDigits(t, at);
    }
    // Digits on both sides of the point are counted together, so ".5" and "5." pass and "." alone
    // fails.
    if (digits == 0)
        return false;
    if (at < t.size() && (t[at] == u'e' || t[at] == u'E')) {
        ++at;
        if (at < t.size() && (t[at] == u'+' || t[at] == u'-'))
            ++at;
        // An exponent mark needs digits after it, so "1e" and "1e+" fail.
        if (skipDigits(t, at) == 0)
            return false;
    }
    // Anything left over, such as an inner blank or a second point, refuses the text.
    return at == t.size();
}

Selection SelectAllOnFocus(const QString &text)
{
    return {0, int(text.size())};
}

KeyVerdict FilterTypedKey(KeyField field, char16_t code)
{
    KeyVerdict verdict;
    // A code that is not in the list leaves the default verdict, which accepts it.
    for (char16_t forbidden : ForbiddenKeys) {
        if (code != forbidden)
            continue;
        const QString where = field == KeyField::Name ? QStringLiteral(" allowed in the Name box.")
                                                      : QStringLiteral(" allowed as Prefix.");
        verdict.accepted = false;
        verdict.message = QStringLiteral("No ") + namedCharacter(code) + where;
        verdict.replacement = RetryText.toString();
        // The selection covers the trimmed replacement, which is 9 units for "Try Again".
        verdict.selection = {0, int(TrimBlanks(verdict.replacement).size())};
        break;
    }
    return verdict;
}

LeaveVerdict ValidateName(const QString &text)
{
    LeaveVerdict verdict;
    const QString name = TrimBlanks(text);
    if (name.isEmpty())
        verdict.messages.append(QStringLiteral("Name may not be blank!"));
    if (name == RetryText)
        verdict.messages.append(QStringLiteral("You gotta fill in the name."));
    if (name == NamePromptText)
        verdict.messages.append(QStringLiteral("You gotta fill in the name."));
    return verdict;
}

LeaveVerdict ValidatePrefix(const QString &text)
{
    LeaveVerdict verdict;
    if (IsNumericText(text))
        verdict.messages.append(QStringLiteral("Don't put numbers as a Prefix."));
    return verdict;
}

LeaveVerdict ValidateCount(const QString &text)
{
    LeaveVerdict verdict;
    verdict.selectAllAfterMessage = true;
    const bool numeric = IsNumericText(text);
    if (!numeric)
        verdict.messages.append(QStringLiteral("Number of Records must be Numeric!"));
    // A blank text also fails the numeric test, so it gets both messages, the numeric one first.
    if (TrimBlanks(text).isEmpty())
        verdict.messages.append(QStringLiteral("Number of Records may not be blank!"));
    // This covers zero and negative values, and values so small that they convert to zero, such as
    // "1e-400".
    if (numeric && numericValue(text) <= 0)
        verdict.messages.append(
                QStringLiteral("Number of Records to Add can't be less than or equal to zero."));
    return verdict;
}

QString UpperCaseForKey(const QString &text)
{
    QString upper;
    upper.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        const QChar c = text[at];
        if (c.unicode() < 0x80) {
            upper.append(c.toUpper());
            ++at;
            continue;
        }
        // A surrogate pair is handled as one character, and a lone surrogate as one unit.
        const qsizetype units = c.isHighSurrogate() && at + 1 < text.size()
                && text[at + 1].isLowSurrogate() ? 2 : 1;
        const QString character = text.sliced(at, units);
        at += units;
        // The full mapping: the sharp s becomes two letters.
        const QString mapped = character.toUpper();
        const bool oneStorable = mapped.size() == 1 && InWindows1252(mapped[0].unicode());
        // A pair is never kept as it is, because units is 2; a one-unit character that maps to one
        // storable letter, such as é to É, takes the mapping.
        if (!oneStorable && units == 1 && InWindows1252(character[0].unicode()))
            upper.append(character);
        else
            upper.append(mapped);
    }
    return upper;
}

std::optional<int> CountFromText(const QString &text)
{
    if (!IsNumericText(text))
        return std::nullopt;
    const double rounded = roundHalfToEven(numericValue(text));
    // "1e10" rounds to a value beyond int and comes back as int's maximum; "-3e9" meets the
    // minimum below.
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(rounded);
}

} // namespace records
