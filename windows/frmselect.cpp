/*
 * Runs the editor window. It builds its controls and menu bar from the stored layout, takes the
 * save and open dialog settings from the layout's extras, and shows the record store in two list
 * views whose models read the same store, keys in one and texts in the other. Selecting a row in
 * either list selects the same row in the other. The button and menu handlers either change the
 * store directly, redraw both lists and restore the selection, or hide this window and show
 * another. Saved state is a store revision noted by markSaved and compared by hasUnsavedRecords.
 */
#include "frmselect.h"

#include "formbehaviour.h"
#include "formlayout.h"
#include "forms.h"
#include "frmaddnode.h"
#include "frmhelp.h"
#include "frmsplash.h"
#include "frmwho.h"
#include "inputrules.h"
#include "listbox.h"
#include "mdlkeyfield.h"
#include "recordlistmodel.h"
#include "uiservices.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <optional>

namespace {

// A missing control or setting gives an empty string.
QString setting(const FormLayout &layout, const QString &item, const QString &name)
{
    return layout.extras.value(item).value(name);
}

} // namespace

// The save dialog starts with empty settings and is replaced once the layout has been read.
frmSelect::frmSelect()
    : m_dlgTextFile(QString(), QString(), QString())
{
    setObjectName(u"frmSelect"_qs);
    auto *clientArea = new QWidget(this);
    clientArea->setObjectName(u"clientArea"_qs);
    setCentralWidget(clientArea);
    auto *bar = new QMenuBar(this);
    setMenuBar(bar);

    const FormLayout layout = buildFormControls(u"frmSelect"_qs, clientArea, bar);
    Forms::applyWindowLayout(this, layout);
    // The layout's size is the client area's, so the bar's height is added: a 400 by 300 area
    // under a 20-pixel bar gives a 400 by 320 window.
    resize(layout.clientSize.width(), layout.clientSize.height() + bar->sizeHint().height());
    m_dlgTextFile = SaveFileDialog(setting(layout, u"dlgTextFile"_qs, u"title"_qs),
                                   setting(layout, u"dlgTextFile"_qs, u"filter"_qs),
                                   setting(layout, u"dlgTextFile"_qs, u"fileName"_qs));
    m_openDialogTitle = setting(layout, u"dlgOpenFile"_qs, u"title"_qs);

    m_lstKeys = findChild<ListBox *>(u"lstKeys"_qs);
    m_lstItems = findChild<ListBox *>(u"lstItems"_qs);
    m_txtValue = findChild<QPlainTextEdit *>(u"txtValue"_qs);
    m_lblName = findChild<QLabel *>(u"lblName"_qs);
    m_lblBoss = findChild<QLabel *>(u"lblBoss"_qs);
    m_lblEnc = findChild<QLabel *>(u"lblEnc"_qs);
    m_lblPrefix = findChild<QLabel *>(u"lblPrefix"_qs);

    // Row n of each model is record n of the store, which is what lets each click handler select
    // the same row number in the other list.
    m_keysModel = new RecordListModel(m_store, RecordListModel::Column::Keys, this);
    m_itemsModel = new RecordListModel(m_store, RecordListModel::Column::Items, this);
    m_lstKeys->setModel(m_keysModel);
    m_lstItems->setModel(m_itemsModel);
    connect(m_lstKeys->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmSelect::lstKeys_Click);
    connect(m_lstItems->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmSelect::lstItems_Click);

    // Owned by the window, as a child.
    auto *behaviour = new FormBehaviour(this);
    // Either list getting the focus brings the texts to the selected key, as a click on a key does.
    behaviour->onFocusGained(m_lstKeys, [this] { lstKeys_Click(); });
    behaviour->onFocusGained(m_lstItems, [this] { lstKeys_Click(); });
    behaviour->onFocusGained(m_txtValue, [this] { selectTypedText(); });
    behaviour->letWindowShortcutsWin();
    behaviour->fixBarCommands(bar);

    // Finds a button by its layout name and connects its click to the handler.
    const auto onClick = [this](const char *name, auto handler) {
        connect(findChild<QPushButton *>(QString::fromLatin1(name)), &QPushButton::clicked, this, handler);
    };
    onClick("cmdAdd", [this] { cmdAdd_Click(); });
    onClick("cmdRemove", [this] { cmdRemove_Click(); });
    onClick("cmdRemoveAll", [this] { cmdRemoveAll_Click(); });
    onClick("cmdAddEm", [this] {
        Forms::hide(this);
        Forms::show(Forms::addnode());
    });
    onClick("cmdNewGuy", [this] {
        Forms::hide(this);
        Forms::show(Forms::who());
    });
    onClick("cmdSeeit", [] { Forms::show(Forms::splash()); });

    const auto onTrigger = [this](const char *name, auto handler) {
        connect(findChild<QAction *>(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    onTrigger("newNodes", [this] { newNodes_Click(); });
    onTrigger("saveNodes", [] { mdlKeyField::SaveSpeechFile(); });
    onTrigger("openNodes", [] { mdlKeyField::OpenSpeechFile(); });
    onTrigger("addN", [this] { addN_Click(); });
    onTrigger("textAct1", [this] { textAct1_Click(); });
    onTrigger("addTexttoSel", [this] { cmdAdd_Click(); });
    onTrigger("getEmail", [] { mdlKeyField::EmailAuthor(); });
    onTrigger("visitPage", [] { mdlKeyField::VisitWebPage(); });
    onTrigger("aboutit", [this] {
        Forms::hide(this);
        Forms::show(Forms::help());
    });

    Forms::centreOnScreen(this);
}

void frmSelect::ListItems()
{
    m_itemsModel->redraw();
}

void frmSelect::ListKeys()
{
    m_keysModel->redraw();
}

bool frmSelect::hasUnsavedRecords() const
{
    // An empty store never counts as unsaved; otherwise any revision but the one noted at the last
    // save does.
    return m_store.Count() > 0 && m_store.revision() != m_savedRevision;
}

void frmSelect::markSaved()
{
    m_savedRevision = m_store.revision();
    emit savedStateChanged();
}

void frmSelect::closeEvent(QCloseEvent *event)
{
    Forms::closeRequested(event);
}

QString frmSelect::currentKey() const
{
    // No selected row gives an empty key; RecordRole keeps any line breaks in the key.
    const int row = selectedRow(m_lstKeys);
    return row < 0 ? QString()
                   : m_keysModel->index(row).data(RecordListModel::RecordRole).toString();
}

int frmSelect::selectedRow(const ListBox *list)
{
    const QModelIndexList rows = list->selectionModel()->selectedIndexes();
    // Only the first selected index counts; nothing selected gives -1.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void frmSelect::selectRow(ListBox *list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    // A row out of range, -1 included, gives an invalid index and leaves the selection as it is.
    if (!index.isValid())
        return;
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void frmSelect::lstKeys_Click()
{
    // No selection, or a key made only of blanks, leaves the texts list as it is.
    if (records::TrimBlanks(currentKey()).isEmpty())
        return;
    selectRow(m_lstItems, selectedRow(m_lstKeys));
}

void frmSelect::lstItems_Click()
{
    if (records::TrimBlanks(currentKey()).isEmpty())
        return;
    selectRow(m_lstKeys, selectedRow(m_lstItems));
}

void frmSelect::cmdAdd_Click()
{
    // A text box holds its line breaks as CR LF, and so does the record.
    QString text = m_txtValue->toPlainText();
    // The box's hi LF yo, five characters, becomes hi CR LF yo, six.
    text.replace(u'\n', u"\r\n"_qs);
    records::SpeechDictionary &store = mMyDictionary();
    const QString key = currentKey();
    const int row = selectedRow(m_lstKeys);
    // With no key selected the text goes in under the empty key only while
    // the message is up. An opened file may hold a record with that key: it
    // gets its own text back rather than being removed.
    const int heldAt = row < 0 ? store.indexOf(key) : -1;
    const std::optional<QString> held = heldAt < 0 ? std::nullopt
                                                   : std::optional(store.itemAt(heldAt));
    // Noted before the change, so a store put back as it was can be marked saved again.
    const bool wasSaved = !hasUnsavedRecords();

    // With no row selected, currentKey is empty, so the text goes in under the empty key.
    store.SetItem(key, text);
    ListKeys();
    ListItems();
    // Redrawing leaves no row selected, so the row the user had is selected again.
    if (row >= 0) {
        selectRow(m_lstKeys, row);
        m_lstKeys->setFocus();
        return;
    }

    UserMessage(u"Select a Node Name to edit!"_qs);
    m_lstKeys->setFocus();
    if (held)
        store.SetItem(key, *held);
    else
        store.Remove(key);
    // The store is as it was, and so is its saved state.
    if (wasSaved)
        markSaved();
    ListKeys();
    ListItems();
}

void frmSelect::cmdRemove_Click()
{
    // Removes straight from the store; with no row selected the key passed is empty.
    mMyDictionary().Remove(currentKey());
    ListKeys();
    ListItems();
}

void frmSelect::cmdRemoveAll_Click()
{
    Forms::show(Forms::who());
    Forms::hide(this);
    // The store is emptied after the character window is shown and the editor hidden; New takes
    // the same steps with the store emptied first.
    mMyDictionary().RemoveAll();
    ListKeys();
    ListItems();
}

void frmSelect::newNodes_Click()
{
    mMyDictionary().RemoveAll();
    ListKeys();
    ListItems();
    Forms::hide(this);
    Forms::show(Forms::who());
}

void frmSelect::addN_Click()
{
    QTextCursor cursor(m_txtValue->document());
    cursor.movePosition(QTextCursor::End);
    // Appends the two characters backslash and n, not a line break.
    cursor.insertText(u"\\n"_qs);
    const QString content = m_txtValue->toPlainText();
    const int start = int(records::TrimBlanks(content).size());
    // The box keeps the selection inside its content: at the end, only the caret is left.
    cursor.setPosition(start);
    // A box holding Hi becomes Hi\n, four characters with no blanks: start is 4 and the end is
    // min(5, 4) = 4, so only the caret is placed, after the marker.
    cursor.setPosition(std::min(start + 1, int(content.size())), QTextCursor::KeepAnchor);
    m_txtValue->setTextCursor(cursor);
}

void frmSelect::textAct1_Click()
{
    // If the box already had the focus no focus-gained call runs, so the text is selected here as
    // well.
    m_txtValue->setFocus(Qt::ShortcutFocusReason);
    selectTypedText();
}

void frmSelect::selectTypedText()
{
    const QString content = m_txtValue->toPlainText();
    QTextCursor cursor(m_txtValue->document());
    cursor.setPosition(0);
    // The selection runs from the start for as many characters as TrimBlanks leaves.
    cursor.setPosition(int(records::TrimBlanks(content).size()), QTextCursor::KeepAnchor);
    m_txtValue->setTextCursor(cursor);
}
