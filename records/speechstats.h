#pragma once

#include "records/nodekeys.h"
#include "records/speechdictionary.h"
#include "records/textmeasure.h"

#include <QString>

#include <vector>

namespace records {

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
