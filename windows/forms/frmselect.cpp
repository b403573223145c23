#include "windows/forms/frmselect.h"

#include "document/recordlistmodel.h"
#include "document/speechdocument.h"
#include "records/inputrules.h"
#include "windows/classic/accessibility.h"
#include "windows/classic/formbehaviour.h"
#include "windows/classic/formlayout.h"
#include "windows/classic/listbox.h"
#include "windows/classic/texthistorylimit.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmhelp.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"
#include "windows/forms/mdlkeyfield.h"
#include "windows/services/filedrops.h"
#include "windows/services/recentfiles.h"
#include "windows/services/uiservices.h"
#include "windows/tools/editorextras.h"
#include "windows/tools/findrecords.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QUndoStack>

namespace {

QString setting(const FormLayout &layout, const QString &item, const QString &name)
{
    return layout.extras.value(item).value(name);
}

} // namespace

frmSelect::frmSelect(SpeechDocument *document)
    : m_document(document), m_dlgTextFile(QString(), QString(), QString())
{
    setObjectName(u"frmSelect"_qs);
    auto *clientArea = new QWidget(this);
    clientArea->setObjectName(u"clientArea"_qs);
    setCentralWidget(clientArea);
    auto *bar = new QMenuBar(this);
    setMenuBar(bar);

    const FormLayout layout = buildFormControls(u"frmSelect"_qs, clientArea, bar);
    Forms::applyWindowLayout(this, layout);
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
    // The profile labels lose their captions to the values; assistive tools keep them.
    Accessibility::nameByCaption(m_lblName, u"Name"_qs);
    Accessibility::nameByCaption(m_lblBoss, u"Boss"_qs);
    Accessibility::nameByCaption(m_lblEnc, u"EncounterType"_qs);
    Accessibility::nameByCaption(m_lblPrefix, u"Prefix"_qs);
    m_valueHistory = new TextHistoryLimit(m_txtValue);

    // After the three items of the Edit menu, so that its designed items keep their places.
    QMenu *editMenu = bar->findChild<QMenu *>(u"editMenu"_qs);
    const auto addHistoryItem = [&](const char *name, const QString &caption,
                                    QKeySequence::StandardKey key, bool enabled, auto enabledSignal) {
        QAction *item = editMenu->addAction(caption);
        item->setObjectName(QString::fromLatin1(name));
        item->setShortcuts(key);
        item->setEnabled(enabled);
        connect(m_document->undoStack(), enabledSignal, item, &QAction::setEnabled);
        return item;
    };
    connect(addHistoryItem("undoAction", u"Undo"_qs, QKeySequence::Undo,
                           m_document->undoStack()->canUndo(), &QUndoStack::canUndoChanged),
            &QAction::triggered, m_document, &SpeechDocument::undo);
    connect(addHistoryItem("redoAction", u"Redo"_qs, QKeySequence::Redo,
                           m_document->undoStack()->canRedo(), &QUndoStack::canRedoChanged),
            &QAction::triggered, m_document, &SpeechDocument::redo);

    m_keysModel = new RecordListModel(*m_document, RecordListModel::Column::Keys, this);
    m_itemsModel = new RecordListModel(*m_document, RecordListModel::Column::Items, this);
    m_lstKeys->setModel(m_keysModel);
    m_lstItems->setModel(m_itemsModel);
    connect(m_lstKeys->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmSelect::lstKeys_Click);
    connect(m_lstItems->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmSelect::lstItems_Click);
    // After the models, which follow the document first. A stored text's row
    // is selected again, as after a redraw; any other change leaves no row
    // selected, as a redraw does.
    connect(m_document, &SpeechDocument::textChanged, this, [this](int row) {
        // Replace All changes many texts: the selection stays where the user put it.
        if (m_holdingText || m_document->settingTexts())
            return;
        selectKeyRow(row);
        m_lstKeys->setFocus();
        // The row may have been selected already: a screen reader hears it all the same.
        m_lstKeys->announceSelectedRow();
    });
    connect(m_document, &SpeechDocument::rowsInserted, this, &frmSelect::clearSelection);
    connect(m_document, &SpeechDocument::rowsRemoved, this, &frmSelect::clearSelection);
    connect(m_document, &SpeechDocument::profileChanged, this, &frmSelect::showProfile);
    showProfile();

    // Owned by the window, as a child.
    auto *behaviour = new FormBehaviour(this);
    // Either list getting the focus brings the texts to the selected key, as a click on a key does.
    behaviour->onFocusGained(m_lstKeys, [this] { lstKeys_Click(); });
    behaviour->onFocusGained(m_lstItems, [this] { lstKeys_Click(); });
    behaviour->onFocusGained(m_txtValue, [this] { selectTypedText(); });
    behaviour->letWindowShortcutsWin();
    // While the value box has the focus, its own typing undo keeps these keys.
    behaviour->keepOwnKeys(m_txtValue, {QKeySequence::Undo, QKeySequence::Redo});
    behaviour->fixBarCommands(bar);

    const auto onClick = [this](const char *name, auto handler) {
        connect(findChild<QPushButton *>(QString::fromLatin1(name)), &QPushButton::clicked, this, handler);
    };
    onClick("cmdAdd", [this] { cmdAdd_Click(); });
    onClick("cmdRemove", [this] { cmdRemove_Click(); });
    onClick("cmdRemoveAll", [this] { cmdRemoveAll_Click(); });
    onClick("cmdAddEm", [this] {
        Forms::hide(this);
        // Records opened from a file name no character: ask for one before any key is made.
        Forms::show(Forms::characterNamed() ? static_cast<QWidget *>(Forms::addnode()) : Forms::who());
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
    // Commands beyond the designed ones, after them in their menus.
    EditorExtras::install(this);
    FindRecords::install(this, findChild<QMenu *>(u"editMenu"_qs));
    RecentFilesMenu::install(findChild<QMenu *>(u"fileHeading"_qs), findChild<QAction *>(u"openNodes"_qs));

    FileDrops::install(this);
    Forms::centreOnScreen(this);
}

const records::SpeechDictionary &frmSelect::mMyDictionary() const
{
    return m_document->records();
}

void frmSelect::ListItems()
{
    m_itemsModel->redraw();
}

void frmSelect::ListKeys()
{
    m_keysModel->redraw();
}

void frmSelect::showProfile()
{
    const CharacterProfile &profile = m_document->profile();
    // Until a character is named (and a batch made) the labels keep their captions.
    if (profile.named) {
        m_lblName->setText(profile.name);
        m_lblBoss->setText(profile.bossSuffix);
        m_lblEnc->setText(profile.encounterType);
    }
    if (profile.prefixSet)
        m_lblPrefix->setText(profile.prefix);
}

void frmSelect::clearSelection()
{
    for (ListBox *list : {m_lstKeys, m_lstItems})
        list->selectionModel()->clear();
}

int frmSelect::selectedKeyRow() const
{
    return selectedRow(m_lstKeys);
}

void frmSelect::selectKeyRow(int row)
{
    m_lstKeys->chooseRow(row);
}

void frmSelect::closeEvent(QCloseEvent *event)
{
    Forms::closeRequested(event);
}

QString frmSelect::currentKey() const
{
    const int row = selectedRow(m_lstKeys);
    return row < 0 ? QString()
                   : m_keysModel->index(row).data(RecordListModel::RecordRole).toString();
}

int frmSelect::selectedRow(const ListBox *list)
{
    const QModelIndexList rows = list->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void frmSelect::lstKeys_Click()
{
    if (records::TrimBlanks(currentKey()).isEmpty())
        return;
    m_lstItems->chooseRow(selectedRow(m_lstKeys));
}

void frmSelect::lstItems_Click()
{
    if (records::TrimBlanks(currentKey()).isEmpty())
        return;
    m_lstKeys->chooseRow(selectedRow(m_lstItems));
}

namespace {

// A text box holds its line breaks as CR LF, and so does the record.
QString asRecordText(QString value)
{
    value.replace(u'\n', u"\r\n"_qs);
    return value;
}

} // namespace

void frmSelect::cmdAdd_Click()
{
    const QString text = asRecordText(valueText());
    const QString key = currentKey();
    if (selectedRow(m_lstKeys) >= 0) {
        m_document->storeText(key, text);
        m_storedValue = valueText();
        return;
    }

    // With no key selected the text goes in under the empty key only while
    // the message is up. An opened file may hold a record with that key: it
    // gets its own text back rather than being removed.
    m_holdingText = true;
    m_document->holdTextForAMoment(key, text);
    UserMessage(u"Select a Node Name to edit!"_qs);
    m_lstKeys->setFocus();
    m_document->endHeldText();
    m_holdingText = false;
    ListKeys();
    ListItems();
}

void frmSelect::cmdRemove_Click()
{
    if (!m_document->removeRecord(currentKey())) {
        ListKeys();
        ListItems();
    }
}

void frmSelect::cmdRemoveAll_Click()
{
    // Unsaved records are offered for saving first; Cancel keeps everything.
    if (!Forms::settleUnsavedRecords(Forms::LeavingRecords::Clearing))
        return;
    Forms::show(Forms::who());
    Forms::hide(this);
    clearStore(u"Clear Database"_qs);
    mdlKeyField::ForgetSpeechFile();
}

void frmSelect::newNodes_Click()
{
    if (!Forms::settleUnsavedRecords(Forms::LeavingRecords::Clearing))
        return;
    clearStore(u"New"_qs);
    mdlKeyField::ForgetSpeechFile();
    Forms::hide(this);
    Forms::show(Forms::who());
}

void frmSelect::clearStore(const QString &command)
{
    // An empty store has nothing to undo.
    if (m_document->count() == 0) {
        ListKeys();
        ListItems();
        return;
    }
    m_document->replaceAll({}, command);
}

void frmSelect::addN_Click()
{
    QTextCursor cursor(m_txtValue->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(u"\\n"_qs);
    const QString content = valueText();
    const int start = int(records::TrimBlanks(content).size());
    // The box keeps the selection inside its content: at the end, only the caret is left.
    cursor.setPosition(start);
    cursor.setPosition(std::min(start + 1, int(content.size())), QTextCursor::KeepAnchor);
    m_txtValue->setTextCursor(cursor);
}

void frmSelect::textAct1_Click()
{
    m_txtValue->setFocus(Qt::ShortcutFocusReason);
    selectTypedText();
}

void frmSelect::selectTypedText()
{
    const QString content = valueText();
    QTextCursor cursor(m_txtValue->document());
    cursor.setPosition(0);
    cursor.setPosition(int(records::TrimBlanks(content).size()), QTextCursor::KeepAnchor);
    m_txtValue->setTextCursor(cursor);
}

QString frmSelect::valueText() const
{
    // toPlainText() would turn a non-breaking space into a blank; the raw text
    // keeps it and marks line breaks with the document's own separators.
    QString text = m_txtValue->document()->toRawText();
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

bool frmSelect::hasValueDraft() const
{
    if (m_txtValue->document()->isEmpty())
        return false;
    const QString value = valueText();
    if (value == m_storedValue)
        return false;
    // Loaded from the selected record and left unchanged.
    const int selected = selectedRow(m_lstKeys);
    return selected < 0 || selected >= m_document->count()
        || m_document->records().itemAt(selected) != asRecordText(value);
}
