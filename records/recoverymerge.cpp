/*
 * Copies the present records into the result first, then walks each journal's pairs in the given
 * order. A hash from key to position in the result matches each journal key against the present
 * records and against those added by earlier journals. A journal counts as complete only when none
 * of its pairs conflicted or was left out for lack of room.
 */
#include "records/recoverymerge.h"

#include <QHash>

namespace records {

MergeResult MergeRecoveredRecords(const SpeechDictionary &present, const std::vector<RecoveredJournal> &journals,
                                  int limit)
{
    MergeResult result;
    QHash<QString, std::size_t> positions;
    result.records.reserve(std::size_t(present.Count()));
    for (int i = 0; i < present.Count(); ++i) {
        positions.insert(present.keyAt(i), result.records.size());
        result.records.emplace_back(present.keyAt(i), present.itemAt(i));
    }
    for (const RecoveredJournal &journal : journals) {
        bool complete = true;
        int leftOver = 0;
        // Pairs beyond the shorter of the two lists are not looked at.
        const qsizetype count = std::min(journal.keys.size(), journal.texts.size());
        for (qsizetype i = 0; i < count; ++i) {
            const QString &key = journal.keys[i];
            const QString &text = journal.texts[i];
            // A key already placed, whether it was present or added from an earlier journal, is
            // never overwritten. An equal text counts as already kept.
            if (const auto at = positions.constFind(key); at != positions.cend()) {
                const QString &kept = result.records[*at].second;
                if (kept != text) {
                    result.conflicts.push_back({key, kept, text, journal.journal});
                    complete = false;
                }
                continue;
            }
            // With limit 3 and three records placed, every further new key of this journal is
            // counted as left over.
            if (result.records.size() >= std::size_t(limit)) {
                ++leftOver;
                complete = false;
                continue;
            }
            positions.insert(key, result.records.size());
            result.records.emplace_back(key, text);
            ++result.added;
        }
        if (leftOver > 0)
            result.leftovers.push_back({journal.journal, leftOver});
        if (complete)
            result.complete << journal.journal;
    }
    return result;
}

} // namespace records
