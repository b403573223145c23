#pragma once

#include "records/nodekeys.h"
#include "records/speechdictionary.h"
#include "records/textreplace.h"

#include <QString>
#include <QUndoCommand>

#include <vector>

class SpeechDocument;

// Every change of the records is one of these commands on the document's undo
// stack: the push runs the change, Undo and Redo walk back and forth over it.
// A command changes the document and nothing else; the document tells the
// views at row level.
class StoreCommand : public QUndoCommand
{
public:
    // Characters of keys and texts that the command keeps for undo and redo,
    // so the document can hold its history to a budget.
    qsizetype heldChars() const { return m_heldChars; }

protected:
    StoreCommand(SpeechDocument *document, const QString &text);
    const records::SpeechDictionary &store() const;
    void setTextAt(int row, const QString &text);
    void setTextsAt(const std::vector<records::TextChange> &changes);
    void insertAt(int row, const QString &key, const QString &text);
    void removeAt(int row);
    void appendKeys(const std::vector<QString> &keys, const QString &text);
    void removeLast(int rows);
    void exchangeAll(records::SpeechDictionary &other);
    records::SpeechDictionary &recordsForBatch();

    SpeechDocument *const m_document;
    qsizetype m_heldChars = 0;
};

// "Add Text to Selected": the text of a present key becomes `text`; the record
// keeps its place. Undo gives back the earlier text.
class StoreTextCommand final : public StoreCommand
{
public:
    StoreTextCommand(SpeechDocument *document, const QString &key, const QString &text);
    void redo() override;
    void undo() override;

private:
    QString m_key;
    QString m_newText;
    QString m_oldText;
};

// Several texts changed at once, by their positions (Replace All). Undo gives
// every one its earlier text back.
class SetTextsCommand final : public StoreCommand
{
public:
    SetTextsCommand(SpeechDocument *document, std::vector<records::TextChange> changes, const QString &text);
    void redo() override;
    void undo() override;

private:
    std::vector<records::TextChange> m_newTexts;
    std::vector<records::TextChange> m_oldTexts;
};

// "Remove Record" of a present key. Undo puts the record back at its place.
class RemoveRecordCommand final : public StoreCommand
{
public:
    RemoveRecordCommand(SpeechDocument *document, const QString &key);
    void redo() override;
    void undo() override;

private:
    QString m_key;
    QString m_text;
    int m_position = -1;
};

// One batch of nodes from the add-node window's OK: the first run is
// records::AddNodeKeys, collisions and limits included, and writes its result
// to `*result`. A batch that adds nothing changes nothing and is not kept.
// Undo takes the batch's records out again; redo adds them back with "EMPTY".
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

    AddBatchCommand(SpeechDocument *document, Request request, records::AddNodesResult *result);
    void redo() override;
    void undo() override;

private:
    Request m_request;
    records::AddNodesResult *m_result;
    std::vector<QString> m_keys; // the batch's records, in store order
    bool m_ran = false;
};

// Every record replaced by `records` (at most MaxRecords of them), as one step.
// Undo and redo exchange the two sets of records in constant time, however many.
class ReplaceStoreCommand final : public StoreCommand
{
public:
    ReplaceStoreCommand(SpeechDocument *document, records::SpeechDictionary records, const QString &text);
    void redo() override;
    void undo() override;

private:
    records::SpeechDictionary m_other; // the records not in the store now
};
