/*
 * Builds speech-node keys from their words and reads them back, and adds batches of such keys to a
 * SpeechDictionary. KeyTail makes the part after the number once per batch, and NodeKey prepends
 * prefix and number for each node. ParseNodeKey strips the parts from the right: the marker, then
 * the encounter word, then the situation word, then the boss suffix. AddNodeKeys checks room
 * before each pass, then tries the prefix and, if that collides, the prefix doubled.
 */
#include "records/nodekeys.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace records {

QString KeyTail(const QString &name, const QString &bossSuffix, const QString &situation,
                const QString &encounterType, const QString &windowedMarker)
{
    return name + bossSuffix + u'_' + situation + QStringLiteral("__") + encounterType + u'_' + windowedMarker;
}

QString NodeKey(const QString &prefix, int number, const QString &keyTail)
{
    // Written straight into one allocation: a full batch makes 32767 keys.
    char digits[12];
    // Twelve chars hold any int, sign included; `end` marks one past the last digit written.
    char *end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    // Sized exactly, so the copies below fill every character: prefix "A", number 0 and tail
    // "BOB_BOSS_GREET__BAD_F" give 1+1+1+21 = 24 characters.
    QString key(prefix.size() + (end - digits) + 1 + keyTail.size(), Qt::Uninitialized);
    QChar *out = std::copy(prefix.cbegin(), prefix.cend(), key.data());
    out = std::transform(digits, end, out, [](char digit) { return QChar(QLatin1Char(digit)); });
    *out++ = u'_';
    std::copy(keyTail.cbegin(), keyTail.cend(), out);
    return key;
}

qsizetype NodeNumberSeparator(QStringView head)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const qsizetype size = head.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (!isDigit(head[i]))
            continue;
        // A digit run counts only when an underscore follows it: in "A12B3_X" the run "12" is
        // skipped and 5 is returned.
        qsizetype end = i;
        while (end < size && isDigit(head[end]))
            ++end;
        if (end < size && head[end] == u'_')
            return end;
        // Jumps past the run; the loop's ++i then steps over the non-digit that ended it.
        i = end;
    }
    return -1;
}

namespace {

// Strips `word` and the separator before it from the end of `rest`.
bool chopWord(QStringView &rest, QStringView word, QStringView before)
{
    // The strict size test keeps at least one character ahead of the separator. `rest` is changed
    // only on success, so a failed word leaves it intact for the next try.
    if (rest.size() <= word.size() + before.size() || !rest.endsWith(word)
        || !rest.chopped(word.size()).endsWith(before))
        return false;
    rest.chop(word.size() + before.size());
    return true;
}

// Splits "prefix number _ name" with a name of at least one character.
bool splitHead(QStringView head, NodeKeyParts &parts)
{
    const qsizetype separator = NodeNumberSeparator(head);
    // An underscore that ends `head` would leave an empty name.
    if (separator < 0 || separator + 1 == head.size())
        return false;
    // Walks back from the underscore over the digits to find where the number starts; the prefix
    // may come out empty.
    qsizetype digits = separator;
    while (digits > 0 && head[digits - 1] >= u'0' && head[digits - 1] <= u'9')
        --digits;
    parts.prefix = head.first(digits);
    parts.number = head.sliced(digits, separator - digits);
    parts.name = head.sliced(separator + 1);
    return true;
}

bool fits(const SpeechDictionary &store, int count)
{
    // Subtracting from MaxRecords, rather than adding to Count(), keeps the sum from overflowing.
    return count <= SpeechDictionary::MaxRecords - store.Count();
}

// Adds nodes 0 .. count-1 under one prefix; false at the first key already present.
bool addPass(SpeechDictionary &store, int count, const QString &prefix, const QString &keyTail,
             int &added)
{
    std::vector<QString> keys;
    keys.reserve(std::size_t(count));
    for (int number = 0; number < count; ++number)
        keys.push_back(NodeKey(prefix, number, keyTail));
    // Only a full count of added keys counts as success; `added` grows either way.
    const int went = store.AddAll(keys, EmptyNodeText.toString());
    added += went;
    return went == count;
}

} // namespace

std::optional<NodeKeyParts> ParseNodeKey(QStringView key)
{
    NodeKeyParts parts;
    if (key.size() < 2 || !(key.back() == WindowedMarker || key.back() == NotWindowedMarker)
        || key[key.size() - 2] != u'_')
        return std::nullopt;
    parts.windowedMarker = key.back();
    QStringView rest = key.chopped(2);

    const auto encounter = std::find_if(EncounterWords.begin(), EncounterWords.end(),
                                        [&](QStringView word) { return chopWord(rest, word, u"__"); });
    if (encounter == EncounterWords.end())
        return std::nullopt;
    parts.encounterType = *encounter;

    const auto situation = std::find_if(SituationWords.begin(), SituationWords.end(),
                                        [&](QStringView word) { return chopWord(rest, word, u"_"); });
    if (situation == SituationWords.end())
        return std::nullopt;
    parts.situation = *situation;

    // Boss is tried first: "A0_BOB_BOSS" gives name "BOB". With "A0__BOSS", splitHead("A0_")
    // fails, so the name is "_BOSS" and boss stays false.
    if (rest.endsWith(BossSuffix) && splitHead(rest.chopped(BossSuffix.size()), parts)) {
        parts.boss = true;
        return parts;
    }
    if (!splitHead(rest, parts))
        return std::nullopt;
    return parts;
}

AddNodesResult AddNodeKeys(SpeechDictionary &store, int count, const QString &name,
                           const QString &bossSuffix, const QString &situation,
                           const QString &encounterType, const QString &windowedMarker,
                           const QString &prefix)
{
    using Outcome = AddNodesResult::Outcome;
    AddNodesResult result;
    // No nodes asked for: Added with nothing added.
    if (count <= 0)
        return result;
    if (!fits(store, count))
        return {Outcome::StoreFull, 0};

    const QString keyTail = KeyTail(name, bossSuffix, situation, encounterType, windowedMarker);
    if (addPass(store, count, prefix, keyTail, result.added))
        return result;

    // The prefix is taken: the whole batch goes in again under the prefix written twice.
    if (!fits(store, count))
        return {Outcome::StoreFull, result.added};
    // The room check above counts the first pass's records already in the store.
    result.outcome = addPass(store, count, prefix + prefix, keyTail, result.added)
            ? Outcome::AddedDoubled
            : Outcome::PrefixTaken;
    return result;
}

} // namespace records
