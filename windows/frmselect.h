#pragma once

#include "savefiledialog.h"
#include "speechdictionary.h"

#include <QMainWindow>

class ListBox;
class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class RecordListModel;

// The editor window. It owns the record store and shows every record twice,
// keys on the left and texts on the right, one row per record in store order.
// The key list leads: selecting a key selects the same row of the texts. The
// user types a text in the value box and stores it under the selected key.
// Every change of the store is followed by a redraw of both lists, keys first.
class frmSelect final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmSelect)

public:
    frmSelect();

    // The one record store of the program.
    records::SpeechDictionary &mMyDictionary() { return m_store; }
    // Refill the lists from the store.
    void ListItems();
    void ListKeys();

    SaveFileDialog &dlgTextFile() { return m_dlgTextFile; }
    QString openDialogTitle() const { return m_openDialogTitle; }
    // Records that changed since the last successful save.
    bool hasUnsavedRecords() const;
    void markSaved();

    ListBox *lstKeys() const { return m_lstKeys; }
    ListBox *lstItems() const { return m_lstItems; }
    QPlainTextEdit *txtValue() const { return m_txtValue; }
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
    void addN_Click();
    void textAct1_Click();
    void lstKeys_Click();
    void lstItems_Click();

    QString currentKey() const;
    static int selectedRow(const ListBox *list);
    static void selectRow(ListBox *list, int row);
    void selectTypedText();

    records::SpeechDictionary m_store;
    quint64 m_savedRevision = 0;
    SaveFileDialog m_dlgTextFile;
    QString m_openDialogTitle;
    RecordListModel *m_keysModel = nullptr;
    RecordListModel *m_itemsModel = nullptr;
    ListBox *m_lstKeys = nullptr;
    ListBox *m_lstItems = nullptr;
    QPlainTextEdit *m_txtValue = nullptr;
    QLabel *m_lblName = nullptr;
    QLabel *m_lblBoss = nullptr;
    QLabel *m_lblEnc = nullptr;
    QLabel *m_lblPrefix = nullptr;
};
