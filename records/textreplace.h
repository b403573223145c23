#pragma once

#include "records/speechdictionary.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// Find and replace in the records' texts for the editor's Replace dialog. Keys
// are never searched or changed. A line-break marker is two plain characters
// here: "/n" can be replaced by "\n" and "\n" by a blank. Only "Whole words"
// reads the marker, as the break between two words it is: "Bob" is a whole
// word in "Hi\nBob", and no whole-word match begins or ends inside a marker.
namespace records {

struct ReplaceOptions
{
    bool matchCase = false;
    bool wholeWords = false;
};

// An occurrence: the record's position and the span in its text.
struct TextSpot
{
    int position = 0;
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const TextSpot &, const TextSpot &) = default;
};

// Find Next: the first occurrence of `what` at or after offset `from` in the
// text of record `position`, then in the records after it, wrapping round to
// the first and ending with the start of that same text. A position outside the
// store starts at the first record. Nothing for an empty `what`.
std::optional<TextSpot> FindInTexts(const SpeechDictionary &store, QStringView what,
                                    const ReplaceOptions &options, int position, qsizetype from);

struct ReplaceOneResult
{
    enum class Status {
        Replaced,
        NotThere,    // the text no longer holds `what` at the spot
        Unstorable,  // Windows-1252 cannot store the text the replacement would make
    };
    Status status = Status::NotThere;
    QString text;           // the record's new text, when Replaced
    qsizetype resumeAt = 0; // just after the replacement: where Find Next goes on

    bool ok() const { return status == Status::Replaced; }
};

// Replace: puts `with` in place of the occurrence at `spot` (as FindInTexts
// found it) in `text`, once the spot is checked to hold one still.
ReplaceOneResult ReplaceAtSpot(QStringView text, const TextSpot &spot, QStringView what, QStringView with,
                               const ReplaceOptions &options);

struct TextChange
{
    int position = 0;
    QString text; // the record's new text
};

struct ReplaceAllResult
{
    std::vector<TextChange> changes; // in store order; one undo step for all of them
    int occurrences = 0;             // occurrences changed, in the changed texts
    QStringList refusedKeys;         // texts left alone: Windows-1252 cannot store the result

    int textsChanged() const { return int(changes.size()); }
};

// Replace All. A text whose every occurrence already reads as `with` is no change.
ReplaceAllResult ReplaceInTexts(const SpeechDictionary &store, QStringView what, QStringView with,
                                const ReplaceOptions &options);

} // namespace records
