#pragma once

#include "records/speechdictionary.h"
#include "windows/services/savefiledialog.h"

#include <QMainWindow>

class ListBox;
class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class RecordListModel;
class SpeechDocument;
class TextHistoryLimit;

// The editor window. It shows every record of the document twice, keys on the
// left and texts on the right, one row per record in store order. The key list
// leads: selecting a key selects the same row of the texts. The user types a
// text in the value box and stores it under the selected key. Every change is
// a step of the document, so Edit > Undo and Redo walk back and forth over
// them; the lists follow the document row by row. A stored text's row is
// selected again with the focus in the key list; every other change of the
// records leaves no row selected, as a redraw does.
class frmSelect final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmSelect)

public:
    explicit frmSelect(SpeechDocument *document);

    // The one record store of the program, read through the window; it is
    // changed through the document.
    const records::SpeechDictionary &mMyDictionary() const;
    // Refill the lists from the store: no row is selected afterwards.
    void ListItems();
    void ListKeys();

    SpeechDocument *document() const { return m_document; }
    SaveFileDialog &dlgTextFile() { return m_dlgTextFile; }
    QString openDialogTitle() const { return m_openDialogTitle; }

    // The selected row of the key list, -1 for none.
    int selectedKeyRow() const;
    // Selects `row` in the key list, the texts following, and scrolls it into view.
    void selectKeyRow(int row);
    // The value box's text exactly as typed or pasted, line breaks as "\n".
    QString valueText() const;
    // The value box holds text typed since the last store from it (by "Add
    // Text to Selected" or Store and Next Empty) that is not the selected
    // record's text either (as Load Selected Text leaves it): closing would lose it.
    bool hasValueDraft() const;

    ListBox *lstKeys() const { return m_lstKeys; }
    ListBox *lstItems() const { return m_lstItems; }
    QPlainTextEdit *txtValue() const { return m_txtValue; }
    const TextHistoryLimit *valueHistory() const { return m_valueHistory; }
    QLabel *lblName() const { return m_lblName; }
    QLabel *lblBoss() const { return m_lblBoss; }
    QLabel *lblEnc() const { return m_lblEnc; }
    QLabel *lblPrefix() const { return m_lblPrefix; }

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
    void lstKeys_Click();
    void lstItems_Click();

    void showProfile();
    void clearSelection();

    QString currentKey() const;
    static int selectedRow(const ListBox *list);
    void selectTypedText();

    SpeechDocument *const m_document;
    // A text is held under the empty key while "Select a Node Name to edit!" is up.
    bool m_holdingText = false;
    // The value box's text as last stored under a key.
    QString m_storedValue;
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
