/*
 * Carries out each public change by building a StoreCommand and pushing it onto the undo stack,
 * whose push runs the command's redo at once. The commands call back into the private row helpers,
 * which change m_store and emit the matching row signal. push trims the history to the character
 * budget before every step. The stack's clean and index signals drive savedStateChanged through
 * the cached m_wasUnsaved. The held text sits outside the stack: each holdTextForAMoment needs an
 * endHeldText to put the store back.
 */
#include "document/speechdocument.h"

#include "document/storecommands.h"

#include <QUndoStack>

#include <utility>

SpeechDocument::SpeechDocument(QObject *parent) : QObject(parent), m_undoStack(new QUndoStack(this))
{
    m_undoStack->setUndoLimit(HistoryLimit);
    // Emits only on a real flip of hasUnsavedRecords(); m_wasUnsaved caches the last answer told,
    // so a change that leaves the answer as it was emits nothing.
    const auto tellSavedState = [this] {
        if (m_wasUnsaved != hasUnsavedRecords()) {
            m_wasUnsaved = !m_wasUnsaved;
            emit savedStateChanged();
        }
    };
    // Both signals are needed: setClean and resetClean move the clean state without the index,
    // while a step on an empty store moves the index and the count, not the clean state.
    connect(m_undoStack, &QUndoStack::cleanChanged, this, tellSavedState);
    connect(m_undoStack, &QUndoStack::indexChanged, this, tellSavedState);
}

SpeechDocument::~SpeechDocument()
{
    // The stack goes with its commands, which must not tell a half-gone document.
    m_undoStack->disconnect(this);
}

bool SpeechDocument::storeText(const QString &key, const QString &text)
{
    // Checked before the push because the push runs the command at once; a missing key gives false
    // and no step.
    if (!m_store.contains(key))
        return false;
    push(new StoreTextCommand(this, key, text));
    return true;
}

bool SpeechDocument::removeRecord(const QString &key)
{
    if (!m_store.contains(key))
        return false;
    push(new RemoveRecordCommand(this, key));
    return true;
}

records::AddNodesResult SpeechDocument::addNodeKeys(int count, const QString &name, const QString &bossSuffix,
                                                    const QString &situation, const QString &encounterType,
                                                    const QString &windowedMarker, const QString &prefix)
{
    // The push runs the command's first redo, which fills this through the pointer before push
    // returns.
    records::AddNodesResult result;
    push(new AddBatchCommand(this, {count, name, bossSuffix, situation, encounterType, windowedMarker, prefix},
                             &result));
    return result;
}

int SpeechDocument::replaceAll(const Records &records, const QString &command)
{
    // Only empty over empty is skipped; an empty list over a filled store is still a step, which
    // is how the store gets emptied.
    if (records.empty() && m_store.Count() == 0)
        return 0;
    records::SpeechDictionary next;
    int left = 0;
    for (const auto &[key, text] : records) {
        // Once MaxRecords keys are in, a repeated key still updates its text, but a new key only
        // counts in `left`. Were MaxRecords 2, keys a, b, a, c give a (with the second a's text)
        // and b, and return 1.
        if (next.Count() < MaxRecords || next.contains(key))
            next.SetItem(key, text);
        else
            ++left;
    }
    push(new ReplaceStoreCommand(this, std::move(next), command));
    return left;
}

bool SpeechDocument::setTexts(std::vector<records::TextChange> changes, const QString &command)
{
    if (changes.empty())
        return false;
    push(new SetTextsCommand(this, std::move(changes), command));
    return true;
}

void SpeechDocument::holdTextForAMoment(const QString &key, const QString &text)
{
    // Taken before the change: a present key's row keeps its place and its old text is saved; an
    // absent key is appended as the last row.
    const int row = m_store.indexOf(key);
    m_holding = true;
    m_heldKey = key;
    m_heldWasPresent = row >= 0;
    if (row >= 0) {
        m_heldText = m_store.itemAt(row);
        m_store.SetItem(key, text);
        emit textChanged(row);
    } else {
        m_store.SetItem(key, text);
        emit rowsInserted(m_store.Count() - 1, m_store.Count() - 1);
    }
}

