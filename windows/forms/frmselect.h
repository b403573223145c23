#pragma once

#include "records/speechdictionary.h"
#include "windows/services/savefiledialog.h"

#include <QMainWindow>

class ListBox;
class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QUndoStack;
class RecordListModel;
class StoreCommand;
class TextHistoryLimit;

// The editor window. It owns the record store and shows every record twice,
// keys on the left and texts on the right, one row per record in store order.
// The key list leads: selecting a key selects the same row of the texts. The
// user types a text in the value box and stores it under the selected key.
// Every change of the store is followed by a redraw of both lists, keys first.
// Each change is a StoreCommand on the window's undo stack, so Edit > Undo and
// Redo walk back and forth over every change; the stack's clean state is the
// last save or open.
class frmSelect final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmSelect)

public:
    frmSelect();
    ~frmSelect() override;

    // The one record store of the program.
    records::SpeechDictionary &mMyDictionary() { return m_store; }
    // Refill the lists from the store.
    void ListItems();
    void ListKeys();

    SaveFileDialog &dlgTextFile() { return m_dlgTextFile; }
    QString openDialogTitle() const { return m_openDialogTitle; }
    // Records that changed since the last successful save; never for an empty store.
    bool hasUnsavedRecords() const;
    void markSaved();

    // Runs `command` (owned from here on) as the next change of the store, one
    // step for Undo. The history holds at most HistoryLimit steps and about
    // HistoryBudget characters of keys and texts; when a new step would pass
    // that, the earlier steps go. A change made to the store directly, not by
    // a command, ends the history before it.
    void pushStoreCommand(StoreCommand *command);
    const QUndoStack *undoStack() const { return m_undoStack; }
    // Characters of keys and texts that the history keeps.
    qsizetype historyChars() const;
    static constexpr int HistoryLimit = 1000;
    static constexpr qsizetype HistoryBudget = qsizetype(16) << 20;
    // Selects `row` in the key list, the texts following, and gives the key
    // list the focus, as storing a text does.
    void selectStoredRow(int row);

    ListBox *lstKeys() const { return m_lstKeys; }
    ListBox *lstItems() const { return m_lstItems; }
    QPlainTextEdit *txtValue() const { return m_txtValue; }
    const TextHistoryLimit *valueHistory() const { return m_valueHistory; }
    QLabel *lblName() const { return m_lblName; }
    QLabel *lblBoss() const { return m_lblBoss; }
    QLabel *lblEnc() const { return m_lblEnc; }
    QLabel *lblPrefix() const { return m_lblPrefix; }

signals:
    // The saved state was set anew: after a save, or when the store went back to it.
    void savedStateChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdRemoveAll_Click();
    void newNodes_Click();
    void clearStore(const QString &command);
    void addN_Click();
    void textAct1_Click();
    void undo_Click();
    void redo_Click();
    void lstKeys_Click();
    void lstItems_Click();

    QString currentKey() const;
    static int selectedRow(const ListBox *list);
    static void selectRow(ListBox *list, int row);
    void selectTypedText();
    // The value box's text exactly as typed or pasted, line breaks as "\n".
    QString valueText() const;
    bool historyInStep() const;
    void dropHistory();

    records::SpeechDictionary m_store;
    QUndoStack *m_undoStack = nullptr;
    // The store's revision where the history last left it, and at the clean state.
    quint64 m_historyRevision = 0;
    quint64 m_cleanRevision = 0;
    SaveFileDialog m_dlgTextFile;
    QString m_openDialogTitle;
    RecordListModel *m_keysModel = nullptr;
    RecordListModel *m_itemsModel = nullptr;
    ListBox *m_lstKeys = nullptr;
    ListBox *m_lstItems = nullptr;
    QPlainTextEdit *m_txtValue = nullptr;
    TextHistoryLimit *m_valueHistory = nullptr;
    QLabel *m_lblName = nullptr;
    QLabel *m_lblBoss = nullptr;
    QLabel *m_lblEnc = nullptr;
    QLabel *m_lblPrefix = nullptr;
};
