// The per-key filter and the name and prefix leave rules, over any UTF-16 text.
//
// What must hold:
// - of all 65536 codes exactly twelve are refused, the same twelve for both
//   fields (checked once over the whole range, then again for every unit of
//   every input);
// - a refusal carries the message written for that character and field, the
//   replacement "Try Again" and the selection 0..9; an accepted key carries none;
// - the name rule shows at most one message, one of the known ones, exactly
//   when the trimmed name is blank, "Try Again" or the prompt text; the prefix
//   rule only ever shows its number message;
// - what a refused key leaves in a field is refused by the name rule and passed
//   by the prefix rule.

#include "fuzzinput.h"
#include "records/inputrules.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char16_t Forbidden[] = {u' ', u'-', u'.', u',', u'/', u';',
                                  u'`', u'\'', u'[', u']', u'\\', u'='};

const QString NameBlank = u"Name may not be blank!"_qs;
const QString NameUnfilled = u"You gotta fill in the name."_qs;
const QString PrefixIsNumber = u"Don't put numbers as a Prefix."_qs;

bool isForbidden(char16_t code)
{
    return std::find(std::begin(Forbidden), std::end(Forbidden), code) != std::end(Forbidden);
}

QString expectedMessage(records::KeyField field, char16_t code)
{
    const bool name = field == records::KeyField::Name;
    if (code == u' ')
        return name ? u"No spaces allowed in the Name box."_qs : u"No spaces allowed as Prefix."_qs;
    if (code == u'\'')
        return name ? u"No ' allowed in the Name box."_qs : u"No ' allowed as Prefix."_qs;
    return u"No '"_qs + QChar(code)
            + (name ? u"' allowed in the Name box."_qs : u"' allowed as Prefix."_qs);
}

qsizetype expectedLength(records::KeyField field, char16_t code)
{
    const bool name = field == records::KeyField::Name;
    if (code == u' ')
        return name ? 34 : 28;
    if (code == u'\'')
        return name ? 29 : 23;
    return name ? 31 : 25;
}

QString spacesTrimmed(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == u' ')
        ++start;
    while (end > start && text.at(end - 1) == u' ')
        --end;
    return text.mid(start, end - start);
}

void checkKey(records::KeyField field, char16_t code, const QString &input)
{
    using fuzz::check;
    const records::KeyVerdict verdict = records::FilterTypedKey(field, code);
    check(verdict.accepted == !isForbidden(code), "exactly the twelve codes are refused", input);
    if (verdict.accepted) {
        check(verdict.message.isEmpty() && verdict.replacement.isEmpty(),
              "an accepted key carries nothing", input);
        return;
    }
    check(verdict.message == expectedMessage(field, code), "the refusal names the character", input);
    check(verdict.message.size() == expectedLength(field, code), "the message has its length", input);
    check(verdict.replacement == u"Try Again"_qs, "the replacement is Try Again", input);
    check(verdict.selection == records::Selection{0, 9}, "the selection is 0..9", input);

    // What the window does with it: the field then holds the replacement.
    check(records::ValidateName(verdict.replacement).messages == QStringList{NameUnfilled},
          "the name rule refuses what a refused key leaves", input);
    check(records::ValidatePrefix(verdict.replacement).messages.isEmpty(),
          "the prefix rule passes what a refused key leaves", input);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    for (const records::KeyField field : {records::KeyField::Name, records::KeyField::Prefix}) {
        int refused = 0;
        for (unsigned code = 0; code <= 0xFFFF; ++code) {
            const bool accepted = records::FilterTypedKey(field, char16_t(code)).accepted;
            if (accepted == isForbidden(char16_t(code))) {
                std::fprintf(stderr, "code %04x judged wrongly\n", code);
                std::abort();
            }
            refused += accepted ? 0 : 1;
        }
        if (refused != 12) {
            std::fprintf(stderr, "%d codes refused, not 12\n", refused);
            std::abort();
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using fuzz::check;
    const QString text = fuzz::utf16FromBytes(data, size);

    for (QChar c : text) {
        checkKey(records::KeyField::Name, c.unicode(), text);
        checkKey(records::KeyField::Prefix, c.unicode(), text);
    }

    const QString trimmed = spacesTrimmed(text);
    check(records::TrimBlanks(text) == trimmed, "TrimBlanks removes spaces only", text);
    check(records::SelectAllOnFocus(text) == records::Selection{0, int(text.size())},
          "focus selects the whole text", text);

    const records::LeaveVerdict name = records::ValidateName(text);
    QStringList expected;
    if (trimmed.isEmpty())
        expected << NameBlank;
    else if (trimmed == u"Try Again"_qs || trimmed == u"Put the name here."_qs)
        expected << NameUnfilled;
    check(name.messages == expected, "the name rule's messages", text);
    check(name.keepFocus() == !name.messages.isEmpty(), "the name keeps focus when refused", text);
    check(!name.selectAllAfterMessage, "the name rule selects nothing", text);

    const records::LeaveVerdict prefix = records::ValidatePrefix(text);
    check(prefix.messages.isEmpty() || prefix.messages == QStringList{PrefixIsNumber},
          "the prefix rule's one message", text);
    check(prefix.keepFocus() == !prefix.messages.isEmpty(), "the prefix keeps focus when refused", text);
    return 0;
}
