#include "records/recordsearch.h"

#include "records/nodekeys.h"

#include <QStringMatcher>

namespace records {

namespace {

// Visits the positions after `after`, wrapping round, until `matches` says yes.
template<typename Matches>
int findFrom(const SpeechDictionary &store, int after, Matches matches)
{
    const int count = store.Count();
    if (count == 0)
        return -1;
    const int start = (after < 0 || after >= count) ? 0 : after + 1;
    for (int step = 0; step < count; ++step) {
        const int position = (start + step) % count;
        if (matches(position))
            return position;
    }
    return -1;
}

} // namespace

int FindRecord(const SpeechDictionary &store, QStringView text, int after)
{
    if (text.isEmpty())
        return -1;
    // One skip table for the whole walk instead of one search set-up per string.
    const QStringMatcher matcher(text, Qt::CaseInsensitive);
    return findFrom(store, after, [&](int position) {
        return matcher.indexIn(QStringView(store.keyAt(position))) >= 0
                || matcher.indexIn(QStringView(store.itemAt(position))) >= 0;
    });
}

int FindEmptyRecord(const SpeechDictionary &store, int after)
{
    return findFrom(store, after, [&](int position) { return store.itemAt(position) == EmptyNodeText; });
}

} // namespace records
