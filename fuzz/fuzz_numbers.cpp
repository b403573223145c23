// The number rule and the two leave rules built on it, over any UTF-16 text.
//
// What must hold, whatever the text:
// - IsNumericText is exactly the written grammar (checked against a regular
//   expression written from it);
// - the prefix rule and the count rule agree on what a number is;
// - CountFromText converts exactly the numeric texts, and every text that the
//   count rule accepts becomes a count of at least 0, the same count that an
//   independent reading (strtod, rounded half to even, clamped) gives;
// - nothing crashes, overflows or reads out of bounds (the sanitizers watch).

#include "fuzzinput.h"
#include "records/inputrules.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

const QString NotNumeric = u"Number of Records must be Numeric!"_qs;
const QString Blank = u"Number of Records may not be blank!"_qs;
const QString NotPositive = u"Number of Records to Add can't be less than or equal to zero."_qs;
const QString PrefixIsNumber = u"Don't put numbers as a Prefix."_qs;

bool matchesGrammar(const QString &text)
{
    static const QRegularExpression grammar(QRegularExpression::anchoredPattern(
            uR"( *[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)? *)"_qs));
    return grammar.match(text).hasMatch();
}

bool hasSurrogate(const QString &text)
{
    for (QChar c : text) {
        if (c.isSurrogate())
            return true;
    }
    return false;
}

// The count a numeric text stands for, read without Qt.
int independentCount(const QString &text)
{
    const QByteArray ascii = text.trimmed().toLatin1();
    const double value = std::strtod(ascii.constData(), nullptr);
    const double rounded = std::nearbyint(value); // the default mode: nearest, ties to even
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(rounded);
}

bool isOrderedSubsetOf(const QStringList &messages, const QStringList &known)
{
    qsizetype at = 0;
    for (const QString &message : messages) {
        while (at < known.size() && known[at] != message)
            ++at;
        if (at == known.size())
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using fuzz::check;
    const QString text = fuzz::utf16FromBytes(data, size);
    const bool numeric = records::IsNumericText(text);

    // A numeric text holds only ASCII, so the expression never sees a surrogate.
    check(numeric == (!hasSurrogate(text) && matchesGrammar(text)),
          "IsNumericText follows the grammar", text);

    const records::LeaveVerdict prefix = records::ValidatePrefix(text);
    check(prefix.messages == (numeric ? QStringList{PrefixIsNumber} : QStringList{}),
          "the prefix rule refuses exactly the numbers", text);
    check(prefix.keepFocus() == !prefix.messages.isEmpty(), "prefix keeps focus when refused", text);

    const records::LeaveVerdict count = records::ValidateCount(text);
    check(isOrderedSubsetOf(count.messages, {NotNumeric, Blank, NotPositive}),
          "count messages are the known ones, in order", text);
    check(count.messages.contains(NotNumeric) == !numeric,
          "the count rule calls exactly the non-numbers not numeric", text);
    check(count.messages.contains(Blank) == records::TrimBlanks(text).isEmpty(),
          "the count rule calls exactly the blank texts blank", text);
    check(!count.messages.contains(NotPositive) || numeric,
          "only a number is compared with zero", text);
    check(count.keepFocus() == !count.messages.isEmpty(), "count keeps focus when refused", text);
    check(count.selectAllAfterMessage, "count selects its text after a message", text);

    const std::optional<int> converted = records::CountFromText(text);
    check(converted.has_value() == numeric, "CountFromText converts exactly the numbers", text);
    if (count.messages.isEmpty()) {
        check(converted.has_value(), "an accepted count converts", text);
        check(*converted >= 0, "an accepted count is not negative", text);
        check(*converted == independentCount(text), "the count is the rounded value", text);
    }
    return 0;
}
