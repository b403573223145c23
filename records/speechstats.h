#pragma once

#include "records/speechdictionary.h"
#include "records/textmeasure.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace records {

// The parts of a node key: prefix, number, "_", name, optional "_BOSS", "_",
// situation word, "__", encounter type, "_", "W" or "F". Prefix and number run
// together, so the number is the first run of digits that an underscore
// follows; everything up to the situation word after it is the name.
struct NodeKeyParts
{
    QStringView prefix;
    QStringView number;
    QStringView name;
    bool boss = false;
    QStringView situation;
    QStringView encounterType;
    QChar windowedMarker;
};

inline constexpr std::array<QStringView, 6> SituationWords = {
    u"RANDOM", u"GREET", u"QUEST", u"JOIN", u"ATTACK", u"DIE"};

std::optional<NodeKeyParts> ParseNodeKey(QStringView key);

// Counts over a set of records. Words and characters are those of the filled
// texts (the placeholder "EMPTY" is no text), measured as the speech box shows them.
struct SpeechCounts
{
    int records = 0;
    int empty = 0;
    int filled = 0;
    int overLimits = 0; // filled texts over the box limits, when limits are given
    qint64 words = 0;
    qint64 characters = 0;

    friend bool operator==(const SpeechCounts &, const SpeechCounts &) = default;
};

struct SpeechStats
{
    struct Group
    {
        QString title;
        SpeechCounts counts;
    };

    SpeechCounts total;
    // One group per character (name, boss suffix, encounter type), in order of
    // first appearance; titled like "BOB_BOSS (BAD)".
    std::vector<Group> characters;
    // The six situations, in the order of SituationWords, each titled by its word.
    std::vector<Group> situations;
    // Records whose keys are not node keys.
    SpeechCounts otherKeys;
};

SpeechStats ComputeSpeechStats(const SpeechDictionary &store, const BoxLimits &limits = {});

} // namespace records
