#include "records/speechstats.h"

#include "records/nodekeys.h"

#include <QHash>

#include <cstring>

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

// True when the first run of digits that an underscore follows ends `head`:
// then a key made of `head` and a known rest splits where that rest begins.
bool numberEnds(QStringView head)
{
    const qsizetype size = head.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (!isDigit(head[i]))
            continue;
        qsizetype end = i;
        while (end < size && isDigit(head[end]))
            ++end;
        if (end < size && head[end] == u'_')
            return end + 1 == size;
        i = end;
    }
    return false;
}

void add(SpeechCounts &to, const SpeechCounts &counts)
{
    to.records += counts.records;
    to.empty += counts.empty;
    to.filled += counts.filled;
    to.overLimits += counts.overLimits;
    to.words += counts.words;
    to.characters += counts.characters;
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

    // Neighbouring records mostly belong to one batch: keys that differ only in
    // their number share everything from the name on. That rest of the last
    // node key is compared first, and only a new rest is read part by part.
    // The records of such a run are counted together and added to their
    // character and situation when the run ends.
    QHash<QString, int> characterIndex;
    QStringView lastRest;
    int runCharacter = -1; // -1: the run is of other keys
    int runSituation = -1;
    SpeechCounts run;
    const auto endRun = [&] {
        if (runCharacter < 0) {
            add(stats.otherKeys, run);
        } else {
            add(stats.characters[std::size_t(runCharacter)].counts, run);
            add(stats.situations[std::size_t(runSituation)].counts, run);
        }
        add(stats.total, run);
        run = {};
    };

    const bool judge = limits.any();
    for (int position = 0; position < store.Count(); ++position) {
        const QStringView key = store.keyAt(position);
        const qsizetype restSize = lastRest.size();
        const bool sameRest = restSize > 0 && key.size() > restSize
            && std::memcmp(key.data() + (key.size() - restSize), lastRest.data(),
                           std::size_t(restSize) * sizeof(QChar)) == 0
            && numberEnds(key.chopped(restSize));
        if (!sameRest) {
            endRun();
            const std::optional<NodeKeyParts> parts = ParseNodeKey(key);
            if (!parts) {
                lastRest = {};
                runCharacter = -1;
            } else {
                lastRest = key.sliced(parts->name.data() - key.data());
                runSituation = int(std::find(SituationWords.begin(), SituationWords.end(), parts->situation)
                                   - SituationWords.begin());
                QString title = parts->name.toString();
                if (parts->boss)
                    title += u"_BOSS";
                title.append(u" (").append(parts->encounterType).append(u')');
                const auto found = characterIndex.constFind(title);
                if (found != characterIndex.cend()) {
                    runCharacter = *found;
                } else {
                    runCharacter = int(stats.characters.size());
                    characterIndex.insert(title, runCharacter);
                    stats.characters.push_back({title, {}});
                }
            }
        }

        const QString &text = store.itemAt(position);
        ++run.records;
        if (text.size() == EmptyNodeText.size()
            && std::memcmp(text.constData(), EmptyNodeText.data(), sizeof(char16_t) * EmptyNodeText.size()) == 0) {
            ++run.empty;
            continue;
        }
        const TextMeasure measure = MeasureText(text);
        ++run.filled;
        run.words += measure.words;
        run.characters += measure.characters;
        run.overLimits += judge && JudgeLimits(measure, limits).over();
    }
    endRun();
    return stats;
}

} // namespace records
