#pragma once

#include "records/nodekeys.h"
#include "records/speechdictionary.h"
#include "records/textmeasure.h"

#include <QHash>
#include <QString>

#include <array>
#include <optional>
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

        friend bool operator==(const Group &, const Group &) = default;
    };

    SpeechCounts total;
    // One group per character (name, boss suffix, encounter type), in order of
    // first appearance; titled like "BOB_BOSS (BAD)".
    std::vector<Group> characters;
    // The six situations, in the order of SituationWords, each titled by its word.
    std::vector<Group> situations;
    // Records whose keys are not node keys.
    SpeechCounts otherKeys;

    friend bool operator==(const SpeechStats &, const SpeechStats &) = default;
};

SpeechStats ComputeSpeechStats(const SpeechDictionary &store, const BoxLimits &limits = {});

// The statistics of a store kept current while it changes: built once, then
// told of each change by row, as the store's owner signals it, for far less
// than counting again. What stats() gives is always what ComputeSpeechStats
// would give for the store as it is.
//
// Rows are positions in the store; first..last is inclusive, as in Qt's row
// signals. reset, textChanged and inserted read the store as it is after the
// change. removed reads no record, so it may come before the rows leave the
// store or after.
class LiveSpeechStats final
{
public:
    LiveSpeechStats() = default;
    Q_DISABLE_COPY_MOVE(LiveSpeechStats)

    // Counts every record again: the first build, all records replaced, new limits.
    void reset(const SpeechDictionary &store, const BoxLimits &limits = {});
    void textChanged(const SpeechDictionary &store, int row);
    void inserted(const SpeechDictionary &store, int first, int last);
    void removed(int first, int last);

    SpeechStats stats() const;
    const SpeechCounts &total() const { return m_total; }
    const BoxLimits &limits() const { return m_limits; }

private:
    // What one record adds to its groups.
    struct Row
    {
        int character; // -1: the key is no node key
        int situation;
        SpeechCounts counts;
    };

    void count(const Row &row, int sign);
    // Whether the rows that came or went at `first` may have moved a
    // character's first record, or added or taken the last of a character.
    bool firstRecordsMoved(const std::vector<Row> &rows, int first) const;
    // Characters in order of their first record.
    void orderCharacters();

    BoxLimits m_limits;
    std::vector<Row> m_rows;
    SpeechCounts m_total;
    SpeechCounts m_otherKeys;
    std::array<SpeechCounts, SituationWords.size()> m_situations;
    // Every character met since the last reset, by the index its rows hold;
    // one whose records all went keeps its place here but leaves m_order.
    std::vector<SpeechStats::Group> m_characters;
    QHash<QString, int> m_characterIndex;
    std::vector<int> m_order;
};

} // namespace records
