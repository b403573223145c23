/*
 * Finds and replaces a search string in the store's texts. A Finder pairs a QStringMatcher with
 * the case option and, for whole words, rejects any hit that touches a word character or a
 * marker's "n". FindInTexts walks the records round from a given spot. ReplaceAtSpot checks one
 * hit again before replacing it, and ReplaceInTexts rewrites every text at once. Both replacing
 * paths refuse a result that Windows-1252 cannot hold.
 */
#include "records/textreplace.h"

#include "records/windows1252.h"

#include <QStringMatcher>

namespace records {

namespace {

bool isMarkerN(QStringView text, qsizetype i)
{
    return text[i] == u'n' && i > 0 && text[i - 1] == u'\\';
}

// Letters, digits and accents belong to words; the "n" of a marker does not.
bool isWordCharacter(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    // A surrogate half is judged by the full character of its pair, whichever half `i` points at.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        const char32_t full = QChar::surrogateToUcs4(c, text[i + 1]);
        return QChar::isLetterOrNumber(full) || QChar::isMark(full);
    }
    if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) {
        const char32_t full = QChar::surrogateToUcs4(text[i - 1], c);
        return QChar::isLetterOrNumber(full) || QChar::isMark(full);
    }
    if (isMarkerN(text, i))
        return false;
    return c.isLetterOrNumber() || c.isMark();
}

bool isWholeWord(QStringView text, qsizetype start, qsizetype length)
{
    const qsizetype end = start + length;
    // The match must not begin on a marker's "n": searching "n" in "a\nb" finds a hit at 2, and it
    // is refused here.
    if (start > 0 && (isMarkerN(text, start) || isWordCharacter(text, start - 1)))
        return false;
    if (end < text.size() && (isMarkerN(text, end) || isWordCharacter(text, end)))
        return false;
    return true;
}

// Finds `what` in texts with the options, one skip table for every text.
class Finder final
{
public:
    Finder(QStringView what, const ReplaceOptions &options)
        : m_matcher(what, options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive),
          m_what(what),
          m_length(what.size()),
          m_wholeWords(options.wholeWords)
    {
    }

    // The first occurrence at or after `from`, or -1.
    qsizetype next(QStringView text, qsizetype from) const
    {
        if (m_length == 0)
            return -1;
        // A hit refused as part of a longer word moves the search on by one only, so a later
        // overlapping hit is still tried.
        for (qsizetype at = m_matcher.indexIn(text, from); at >= 0; at = m_matcher.indexIn(text, at + 1)) {
            if (!m_wholeWords || isWholeWord(text, at, m_length))
                return at;
        }
        return -1;
    }

    // Whether an occurrence begins exactly at `start`.
    bool at(QStringView text, qsizetype start) const
    {
        // Compares the span in place rather than searching, so a spot whose text has since
        // changed, or that now lies past its end, is refused.
        return m_length > 0 && start >= 0 && start <= text.size() - m_length
                && text.sliced(start, m_length).compare(m_what, m_matcher.caseSensitivity()) == 0
                && (!m_wholeWords || isWholeWord(text, start, m_length));
    }

    qsizetype length() const { return m_length; }

private:
    QStringMatcher m_matcher;
    // A view of the caller's string: the Finder must not outlive the `what` it was made from.
    QStringView m_what;
    qsizetype m_length;
    bool m_wholeWords;
};

} // namespace

std::optional<TextSpot> FindInTexts(const SpeechDictionary &store, QStringView what,
                                    const ReplaceOptions &options, int position, qsizetype from)
{
    const int count = store.Count();
    if (what.isEmpty() || count == 0)
        return std::nullopt;
    // `from` belonged to the out-of-range record, so it is dropped too.
    if (position < 0 || position >= count) {
        position = 0;
        from = 0;
    }
    const Finder finder(what, options);
    const QStringView first = store.itemAt(position);
    from = qBound(qsizetype(0), from, first.size());
    if (const qsizetype found = finder.next(first, from); found >= 0)
        return TextSpot{position, found, what.size()};
    for (int step = 1; step < count; ++step) {
        // Wraps round the store: with 3 records and position 2, the steps visit records 0 and 1.
        const int current = (position + step) % count;
        if (const qsizetype found = finder.next(store.itemAt(current), 0); found >= 0)
            return TextSpot{current, found, what.size()};
    }
    // Last, the part of the first text before `from`.
    if (const qsizetype found = finder.next(first, 0); found >= 0 && found < from)
        return TextSpot{position, found, what.size()};
    return std::nullopt;
}

ReplaceOneResult ReplaceAtSpot(QStringView text, const TextSpot &spot, QStringView what, QStringView with,
                               const ReplaceOptions &options)
{
    ReplaceOneResult result;
    // The spot must still hold `what` under the same options; a changed length or text gives
    // NotThere.
    if (spot.length != what.size() || !Finder(what, options).at(text, spot.start))
        return result;
    QString replaced;
    replaced.reserve(text.size() - what.size() + with.size());
    replaced.append(text.first(spot.start)).append(with).append(text.sliced(spot.start + what.size()));
    if (!AllInWindows1252(replaced)) {
        result.status = ReplaceOneResult::Status::Unstorable;
        return result;
    }
    result.status = ReplaceOneResult::Status::Replaced;
    result.text = std::move(replaced);
    // Find Next goes on after the inserted text, so a `with` that contains `what` is not found
    // again at once.
    result.resumeAt = spot.start + with.size();
    return result;
}

ReplaceAllResult ReplaceInTexts(const SpeechDictionary &store, QStringView what, QStringView with,
                                const ReplaceOptions &options)
{
    ReplaceAllResult result;
    const Finder finder(what, options);
    const qsizetype length = finder.length();
    for (int position = 0; position < store.Count(); ++position) {
        const QStringView text = store.itemAt(position);
        // For an empty `what` every next() returns -1, so Replace All changes nothing.
        qsizetype found = finder.next(text, 0);
        if (found < 0)
            continue;
        QString replaced;
        int changed = 0;
        qsizetype copied = 0;
        do {
            // An occurrence already reading exactly as `with` stays: `copied` stays behind it, so
            // it goes out with the text that follows. With matchCase off, replacing "bob" by "Bob"
            // rewrites only the other spellings.
            if (text.sliced(found, length) != with) {
                if (replaced.isNull())
                    replaced.reserve(text.size() + with.size() - length);
                replaced.append(text.sliced(copied, found - copied)).append(with);
                copied = found + length;
                ++changed;
            }
            // The search goes on after the occurrence, so hits never overlap and inserted text is
            // never searched.
            found = finder.next(text, found + length);
        } while (found >= 0);
        if (changed == 0)
            continue;
        replaced.append(text.sliced(copied));
        // A refused text adds nothing to the occurrence count.
        if (!AllInWindows1252(replaced)) {
            result.refusedKeys << store.keyAt(position);
            continue;
        }
        result.occurrences += changed;
        result.changes.push_back({position, std::move(replaced)});
    }
    return result;
}

} // namespace records
