#include "nodekeys.h"

namespace records {

QString KeyTail(const QString &name, const QString &bossSuffix, const QString &situation,
                const QString &encounterType, const QString &windowedMarker)
{
    return name + bossSuffix + u'_' + situation + QStringLiteral("__") + encounterType + u'_' + windowedMarker;
}

QString NodeKey(const QString &prefix, int number, const QString &keyTail)
{
    return prefix + QString::number(number) + u'_' + keyTail;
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
    const QString text = EmptyNodeText.toString();
    for (int number = 0; number < count; ++number) {
        if (store.Add(NodeKey(prefix, number, keyTail), text) != SpeechDictionary::Result::Ok)
            return false;
        ++added;
    }
    return true;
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
