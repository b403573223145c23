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

// Adds the counts, or takes them away with a sign of -1.
void add(SpeechCounts &to, const SpeechCounts &counts, int sign = 1)
{
    to.records += sign * counts.records;
    to.empty += sign * counts.empty;
    to.filled += sign * counts.filled;
    to.overLimits += sign * counts.overLimits;
    to.words += sign * counts.words;
    to.characters += sign * counts.characters;
}

} // namespace

namespace {

// Reads keys into the character and situation that their statistics go to;
// the one place where statistics look into a key. Neighbouring records mostly
// belong to one batch: keys that differ only in their number share everything
// from the name on. That rest of the last node key is compared first, and only
// a key with a new rest is read part by part.
class KeyReader final
{
public:
    // True when `key` goes to the same groups as the last key read.
    bool sameAsLast(QStringView key) const
    {
        const qsizetype restSize = m_lastRest.size();
        return restSize > 0 && key.size() > restSize
            && std::memcmp(key.data() + (key.size() - restSize), m_lastRest.data(),
                           std::size_t(restSize) * sizeof(QChar)) == 0
            && numberEnds(key.chopped(restSize));
    }

    // Reads a key; false when it is no node key. `key` must outlive the next
    // sameAsLast.
    bool read(QStringView key)
    {
        const std::optional<NodeKeyParts> parts = ParseNodeKey(key);
        if (!parts) {
            m_lastRest = {};
            return false;
        }
        m_lastRest = key.sliced(parts->name.data() - key.data());
        m_situation = int(std::find(SituationWords.begin(), SituationWords.end(), parts->situation)
                          - SituationWords.begin());
        m_title = parts->name.toString();
        if (parts->boss)
            m_title += BossSuffix;
        m_title.append(u" (").append(parts->encounterType).append(u')');
        return true;
    }

    // The character's title, like "BOB_BOSS (BAD)", and the situation's place
    // in SituationWords, of the last node key read.
    const QString &title() const { return m_title; }
    int situation() const { return m_situation; }

private:
    QStringView m_lastRest;
    QString m_title;
    int m_situation = 0;
};

// Adds one record with this text to `counts`.
void countText(SpeechCounts &counts, const QString &text, const BoxLimits &limits, bool judge)
{
    ++counts.records;
    if (text.size() == EmptyNodeText.size()
        && std::memcmp(text.constData(), EmptyNodeText.data(), sizeof(char16_t) * EmptyNodeText.size()) == 0) {
        ++counts.empty;
        return;
    }
    const TextMeasure measure = MeasureText(text);
    ++counts.filled;
    counts.words += measure.words;
    counts.characters += measure.characters;
    counts.overLimits += judge && JudgeLimits(measure, limits).over();
}

std::vector<SpeechStats::Group> situationGroups()
{
    std::vector<SpeechStats::Group> groups;
    groups.reserve(SituationWords.size());
    for (const QStringView word : SituationWords)
        groups.push_back({word.toString(), {}});
    return groups;
}

} // namespace

SpeechStats ComputeSpeechStats(const SpeechDictionary &store, const BoxLimits &limits)
{
    SpeechStats stats;
    stats.situations = situationGroups();

    // The records of a run of keys with one rest are counted together and
    // added to their character and situation when the run ends.
    QHash<QString, int> characterIndex;
    KeyReader reader;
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
        if (!reader.sameAsLast(key)) {
            endRun();
            if (!reader.read(key)) {
                runCharacter = -1;
            } else {
                runSituation = reader.situation();
                const auto found = characterIndex.constFind(reader.title());
                if (found != characterIndex.cend()) {
                    runCharacter = *found;
                } else {
                    runCharacter = int(stats.characters.size());
                    characterIndex.insert(reader.title(), runCharacter);
                    stats.characters.push_back({reader.title(), {}});
                }
            }
        }
        countText(run, store.itemAt(position), limits, judge);
    }
    endRun();
    return stats;
}

void LiveSpeechStats::reset(const SpeechDictionary &store, const BoxLimits &limits)
{
    m_limits = limits;
    m_rows.clear();
    m_total = {};
    m_otherKeys = {};
    m_situations = {};
    m_characters.clear();
    m_characterIndex.clear();
    m_order.clear();
    inserted(store, 0, store.Count() - 1);
}

