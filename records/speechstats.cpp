#include "records/speechstats.h"

#include "records/nodekeys.h"

#include <QHash>

#include <cstring>

namespace records {

namespace {

// True when the number of a node key ends `head`: then a key made of `head`
// and a known rest splits where that rest begins.
bool numberEnds(QStringView head)
{
    const qsizetype separator = NodeNumberSeparator(head);
    return separator >= 0 && separator + 1 == head.size();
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
                    title += BossSuffix;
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
