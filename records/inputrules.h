#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace records {

// The rules that guard the name, prefix and count fields. Plain functions of a
// field's text or a typed character; the windows carry out what they return.

inline constexpr QStringView RetryText = u"Try Again";
inline constexpr QStringView NamePromptText = u"Put the name here.";

enum class KeyField { Name, Prefix };

struct Selection
{
    int start = 0;
    int length = 0;
    friend bool operator==(const Selection &, const Selection &) = default;
};

struct KeyVerdict
{
    bool accepted = true;
    // For a refused key: the message, the text that replaces the field's
    // content, and the selection to set afterwards.
    QString message;
    QString replacement;
    Selection selection;
};

struct LeaveVerdict
{
    QStringList messages;             // shown one after another, in order
    bool selectAllAfterMessage = false; // count field: select the whole text after each message

    // A refused text keeps the focus in its field.
    bool keepFocus() const { return !messages.isEmpty(); }
};

// Leading and trailing space characters (code 32) removed; tabs and others stay.
QString TrimBlanks(const QString &text);

// Optional sign, digits with at most one decimal point and at least one digit,
// optional exponent (E or e, optional sign, digits); blanks around it ignored.
bool IsNumericText(const QString &text);

Selection SelectAllOnFocus(const QString &text);
KeyVerdict FilterTypedKey(KeyField field, char16_t code);
LeaveVerdict ValidateName(const QString &text);
LeaveVerdict ValidatePrefix(const QString &text);
LeaveVerdict ValidateCount(const QString &text);

// Upper case for a name or prefix that goes into node keys. Each character
// becomes its upper-case form, except that a character Windows-1252 holds stays
// as it is when its upper-case form is not exactly one character Windows-1252
// holds, so that upper-casing never makes a savable key unsavable: the micro
// sign, the f with hook and the sharp s stay; the y with diaeresis becomes its
// capital, which the code page holds. Characters the code page cannot hold are
// upper-cased as usual (the fi ligature becomes FI).
QString UpperCaseForKey(const QString &text);

// The number a count text denotes, rounded half to even (2.5 -> 2, 3.5 -> 4,
// 1e2 -> 100) and clamped to the range of int. nullopt when the text is not
// numeric. Every text that ValidateCount accepts converts.
std::optional<int> CountFromText(const QString &text);

} // namespace records
