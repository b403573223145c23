#pragma once

#include "records/speechdictionary.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace records {

// Puts the records of recovery journals back beside the records already open,
// never over them: a journal's record whose key is already present with
// another text is a conflict, told to the author and left in its journal; a
// record that finds no room under the store's limit is left in its journal
// too. A journal may go only when every record of it is in the result.

struct RecoveredJournal
{
    QString journal; // where the records come from, as the author should see it
    QStringList keys;
    QStringList texts; // texts[i] belongs to keys[i]
};

struct MergeConflict
{
    QString key;
    QString keptText;    // the text already present, which stays
    QString journalText; // the journal's text, which stays in its journal
    QString journal;
};

struct MergeLeftover
{
    QString journal;
    int records = 0; // how many found no room
};

struct MergeResult
{
    // The present records in their places, then the new ones in journal order.
    std::vector<std::pair<QString, QString>> records;
    int added = 0;
    std::vector<MergeConflict> conflicts;
    std::vector<MergeLeftover> leftovers;
    // The journals every record of which is in `records`, in the given order.
    QStringList complete;

    bool lostNothing() const { return conflicts.empty() && leftovers.empty(); }
};

MergeResult MergeRecoveredRecords(const SpeechDictionary &present, const std::vector<RecoveredJournal> &journals,
                                  int limit = SpeechDictionary::MaxRecords);

} // namespace records
