/*
 * Carries out the record-store undo commands: each reaches the store through the editor, changes
 * it in redo or undo, then redraws both lists. A constructor runs before the push runs the first
 * redo, so what it reads is the store before the change. Each command keeps m_heldChars for the
 * history budget; the batch command replaces its estimate with the real key sizes after its first
 * run.
 */
#include "windows/forms/storecommands.h"

#include "windows/forms/frmselect.h"
#include "windows/forms/mdlkeyfield.h"

#include <algorithm>

namespace {

// Adds key and text lengths over every record: ("AB", "xyz") and ("C", "") give 2+3+1+0 = 6, and
// an empty store gives 0.
qsizetype charsOf(const records::SpeechDictionary &store)
{
    qsizetype chars = 0;
    for (int i = 0; i < store.Count(); ++i)
        chars += store.keyAt(i).size() + store.itemAt(i).size();
    return chars;
}

} // namespace

StoreCommand::StoreCommand(frmSelect *editor, const QString &text)
    : QUndoCommand(text), m_editor(editor)
{
}

records::SpeechDictionary &StoreCommand::store() const
{
    return m_editor->mMyDictionary();
}

void StoreCommand::redrawLists() const
{
    m_editor->ListKeys();
    m_editor->ListItems();
}

StoreTextCommand::StoreTextCommand(frmSelect *editor, const QString &key, const QString &text)
    : StoreCommand(editor, u"Add Text to Selected"_qs), m_key(key), m_newText(text)
{
    const int position = store().indexOf(key);
    if (position >= 0)
        m_oldText = store().itemAt(position);
    m_heldChars = key.size() + m_oldText.size() + m_newText.size();
}

void StoreTextCommand::redo()
{
    setText(m_newText);
}

void StoreTextCommand::undo()
{
    setText(m_oldText);
}

void StoreTextCommand::setText(const QString &text)
{
    store().SetItem(m_key, text);
    redrawLists();
    m_editor->selectStoredRow(store().indexOf(m_key));
}

RemoveRecordCommand::RemoveRecordCommand(frmSelect *editor, const QString &key)
    : StoreCommand(editor, u"Remove Record"_qs), m_key(key)
{
    m_position = store().indexOf(key);
    if (m_position >= 0)
        m_text = store().itemAt(m_position);
    m_heldChars = m_key.size() + m_text.size();
}

void RemoveRecordCommand::redo()
{
    // Read again on every redo, so undo puts the record back where it stood at the latest removal,
    // not where it stood when the command was made.
    m_position = store().indexOf(m_key);
    if (m_position >= 0)
        m_text = store().itemAt(m_position);
    store().Remove(m_key);
    redrawLists();
}

void RemoveRecordCommand::undo()
{
    // Position -1 means the key was absent and nothing was removed, so undo only redraws.
    if (m_position >= 0)
        store().insertAt(m_position, m_key, m_text);
    redrawLists();
}

// Until the first redo the size is an estimate: count 5, a one-character prefix, a three-character
// name and the other parts empty give 5 × (2+6+3+4) = 75; a negative count gives 0.
AddBatchCommand::AddBatchCommand(frmSelect *editor, Request request, records::AddNodesResult *result)
    : StoreCommand(editor, u"Add Speech Nodes"_qs), m_request(std::move(request)), m_result(result)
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
    records::SpeechDictionary &records = store();
    // Only the first redo, run by the push, calls AddNodeKeys; later redos put back the keys it
    // made without running its checks again.
    if (!m_ran) {
        m_ran = true;
        const Request &r = m_request;
        const records::AddNodesResult result = mdlKeyField::AddNodeKeys(
            r.count, r.name, r.bossSuffix, r.situation, r.encounterType, r.windowedMarker, r.prefix);
        if (m_result)
            *m_result = result;
        // Cleared so that only the first run writes the caller's result.
        m_result = nullptr;
        // The batch's records are the last ones: every node goes in at the end.
        m_keys.reserve(std::size_t(result.added));
        for (int i = records.Count() - result.added; i < records.Count(); ++i)
            m_keys.push_back(records.keyAt(i));
        m_heldChars = 0;
        for (const QString &key : m_keys)
            m_heldChars += key.size();
        // A batch that added nothing is marked obsolete, and QUndoStack drops it rather than
        // keeping it as a step.
        setObsolete(m_keys.empty());
    } else {
        records.AddAll(m_keys, records::EmptyNodeText.toString());
    }
    redrawLists();
}

void AddBatchCommand::undo()
{
    records::SpeechDictionary &records = store();
    // From the end, where removing moves no other record.
    for (auto key = m_keys.crbegin(); key != m_keys.crend(); ++key)
        records.Remove(*key);
    redrawLists();
}

ReplaceStoreCommand::ReplaceStoreCommand(frmSelect *editor, const Records &records,
                                         const QString &text)
    : StoreCommand(editor, text)
{
    for (const auto &[key, recordText] : records)
        m_other.SetItem(key, recordText);
    // Both sets are counted, since after each exchange the command holds whichever set is out of
    // the store.
    m_heldChars = charsOf(m_other) + charsOf(store());
}

void ReplaceStoreCommand::redo()
{
    exchange();
}

void ReplaceStoreCommand::undo()
{
    exchange();
}

// Redo and undo are the same swap, so two calls in a row leave the store as it began.
void ReplaceStoreCommand::exchange()
{
    store().swapRecords(m_other);
    redrawLists();
}