void SpeechDocument::endHeldText()
{
    // Without a hold in force this does nothing, so endHeldText may be called more than once.
    if (!m_holding)
        return;
    m_holding = false;
    const int row = m_store.indexOf(m_heldKey);
    if (m_heldWasPresent) {
        m_store.SetItem(m_heldKey, m_heldText);
        emit textChanged(row);
    } else {
        // The key was not there before the hold, so its record goes again.
        m_store.Remove(m_heldKey);
        emit rowsRemoved(row, row);
    }
    m_heldText.clear();
}

void SpeechDocument::undo()
{
    m_undoStack->undo();
}

void SpeechDocument::redo()
{
    m_undoStack->redo();
}

qsizetype SpeechDocument::historyChars() const
{
    qsizetype chars = 0;
    // Sums every command the stack holds, the undone ones too; each command on the stack is taken
    // to be a StoreCommand.
    for (int i = 0; i < m_undoStack->count(); ++i)
        chars += static_cast<const StoreCommand *>(m_undoStack->command(i))->heldChars();
    return chars;
}

bool SpeechDocument::hasUnsavedRecords() const
{
    // An empty store never counts as unsaved, whatever the stack's clean state.
    return m_store.Count() > 0 && !m_undoStack->isClean();
}

void SpeechDocument::markSaved()
{
    // setClean emits cleanChanged, which runs the constructor's check and so savedStateChanged
    // when needed.
    m_undoStack->setClean();
    emit saved();
}

void SpeechDocument::setProfile(const CharacterProfile &profile)
{
    if (profile == m_profile)
        return;
    m_profile = profile;
    emit profileChanged();
}

// For example, with 10,000,000 characters held and a step of 7,000,000, the sum passes
// HistoryBudget (16,777,216), so the stack is cleared and only the new step stays.
void SpeechDocument::push(StoreCommand *command)
{
    // The newest step is kept whatever its size; the older ones go first.
    if (historyChars() + command->heldChars() > HistoryBudget && m_undoStack->count() > 0) {
        const bool wasClean = m_undoStack->isClean();
        m_undoStack->clear();
        // The save point went with the steps unless the store stands on it.
        if (!wasClean)
            m_undoStack->resetClean();
    }
    m_undoStack->push(command);
}

void SpeechDocument::setTextAt(int row, const QString &text)
{
    // StoreTextCommand passes -1 when its key is gone; that row changes nothing and emits nothing.
    if (row < 0)
        return;
    m_store.setItemAt(row, text);
    emit textChanged(row);
}

void SpeechDocument::setTextsAt(const std::vector<records::TextChange> &changes)
{
    // The earlier value is put back afterwards, so settingTexts() is true while each textChanged
    // of the batch is emitted.
    const bool wasSetting = std::exchange(m_settingTexts, true);
    for (const records::TextChange &change : changes)
        setTextAt(change.position, change.text);
    m_settingTexts = wasSetting;
}

void SpeechDocument::insertAt(int row, const QString &key, const QString &text)
{
    // A refused insert changes nothing and emits nothing.
    if (m_store.insertAt(row, key, text) != records::SpeechDictionary::Result::Ok)
        return;
    // The signal uses the row the store gave the key.
    const int at = m_store.indexOf(key);
    emit rowsInserted(at, at);
}

void SpeechDocument::removeAt(int row)
{
    const QString key = m_store.keyAt(row);
    m_store.Remove(key);
    emit rowsRemoved(row, row);
}

void SpeechDocument::appendKeys(const std::vector<QString> &keys, const QString &text)
{
    const int first = m_store.Count();
    // The signal covers only as many rows as AddAll reports added; none added, no signal.
    const int added = m_store.AddAll(keys, text);
    if (added > 0)
        emit rowsInserted(first, first + added - 1);
}

void SpeechDocument::removeLast(int rows)
{
    if (rows <= 0)
        return;
    const int last = m_store.Count() - 1;
    // From the end, where removing moves no other record.
    for (int row = last; row > last - rows; --row) {
        const QString key = m_store.keyAt(row);
        m_store.Remove(key);
    }
    // With 10 records and rows 3, rows 9, 8 and 7 go and the signal is 7..9.
    emit rowsRemoved(last - rows + 1, last);
}

void SpeechDocument::exchangeAll(records::SpeechDictionary &other)
{
    // Rows are not told one by one here; views rebuild on allReplaced.
    m_store.swapRecords(other);
    emit allReplaced();
}
