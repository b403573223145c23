/*
 * Implements the undo steps. Each constructor reads the store as it stands, before the push runs
 * the command, keeps what it needs to go both ways and sets m_heldChars for the document's history
 * budget. Changes go through the base's forwarding helpers to SpeechDocument's private row
 * helpers, which emit the row signals. AddBatchCommand's first run alone works on the store
 * directly through recordsForBatch and emits rowsInserted itself.
 */
#include "document/storecommands.h"

#include "document/speechdocument.h"

#include <algorithm>

namespace {

// Counts key and text length of every record; an empty store gives 0.
qsizetype charsOf(const records::SpeechDictionary &store)
{
    qsizetype chars = 0;
    for (int i = 0; i < store.Count(); ++i)
        chars += store.keyAt(i).size() + store.itemAt(i).size();
    return chars;
}

} // namespace

StoreCommand::StoreCommand(SpeechDocument *document, const QString &text)
    : QUndoCommand(text), m_document(document)
{
}

const records::SpeechDictionary &StoreCommand::store() const
{
    return m_document->records();
}

void StoreCommand::setTextAt(int row, const QString &text)
{
    m_document->setTextAt(row, text);
}

void StoreCommand::setTextsAt(const std::vector<records::TextChange> &changes)
{
    m_document->setTextsAt(changes);
}

void StoreCommand::insertAt(int row, const QString &key, const QString &text)
{
    m_document->insertAt(row, key, text);
}

void StoreCommand::removeAt(int row)
{
    m_document->removeAt(row);
}

void StoreCommand::appendKeys(const std::vector<QString> &keys, const QString &text)
{
    m_document->appendKeys(keys, text);
}

void StoreCommand::removeLast(int rows)
{
    m_document->removeLast(rows);
}

void StoreCommand::exchangeAll(records::SpeechDictionary &other)
{
    m_document->exchangeAll(other);
}

// Changes made through this reference emit nothing; the caller must emit the row signals.
records::SpeechDictionary &StoreCommand::recordsForBatch()
{
    return m_document->m_store;
}

StoreTextCommand::StoreTextCommand(SpeechDocument *document, const QString &key, const QString &text)
    : StoreCommand(document, u"Add Text to Selected"_qs), m_key(key), m_newText(text)
{
    // A missing key leaves m_oldText empty; held is key plus both texts, so key 5, old 3 and new 4
    // give 12.
    const int position = store().indexOf(key);
    if (position >= 0)
        m_oldText = store().itemAt(position);
    m_heldChars = key.size() + m_oldText.size() + m_newText.size();
}

void StoreTextCommand::redo()
{
    // The row is found by key on each run; a missing key gives -1, which setTextAt ignores.
    setTextAt(store().indexOf(m_key), m_newText);
}

void StoreTextCommand::undo()
{
    setTextAt(store().indexOf(m_key), m_oldText);
}

SetTextsCommand::SetTextsCommand(SpeechDocument *document, std::vector<records::TextChange> changes,
                                 const QString &text)
    : StoreCommand(document, text), m_newTexts(std::move(changes))
{
    m_oldTexts.reserve(m_newTexts.size());
    for (const records::TextChange &change : m_newTexts) {
        // The positions must be valid rows. Every old text is read before any change, so a
        // position listed twice gets its original text both times and undo still ends on it.
        const QString &old = store().itemAt(change.position);
        m_oldTexts.push_back({change.position, old});
        m_heldChars += old.size() + change.text.size();
    }
}

void SetTextsCommand::redo()
{
    setTextsAt(m_newTexts);
}

void SetTextsCommand::undo()
{
    setTextsAt(m_oldTexts);
}

RemoveRecordCommand::RemoveRecordCommand(SpeechDocument *document, const QString &key)
    : StoreCommand(document, u"Remove Record"_qs), m_key(key)
{
    m_position = store().indexOf(key);
    if (m_position >= 0)
        m_text = store().itemAt(m_position);
    m_heldChars = m_key.size() + m_text.size();
}

void RemoveRecordCommand::redo()
{
    // Found again and its text read again on each redo, so undo reinserts at the row it was last
    // removed from.
    m_position = store().indexOf(m_key);
    // Nothing to remove leaves m_position at -1, and undo then puts nothing back.
    if (m_position < 0)
        return;
    m_text = store().itemAt(m_position);
    removeAt(m_position);
}

void RemoveRecordCommand::undo()
{
    if (m_position >= 0)
        insertAt(m_position, m_key, m_text);
}

// The estimate for prefix "ab", name "Joe" and the rest empty is 2*2+6+3+4 = 17 characters a key,
// so count 100 holds 1700 until the first run sets the real sum.
AddBatchCommand::AddBatchCommand(SpeechDocument *document, Request request, records::AddNodesResult *result)
    : StoreCommand(document, u"Add Speech Nodes"_qs), m_request(std::move(request)), m_result(result)
{
    // Every key is the prefix, written once or twice, a number and the tail.
    const qsizetype keyChars = 2 * m_request.prefix.size() + 6 + m_request.name.size()
                             + m_request.bossSuffix.size() + m_request.situation.size()
                             + m_request.encounterType.size() + m_request.windowedMarker.size() + 4;
    // A batch never adds more than the store holds, whatever count was asked for.
    m_heldChars = qsizetype(std::clamp(m_request.count, 0, records::SpeechDictionary::MaxRecords)) * keyChars;
}

void AddBatchCommand::redo()
{
    // Later redos append the kept keys with the empty-node text; undo took them from the end, so
    // they come back at the same rows.
    if (m_ran) {
        appendKeys(m_keys, records::EmptyNodeText.toString());
        return;
    }
    m_ran = true;
    // The batch is made in the store as records::AddNodeKeys makes it, then
    // told as one block of new rows at the end.
    records::SpeechDictionary &records = recordsForBatch();
    const int before = records.Count();
    const Request &r = m_request;
    const records::AddNodesResult result = records::AddNodeKeys(
        records, r.count, r.name, r.bossSuffix, r.situation, r.encounterType, r.windowedMarker, r.prefix);
    // Written only on the first run; the pointer is dropped because the caller's result does not
    // outlive the push.
    if (m_result)
        *m_result = result;
    m_result = nullptr;
    m_keys.reserve(std::size_t(result.added));
    // The batch's keys are the rows past `before`.
    for (int i = before; i < records.Count(); ++i)
        m_keys.push_back(records.keyAt(i));
    // The estimate gives way to the real key characters; redo adds the empty-node text, which is
    // not counted.
    m_heldChars = 0;
    for (const QString &key : m_keys)
        m_heldChars += key.size();
    // An obsolete command is deleted by the stack after the push, so an empty batch is no step.
    setObsolete(m_keys.empty());
    if (!m_keys.empty())
        emit m_document->rowsInserted(before, records.Count() - 1);
}

void AddBatchCommand::undo()
{
    removeLast(int(m_keys.size()));
}

ReplaceStoreCommand::ReplaceStoreCommand(SpeechDocument *document, records::SpeechDictionary records,
                                         const QString &text)
    : StoreCommand(document, text), m_other(std::move(records))
{
    // Both sets are held: the incoming records and the current ones, which trade places on every
    // run.
    m_heldChars = charsOf(m_other) + charsOf(store());
}

void ReplaceStoreCommand::redo()
{
    // The same exchange does both ways: after redo m_other holds the replaced records, and undo
    // swaps them back.
    exchangeAll(m_other);
}

void ReplaceStoreCommand::undo()
{
    exchangeAll(m_other);
}