void LiveSpeechStats::count(const Row &row, int sign)
{
    add(m_total, row.counts, sign);
    if (row.character < 0) {
        add(m_otherKeys, row.counts, sign);
        return;
    }
    add(m_characters[std::size_t(row.character)].counts, row.counts, sign);
    add(m_situations[std::size_t(row.situation)], row.counts, sign);
}

void LiveSpeechStats::textChanged(const SpeechDictionary &store, int row)
{
    Row &changed = m_rows[std::size_t(row)];
    count(changed, -1);
    changed.counts = {};
    countText(changed.counts, store.itemAt(row), m_limits, m_limits.any());
    count(changed, +1);
}

void LiveSpeechStats::inserted(const SpeechDictionary &store, int first, int last)
{
    if (last < first)
        return;
    std::vector<Row> rows;
    rows.reserve(std::size_t(last - first + 1));
    KeyReader reader;
    Row row{-1, 0, {}};
    const bool judge = m_limits.any();
    for (int position = first; position <= last; ++position) {
        const QStringView key = store.keyAt(position);
        if (!reader.sameAsLast(key)) {
            row.character = -1;
            if (reader.read(key)) {
                row.situation = reader.situation();
                const auto found = m_characterIndex.constFind(reader.title());
                if (found != m_characterIndex.cend()) {
                    row.character = *found;
                } else {
                    row.character = int(m_characters.size());
                    m_characterIndex.insert(reader.title(), row.character);
                    m_characters.push_back({reader.title(), {}});
                }
            }
        }
        row.counts = {};
        countText(row.counts, store.itemAt(position), m_limits, judge);
        count(row, +1);
        rows.push_back(row);
    }
    const bool atEnd = first == int(m_rows.size());
    m_rows.insert(m_rows.begin() + first, rows.cbegin(), rows.cend());
    if (!atEnd) {
        if (firstRecordsMoved(rows, first))
            orderCharacters();
        return;
    }
    // Rows added at the end come after every character's first record.
    std::vector<char> listed(m_characters.size(), 0);
    for (const int character : m_order)
        listed[std::size_t(character)] = 1;
    for (const Row &added : rows) {
        if (added.character >= 0 && !listed[std::size_t(added.character)]) {
            listed[std::size_t(added.character)] = 1;
            m_order.push_back(added.character);
        }
    }
}

void LiveSpeechStats::removed(int first, int last)
{
    if (last < first)
        return;
    const auto begin = m_rows.begin() + first;
    const auto end = m_rows.begin() + last + 1;
    for (auto row = begin; row != end; ++row)
        count(*row, -1);
    const bool moved = firstRecordsMoved({begin, end}, first);
    m_rows.erase(begin, end);
    if (moved)
        orderCharacters();
}

bool LiveSpeechStats::firstRecordsMoved(const std::vector<Row> &rows, int first) const
{
    std::vector<int> characters;
    for (const Row &row : rows) {
        if (row.character >= 0 && std::find(characters.cbegin(), characters.cend(), row.character) == characters.cend())
            characters.push_back(row.character);
    }
    for (const int character : characters) {
        if (m_characters[std::size_t(character)].counts.records == 0
            || std::find(m_order.cbegin(), m_order.cend(), character) == m_order.cend())
            return true;
        // Rows of one character mostly stand together, so an earlier record is
        // usually found at once.
        bool earlier = false;
        for (int row = first - 1; row >= 0 && !earlier; --row)
            earlier = m_rows[std::size_t(row)].character == character;
        if (!earlier)
            return true;
    }
    return false;
}

void LiveSpeechStats::orderCharacters()
{
    m_order.clear();
    std::vector<char> listed(m_characters.size(), 0);
    for (const Row &row : m_rows) {
        if (row.character >= 0 && !listed[std::size_t(row.character)]) {
            listed[std::size_t(row.character)] = 1;
            m_order.push_back(row.character);
        }
    }
}

SpeechStats LiveSpeechStats::stats() const
{
    SpeechStats stats;
    stats.total = m_total;
    stats.otherKeys = m_otherKeys;
    stats.situations = situationGroups();
    for (std::size_t situation = 0; situation < m_situations.size(); ++situation)
        stats.situations[situation].counts = m_situations[situation];
    stats.characters.reserve(m_order.size());
    for (const int character : m_order)
        stats.characters.push_back(m_characters[std::size_t(character)]);
    return stats;
}

} // namespace records
