#pragma once

#include <QString>
#include <QStringList>

namespace records {

// The game breaks a speech box's line at the two characters backslash and n;
// a line break typed into a text (CR LF, LF or CR) shows as one as well.
inline constexpr QStringView LineBreakMarker = u"\\n";

// A text as the game shows it in its speech box.
struct TextMeasure
{
    int lines = 1;       // breaks + 1; an empty text is one empty line
    int characters = 0;  // shown characters: markers and line breaks not counted
    int longestLine = 0; // in shown characters
    int words = 0;       // runs of characters other than blanks, tabs and breaks
};

TextMeasure MeasureText(QStringView text);
// The shown lines, in order.
QStringList ShownLines(QStringView text);

// The size of the game's speech box; 0 means no limit.
struct BoxLimits
{
    int charactersPerLine = 0;
    int linesPerBox = 0;

    bool any() const { return charactersPerLine > 0 || linesPerBox > 0; }
    friend bool operator==(const BoxLimits &, const BoxLimits &) = default;
};

struct LimitVerdict
{
    bool lineTooLong = false;
    bool tooManyLines = false;

    bool over() const { return lineTooLong || tooManyLines; }
};

LimitVerdict JudgeLimits(const TextMeasure &measure, const BoxLimits &limits);

} // namespace records
