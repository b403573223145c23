#pragma once

#include "records/speechdictionary.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace records {

// The game's vocabulary: every word a node key is made of, and the key made
// from its parts and read back into them. A node key is prefix, number, "_",
// name, optional boss suffix, "_", situation word, "__", encounter word, "_",
// windowed marker, for example A0_BOB_BOSS_GREET__BAD_F.

// Situation words, in the order of the add-node window's choices, top to bottom.
inline constexpr std::array<QStringView, 6> SituationWords = {
    u"RANDOM", u"GREET", u"QUEST", u"JOIN", u"ATTACK", u"DIE"};

// Encounter words, in the order of the character window's choices, top to bottom.
inline constexpr std::array<QStringView, 3> EncounterWords = {u"GOOD", u"BAD", u"NEUTRAL"};

// Follows the name of a level boss.
inline constexpr QStringView BossSuffix = u"_BOSS";

inline constexpr QChar WindowedMarker = u'W';
inline constexpr QChar NotWindowedMarker = u'F';

constexpr QChar WindowedMarkerFor(bool windowed)
{
    return windowed ? WindowedMarker : NotWindowedMarker;
}

// The placeholder text of every new speech node.
inline constexpr QStringView EmptyNodeText = u"EMPTY";

// name + boss suffix + "_" + situation + "__" + encounter type + "_" + windowed marker
QString KeyTail(const QString &name, const QString &bossSuffix, const QString &situation,
                const QString &encounterType, const QString &windowedMarker);

// prefix + decimal number + "_" + tail
QString NodeKey(const QString &prefix, int number, const QString &keyTail);

// A node key read back into its parts, each a view into the key.
struct NodeKeyParts
{
    QStringView prefix;
    QStringView number; // the digits as the key holds them
    QStringView name;
    bool boss = false;
    QStringView situation;     // one of SituationWords
    QStringView encounterType; // one of EncounterWords
    QChar windowedMarker;      // WindowedMarker or NotWindowedMarker
};

// The parts of `key`; nullopt when it is not a node key. Prefix and number run
// together, so the number is the first run of digits that an underscore
// follows; everything after it up to the situation word is the name, and
// "_BOSS" at its end is the boss suffix unless the name would be empty without it.
std::optional<NodeKeyParts> ParseNodeKey(QStringView key);

// In `head`, a key's beginning (prefix, number, "_", ...): where the
// underscore after the number stands, by the rule above; -1 when there is none.
qsizetype NodeNumberSeparator(QStringView head);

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
