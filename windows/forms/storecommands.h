#pragma once

#include "records/nodekeys.h"
#include "records/speechdictionary.h"

#include <QString>
#include <QUndoCommand>

#include <utility>
#include <vector>

class frmSelect;

// Every change of the editor's record store is one of these commands, pushed
// on the editor's undo stack with frmSelect::pushStoreCommand: the push runs
// the change, Edit > Undo and Redo walk back and forth over it. Each command
// redraws both lists after its change, keys first, and leaves the selection as
// the change itself does: a stored text's row is selected again with the focus
// in the key list; every other change leaves no row selected. No command shows
// or hides a window.
class StoreCommand : public QUndoCommand
{
public:
    // Characters of keys and texts that the command keeps for undo and redo,
    // so the editor can hold its history to a budget.
    qsizetype heldChars() const { return m_heldChars; }

protected:
    StoreCommand(frmSelect *editor, const QString &text);
    records::SpeechDictionary &store() const;
    void redrawLists() const;

    frmSelect *const m_editor;
    qsizetype m_heldChars = 0;
};

// "Add Text to Selected": the text of a present key becomes `text`; the record
// keeps its place. Undo gives back the earlier text.
class StoreTextCommand final : public StoreCommand
{
public:
    StoreTextCommand(frmSelect *editor, const QString &key, const QString &text);
    void redo() override;
    void undo() override;

private:
    void setText(const QString &text);

    QString m_key;
    QString m_newText;
    QString m_oldText;
};

// "Remove Record" of a present key. Undo puts the record back at its place.
class RemoveRecordCommand final : public StoreCommand
{
public:
    RemoveRecordCommand(frmSelect *editor, const QString &key);
    void redo() override;
    void undo() override;

private:
    QString m_key;
    QString m_text;
    int m_position = -1;
};

// One batch of nodes from the add-node window's OK: the first run is
// AddNodeKeys, collisions and limits included, and writes its result to
// `*result`. A batch that adds nothing changes nothing and is not kept. Undo
// takes the batch's records out again; redo adds them back with "EMPTY".
class AddBatchCommand final : public StoreCommand
{
public:
    struct Request
    {
        int count = 0;
        QString name;
        QString bossSuffix;
        QString situation;
        QString encounterType;
        QString windowedMarker;
        QString prefix;
    };

    AddBatchCommand(frmSelect *editor, Request request, records::AddNodesResult *result);
    void redo() override;
    void undo() override;

private:
    Request m_request;
    records::AddNodesResult *m_result;
    std::vector<QString> m_keys; // the batch's records, in store order
    bool m_ran = false;
};

// The whole store replaced by `records`, in their order, as one step: Open,
// "Clear Database" and "New" (no records), and any other way of putting a
// whole set of records in place. A key repeated in `records` keeps its first
// place and its last text. The caller passes at most MaxRecords records. Undo
// and redo exchange the two sets of records in constant time, however many.
class ReplaceStoreCommand final : public StoreCommand
{
public:
    using Records = std::vector<std::pair<QString, QString>>;

    ReplaceStoreCommand(frmSelect *editor, const Records &records, const QString &text);
    void redo() override;
    void undo() override;

private:
    void exchange();

    records::SpeechDictionary m_other; // the records not in the store now
};
