#include "speechstats.h"

#include "nodekeys.h"

#include <QHash>

namespace records {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Strips `word` and an underscore before it from the end of `rest`.
bool chopWord(QStringView &rest, QStringView word, QStringView before)
{
    if (rest.size() <= word.size() + before.size() || !rest.endsWith(word)
        || !rest.chopped(word.size()).endsWith(before))
        return false;
    rest.chop(word.size() + before.size());
    return true;
}

// Splits "prefix number _ name" at the first run of digits with an underscore after it.
bool splitHead(QStringView head, NodeKeyParts &parts)
{
    const qsizetype size = head.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (!isDigit(head[i]))
            continue;
        qsizetype end = i;
        while (end < size && isDigit(head[end]))
            ++end;
        if (end + 1 < size && head[end] == u'_') {
            parts.prefix = head.first(i);
            parts.number = head.sliced(i, end - i);
            parts.name = head.sliced(end + 1);
            return true;
        }
        i = end;
    }
    return false;
}

void count(SpeechCounts &counts, bool empty, const TextMeasure *measure, bool over)
{
    ++counts.records;
    if (empty) {
        ++counts.empty;
        return;
    }
    ++counts.filled;
    counts.words += measure->words;
    counts.characters += measure->characters;
    counts.overLimits += over;
}

} // namespace

std::optional<NodeKeyParts> ParseNodeKey(QStringView key)
{
    NodeKeyParts parts;
    if (key.size() < 2 || !(key.back() == u'W' || key.back() == u'F') || key[key.size() - 2] != u'_')
        return std::nullopt;
    parts.windowedMarker = key.back();
    QStringView rest = key.chopped(2);

    static constexpr std::array<QStringView, 3> EncounterTypes = {u"GOOD", u"BAD", u"NEUTRAL"};
    const auto encounter = std::find_if(EncounterTypes.begin(), EncounterTypes.end(),
                                        [&](QStringView word) { return chopWord(rest, word, u"__"); });
    if (encounter == EncounterTypes.end())
        return std::nullopt;
    parts.encounterType = *encounter;

    const auto situation = std::find_if(SituationWords.begin(), SituationWords.end(),
                                        [&](QStringView word) { return chopWord(rest, word, u"_"); });
    if (situation == SituationWords.end())
        return std::nullopt;
    parts.situation = *situation;

    // "_BOSS" belongs to the name only when the name would be empty without it.
    QStringView withoutBoss = rest;
    if (withoutBoss.endsWith(u"_BOSS")) {
        withoutBoss.chop(5);
        if (splitHead(withoutBoss, parts)) {
            parts.boss = true;
            return parts;
        }
    }
    if (!splitHead(rest, parts))
        return std::nullopt;
    return parts;
}

SpeechStats ComputeSpeechStats(const SpeechDictionary &store, const BoxLimits &limits)
{
    SpeechStats stats;
    for (const QStringView word : SituationWords)
        stats.situations.push_back({word.toString(), {}});

    // Neighbouring records mostly belong to one character: the last one is
    // compared first, and the table is asked only when the character changes.
    QHash<QString, int> characterIndex;
    QStringView lastName;
    bool lastBoss = false;
    QStringView lastEncounter;
    int lastCharacter = -1;

    const bool judge = limits.any();
    for (int position = 0; position < store.Count(); ++position) {
        const QString &text = store.itemAt(position);
        const bool empty = text == EmptyNodeText;
        TextMeasure measure;
        bool over = false;
        if (!empty) {
            measure = MeasureText(text);
            over = judge && JudgeLimits(measure, limits).over();
        }
        count(stats.total, empty, &measure, over);

        const std::optional<NodeKeyParts> parts = ParseNodeKey(store.keyAt(position));
        if (!parts) {
            count(stats.otherKeys, empty, &measure, over);
            continue;
        }
        const auto situation = std::find(SituationWords.begin(), SituationWords.end(),
                                         parts->situation);
        count(stats.situations[std::size_t(situation - SituationWords.begin())].counts, empty,
              &measure, over);

        if (lastCharacter < 0 || parts->name != lastName || parts->boss != lastBoss
            || parts->encounterType != lastEncounter) {
            QString title = parts->name.toString();
            if (parts->boss)
                title += u"_BOSS";
            title.append(u" (").append(parts->encounterType).append(u')');
            const auto found = characterIndex.constFind(title);
            if (found != characterIndex.cend()) {
                lastCharacter = *found;
            } else {
                lastCharacter = int(stats.characters.size());
                characterIndex.insert(title, lastCharacter);
                stats.characters.push_back({title, {}});
            }
            lastName = parts->name;
            lastBoss = parts->boss;
            lastEncounter = parts->encounterType;
        }
        count(stats.characters[std::size_t(lastCharacter)].counts, empty, &measure, over);
    }
    return stats;
}

} // namespace records
