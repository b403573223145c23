#pragma once

#include "records/speechdictionary.h"

#include <QString>

namespace records {

// The placeholder text of every new speech node.
inline constexpr QStringView EmptyNodeText = u"EMPTY";

// name + boss suffix + "_" + situation + "__" + encounter type + "_" + windowed marker
QString KeyTail(const QString &name, const QString &bossSuffix, const QString &situation,
                const QString &encounterType, const QString &windowedMarker);

// prefix + decimal number + "_" + tail
QString NodeKey(const QString &prefix, int number, const QString &keyTail);

struct AddNodesResult
{
    enum class Outcome {
        Added,           // every node went in, under the prefix as given
        AddedDoubled,    // the prefix was taken; the batch went in under the doubled prefix
        PrefixTaken,     // the doubled prefix was taken too; the batch stopped there
        StoreFull,       // the batch would take the store past MaxRecords
    };
    Outcome outcome = Outcome::Added;
    int added = 0; // records added by this call, whatever the outcome
};

// Adds one batch of `count` nodes, each with the text "EMPTY".
// First pass with the prefix; on the first collision the pass stops and a second
// pass runs with the prefix written twice. A collision in the second pass stops
// the batch (PrefixTaken). A batch that does not fit below MaxRecords adds
// nothing (StoreFull); records already added by a first pass stay.
AddNodesResult AddNodeKeys(SpeechDictionary &store, int count, const QString &name,
                           const QString &bossSuffix, const QString &situation,
                           const QString &encounterType, const QString &windowedMarker,
                           const QString &prefix);

} // namespace records
