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
    char *end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    QString key(prefix.size() + (end - digits) + 1 + keyTail.size(), Qt::Uninitialized);
    QChar *out = std::copy(prefix.cbegin(), prefix.cend(), key.data());
    out = std::transform(digits, end, out, [](char digit) { return QChar(QLatin1Char(digit)); });
    *out++ = u'_';
    std::copy(keyTail.cbegin(), keyTail.cend(), out);
    return key;
}

namespace {

bool fits(const SpeechDictionary &store, int count)
{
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
    const int went = store.AddAll(keys, EmptyNodeText.toString());
    added += went;
    return went == count;
}

} // namespace

AddNodesResult AddNodeKeys(SpeechDictionary &store, int count, const QString &name,
                           const QString &bossSuffix, const QString &situation,
                           const QString &encounterType, const QString &windowedMarker,
                           const QString &prefix)
{
    using Outcome = AddNodesResult::Outcome;
    AddNodesResult result;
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
    result.outcome = addPass(store, count, prefix + prefix, keyTail, result.added)
            ? Outcome::AddedDoubled
            : Outcome::PrefixTaken;
    return result;
}

} // namespace records
