// Undo and redo of every change of the record store, the question before New
// and "Clear Database" throw unsaved records away, and the value box: its own
// typing undo, its bounded history and the exact text it stores.

#include "guitest.h"

#include "document/recordlistmodel.h"
#include "document/speechdocument.h"
#include "windows/classic/listbox.h"
#include "windows/classic/texthistorylimit.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace GuiTest;

namespace {

// What the user can see of the records, and whether they count as saved.
struct EditorState
{
    // The records of the key list and the value list, row by row, as read through
    // RecordListModel::RecordRole.
    QStringList keys;
    QStringList items;
    // The first selected row in each list, or -1 with no selection.
    int keyRow = -1;
    int itemRow = -1;
    // Whether the document reports records that are not yet saved.
    bool unsaved = false;

    // The defaulted comparison covers every field, so one QCOMPARE of two states checks the lists,
    // the selection and the saved state at once.
    bool operator==(const EditorState &) const = default;
};

// Lists of more than six rows show their count and first six only, so 32767 keys print as "32767
// rows: " followed by six keys and "...".
QString describe(const EditorState &state)
{
    const auto shortList = [](const QStringList &list) {
        return list.size() > 6 ? u"%1 rows: %2 ..."_qs.arg(list.size()).arg(list.mid(0, 6).join(u", "_qs))
                               : list.join(u", "_qs);
    };
    return u"keys [%1] items [%2] rows %3/%4 %5"_qs.arg(shortList(state.keys), shortList(state.items))
        .arg(state.keyRow)
        .arg(state.itemRow)
        .arg(state.unsaved ? u"unsaved"_qs : u"saved"_qs);
}

} // namespace

namespace QTest {
// QTest prints a mismatching EditorState with this specialization; qstrdup gives a new[] copy,
// which QTest deletes after printing.
template<>
char *toString(const EditorState &state)
{
    return qstrdup(qPrintable(describe(state)));
}
} // namespace QTest

class tst_Undo : public QObject, private WindowsTest
{
    Q_OBJECT

public:
    // The changes under test; Q_ENUM lets Change serve as a data column and print by name.
    enum class Change { StoreText, RemoveRecord, AddBatch, ClearDatabase, FileNew, Open };
    Q_ENUM(Change)

private slots:
    void init();
    void cleanup();

    void historyItemsEndEditMenu();
    void eachChangeUndoneAndRedone_data();
    void eachChangeUndoneAndRedone();
    void undoEverythingReturnsToStart();
    void ctrlZInValueBoxUndoesTyping();
    void undoToSavePointIsSaved();
    void clearingAsksAboutUnsavedRecords_data();
    void clearingAsksAboutUnsavedRecords();
    void fullStoreClearUndoneAtOnce();
    void refusedBatchIsUndoneWhole();
    void replaceStoreCommand();
    void refusedStoreKeepsHistory();
    void storeHistoryKeepsToBudget();
    void valueBoxStoresExactText_data();
    void valueBoxStoresExactText();
    void valueBoxHistoryStaysBounded();

private:
    void storeText(int row, const QString &text);
    void change(Change what);
    void backToEditor();
    void pressHistory(const char *action);
    EditorState state() const;
    QString savePath() const { return m_dir->filePath(u"speech.txt"_qs); }
    QPushButton *button(const char *name) const;

    // A fresh temporary folder for each test, made in init; savePath lies in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Undo::init()
{
    openWindows();
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_Undo::cleanup()
{
    closeWindows();
}

// Scrolls the row into view first, so the click lands even far down a long list, then stores the
// text under that row's key with the store button.
void tst_Undo::storeText(int row, const QString &text)
{
    frmSelect *editor = Forms::editor();
    editor->lstKeys()->scrollTo(editor->lstKeys()->model()->index(row, 0));
    clickRow(editor->lstKeys(), row);
    editor->txtValue()->setPlainText(text);
    click(button("cmdAdd"));
}

// Finds an editor button by object name; a null pointer if there is none.
QPushButton *tst_Undo::button(const char *name) const
{
    return Forms::editor()->findChild<QPushButton *>(QString::fromLatin1(name));
}

// Each change as the user makes it, on an editor with row 2 of four selected.
void tst_Undo::change(Change what)
{
    frmSelect *editor = Forms::editor();
    switch (what) {
    case Change::StoreText:
        // Replaces the selected record's text with new words, stored with the store button.
        editor->txtValue()->setPlainText(u"new words"_qs);
        click(button("cmdAdd"));
        break;
    case Change::RemoveRecord:
        click(button("cmdRemove"));
        break;
    case Change::AddBatch:
        addBatch(u"B"_qs, u"3"_qs);
        break;
    case Change::ClearDatabase:
        click(button("cmdRemoveAll"));
        break;
    case Change::FileNew:
        key(editor, Qt::Key_N, Qt::ControlModifier);
        break;
    case Change::Open: {
        // Writes a two-record file and queues its path for the open dialog before Ctrl+O asks for
        // one.
        const QString other = m_dir->filePath(u"other.txt"_qs);
        QVERIFY(writeFile(other, "K1 = { one}\r\nK2 = { two}\r\n"));
        m_ui->openPaths.enqueue(other);
        key(editor, Qt::Key_O, Qt::ControlModifier);
        break;
    }
    }
}

// The character window is where clearing leaves the user; undo is the editor's.
void tst_Undo::backToEditor()
{
    frmSelect *editor = Forms::editor();
    // Changes that keep the editor showing need nothing here.
    if (editor->isVisible())
        return;
    // Returns from the character window and waits until the editor is active, so the next shortcut
    // reaches it.
    Forms::hide(Forms::who());
    Forms::show(editor);
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
}

// Presses the shortcut of Edit > Undo or Redo in the editor window.
void tst_Undo::pressHistory(const char *action)
{
    frmSelect *editor = Forms::editor();
    // The shortcut is read from the named action, so the test presses whatever the menu binds, and
    // an empty one fails.
    const QKeySequence shortcut = editor->findChild<QAction *>(QString::fromLatin1(action))->shortcut();
    QVERIFY(!shortcut.isEmpty());
    QTest::keySequence(windowOf(editor), shortcut);
}

EditorState tst_Undo::state() const
{
    frmSelect *editor = Forms::editor();
    EditorState state;
    const auto rows = [](ListBox *list) {
        QStringList rows;
        const QAbstractItemModel *model = list->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data(RecordListModel::RecordRole).toString();
        return rows;
    };
    const auto selected = [](ListBox *list) {
        const QModelIndexList rows = list->selectionModel()->selectedIndexes();
        // Only the first selected index counts.
        return rows.isEmpty() ? -1 : rows.first().row();
    };
    state.keys = rows(editor->lstKeys());
    state.items = rows(editor->lstItems());
    state.keyRow = selected(editor->lstKeys());
    state.itemRow = selected(editor->lstItems());
    state.unsaved = Forms::document()->hasUnsavedRecords();
    // Lists that disagree with the store get a visible marker key, so every comparison of this
    // state fails and shows why.
    if (state.keys != editor->mMyDictionary().Keys() || state.items != editor->mMyDictionary().Items())
        state.keys << u"<lists and store differ>"_qs;
    return state;
}

void tst_Undo::historyItemsEndEditMenu()
{
    startWithCharacter(u"bob"_qs);
    // One batch gives one step to undo.
    addBatch(u"A"_qs, u"1"_qs);
    frmSelect *editor = Forms::editor();
    const QList<QAction *> items = editor->menuBar()->findChild<QMenu *>(u"editMenu"_qs)->actions();
    QStringList names;
    for (const QAction *item : items)
        names << item->objectName();
    // Right after the three designed items; other commands may follow.
    QCOMPARE(names.mid(0, 5), (QStringList{u"addN"_qs, u"textAct1"_qs, u"addTexttoSel"_qs,
                                           u"undoAction"_qs, u"redoAction"_qs}));
    QCOMPARE(items.at(3)->text(), u"Undo"_qs);
    QCOMPARE(items.at(4)->text(), u"Redo"_qs);
    // Undo and Redo carry the platform's standard bindings, with Ctrl+Z first for Undo.
    QCOMPARE(items.at(3)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
    QCOMPARE(items.at(4)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Redo));
    QCOMPARE(items.at(3)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Enabled only with a step to walk.
    QVERIFY(items.at(3)->isEnabled());
    QVERIFY(!items.at(4)->isEnabled());
    // Undoing the only step leaves nothing to undo and one step to redo.
    pressHistory("undoAction");
    QVERIFY(!items.at(3)->isEnabled());
    QVERIFY(items.at(4)->isEnabled());
}

void tst_Undo::eachChangeUndoneAndRedone_data()
{
    QTest::addColumn<Change>("what");
    // Where each step leaves the selection (row 2 is selected before the change).
    QTest::addColumn<int>("rowAfterChange");
    QTest::addColumn<int>("rowAfterUndo");
    QTest::addColumn<bool>("savedAfterChange");
    QTest::addColumn<bool>("savedAfterUndo");
    // Storing text keeps row 2 selected through change and undo; removing and the whole-store
    // changes leave no row selected.
    QTest::newRow("store text") << Change::StoreText << 2 << 2 << false << true;
    QTest::newRow("remove record") << Change::RemoveRecord << -1 << -1 << false << true;
    QTest::newRow("add batch") << Change::AddBatch << -1 << -1 << false << true;
    // An empty store holds nothing unsaved.
    QTest::newRow("clear database") << Change::ClearDatabase << -1 << -1 << true << true;
    QTest::newRow("file new") << Change::FileNew << -1 << -1 << true << true;
    // The opened file is the save point now; the records before it are not in it.
    QTest::newRow("open") << Change::Open << -1 << -1 << true << false;
}

void tst_Undo::eachChangeUndoneAndRedone()
{
    QFETCH(Change, what);
    QFETCH(int, rowAfterChange);
    QFETCH(int, rowAfterUndo);
    QFETCH(bool, savedAfterChange);
    QFETCH(bool, savedAfterUndo);

    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"4"_qs);
    // Row 1 gets its own text before saving, so the saved records are not all alike.
    storeText(1, u"first words"_qs);
    frmSelect *editor = Forms::editor();
    // Saving makes these records the save point, so before counts as saved.
    QVERIFY(!saveByCtrlS(*m_ui, editor, savePath()).isEmpty());
    clickRow(editor->lstKeys(), 2);
    EditorState before = state();
    QCOMPARE(before.keyRow, 2);
    QVERIFY(!before.unsaved);

    change(what);
    // No change may ask or report anything: the records are saved, so New and Clear Database have
    // nothing to ask about.
    QVERIFY(m_ui->questions.isEmpty());
    QVERIFY(m_ui->messages.isEmpty());
    backToEditor();
    const EditorState after = state();
    // The change must alter what the lists show.
    QVERIFY(after.keys != before.keys || after.items != before.items);
    QCOMPARE(after.keyRow, rowAfterChange);
    QCOMPARE(after.itemRow, rowAfterChange);
    QCOMPARE(after.unsaved, !savedAfterChange);

    pressHistory("undoAction");
    // Undo must restore the lists exactly, with the selection and saved state the table gives.
    before.keyRow = before.itemRow = rowAfterUndo;
    before.unsaved = !savedAfterUndo;
    QCOMPARE(state(), before);
    // Undo and redo stay in the window they are given in.
    QVERIFY(editor->isVisible());
    QVERIFY(!Forms::who()->isVisible());
    QVERIFY(!Forms::addnode()->isVisible());

    // Redo must return the exact state after the change, selection included.
    pressHistory("redoAction");
    QCOMPARE(state(), after);
    QVERIFY(editor->isVisible());
    pressHistory("undoAction");
    QCOMPARE(state(), before);
    // Walking past either end changes nothing.
    pressHistory("redoAction");
    pressHistory("redoAction");
    QCOMPARE(state(), after);
}

// Every change in a row, then as many undos: the records are back where they began.
void tst_Undo::undoEverythingReturnsToStart()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"4"_qs);
    frmSelect *editor = Forms::editor();
    const EditorState start = state();
    // The undo stack's position before the eight changes, each of which must add one step.
    const int startSteps = Forms::document()->undoStack()->index();

    QList<EditorState> states{start};
    for (Change what : {Change::StoreText, Change::AddBatch, Change::RemoveRecord, Change::Open,
                        Change::StoreText, Change::ClearDatabase, Change::AddBatch, Change::FileNew}) {
        // Storing and removing act on the selected row, so row 1 is chosen first.
        if (what == Change::StoreText || what == Change::RemoveRecord)
            clickRow(editor->lstKeys(), 1);
        // An answer of No is queued before each change, so a change that asks about unsaved
        // records goes on without saving.
        m_ui->answers.enqueue(UiServices::Answer::No);
        change(what);
        backToEditor();
        states << state();
    }
    QCOMPARE(Forms::document()->undoStack()->index(), startSteps + 8);
    // states holds nine entries; walking from the second to last down to the first, each undo must
    // bring back the state before the matching change.
    for (qsizetype i = states.size() - 2; i >= 0; --i) {
        pressHistory("undoAction");
        QCOMPARE(state().keys, states.at(i).keys);
        QCOMPARE(state().items, states.at(i).items);
    }
    QCOMPARE(Forms::document()->undoStack()->index(), startSteps);
    // Then each redo must reach the next recorded state in turn.
    for (qsizetype i = 1; i < states.size(); ++i) {
        pressHistory("redoAction");
        QCOMPARE(state().keys, states.at(i).keys);
        QCOMPARE(state().items, states.at(i).items);
    }
}

void tst_Undo::ctrlZInValueBoxUndoesTyping()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"2"_qs);
    storeText(0, u"stored"_qs);
    frmSelect *editor = Forms::editor();
    QPlainTextEdit *box = editor->txtValue();

    // Clicking gives the box the focus; End puts the cursor after "stored".
    click(box);
    key(box, Qt::Key_End);
    type(box, u" and more"_qs);
    QCOMPARE(box->toPlainText(), u"stored and more"_qs);
    // Ctrl+Z with the box focused undoes typing in the box: part or all of " and more" goes, while
    // the stored record is untouched.
    key(box, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(box->toPlainText() != u"stored and more"_qs);
    QVERIFY(u"stored and more"_qs.startsWith(box->toPlainText()));
    QCOMPARE(editor->mMyDictionary().itemAt(0), u"stored"_qs);
    QCOMPARE(editor->focusWidget(), box);

    // Redo belongs to the box as well.
    const QString undone = box->toPlainText();
    // The redo shortcut, pressed while the box has the focus, redoes the typing, not a store step.
    QTest::keySequence(windowOf(box), editor->findChild<QAction *>(u"redoAction"_qs)->shortcut());
    QCOMPARE(box->toPlainText(), u"stored and more"_qs);
    QVERIFY(undone != box->toPlainText());
    QCOMPARE(editor->mMyDictionary().itemAt(0), u"stored"_qs);

    // Elsewhere in the window the same key takes back the stored text.
    clickRow(editor->lstKeys(), 1);
    // With a key row clicked the box has lost the focus, so Ctrl+Z undoes the store of "stored",
    // giving back the new record's "EMPTY", and the box keeps what was typed.
    key(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor->mMyDictionary().itemAt(0), u"EMPTY"_qs);
    QCOMPARE(box->toPlainText(), u"stored and more"_qs);

    // The menu item, clicked while the box has the focus, works on the store.
    click(box);
    // Triggering the action directly, as a menu click does, works on the store even while the box
    // has the focus.
    editor->findChild<QAction *>(u"redoAction"_qs)->trigger();
    QCOMPARE(editor->mMyDictionary().itemAt(0), u"stored"_qs);
}

void tst_Undo::undoToSavePointIsSaved()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"3"_qs);
    frmSelect *editor = Forms::editor();
    QVERIFY(Forms::document()->hasUnsavedRecords());
    QVERIFY(!saveByCtrlS(*m_ui, editor, savePath()).isEmpty());
    // The save makes the current step the undo stack's clean point.
    QVERIFY(Forms::document()->undoStack()->isClean());

    storeText(0, u"one"_qs);
    storeText(1, u"two"_qs);
    QVERIFY(Forms::document()->hasUnsavedRecords());
    pressHistory("undoAction");
    // One undo leaves the first store in place, still unsaved; the second reaches the clean point.
    QVERIFY(Forms::document()->hasUnsavedRecords());
    pressHistory("undoAction");
    QVERIFY(!Forms::document()->hasUnsavedRecords());
    QVERIFY(Forms::document()->undoStack()->isClean());
    // Closing asks nothing: the records are the saved ones.
    QVERIFY(editor->close());
    QVERIFY(m_ui->questions.isEmpty());
    QVERIFY(Forms::programEnded());
    Forms::reset();

    // A new change after undoing past the save point leaves it behind for good.
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"3"_qs);
    editor = Forms::editor();
    storeText(0, u"one"_qs);
    QVERIFY(!saveByCtrlS(*m_ui, editor, savePath()).isEmpty());
    // Undoing past the save point and then storing anew drops the saved step from the redo path,
    // so neither undo nor redo reaches a clean state again.
    pressHistory("undoAction");
    QVERIFY(Forms::document()->hasUnsavedRecords());
    storeText(2, u"three"_qs);
    pressHistory("undoAction");
    QVERIFY(Forms::document()->hasUnsavedRecords());
    pressHistory("redoAction");
    QVERIFY(Forms::document()->hasUnsavedRecords());

    // Undoing a batch down to an empty store is nothing unsaved.
    Forms::reset();
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"3"_qs);
    // The batch was the only step; undoing it leaves an empty store, which counts as saved.
    pressHistory("undoAction");
    QCOMPARE(Forms::editor()->mMyDictionary().Count(), 0);
    QVERIFY(!Forms::document()->hasUnsavedRecords());
}

void tst_Undo::clearingAsksAboutUnsavedRecords_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<UiServices::Answer>("answer");
    QTest::addColumn<bool>("saveDialogAnswered");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<bool>("saved");
    for (const bool byMenu : {false, true}) {
        const char *how = byMenu ? "New" : "Clear Database";
        // Yes saves to the queued path and then clears; with the save dialog cancelled nothing is
        // cleared or saved.
        QTest::addRow("%s, yes", how) << byMenu << UiServices::Answer::Yes << true << true << true;
        QTest::addRow("%s, yes, save cancelled", how) << byMenu << UiServices::Answer::Yes << false << false << false;
        // No clears without saving even though a save path is queued; Cancel keeps everything.
        QTest::addRow("%s, no", how) << byMenu << UiServices::Answer::No << true << true << false;
        QTest::addRow("%s, cancel", how) << byMenu << UiServices::Answer::Cancel << true << false << false;
    }
}

void tst_Undo::clearingAsksAboutUnsavedRecords()
{
    QFETCH(bool, byMenu);
    QFETCH(UiServices::Answer, answer);
    QFETCH(bool, saveDialogAnswered);
    QFETCH(bool, cleared);
    QFETCH(bool, saved);

    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"2"_qs);
    frmSelect *editor = Forms::editor();
    // Text in the value box that was never stored must survive every outcome.
    editor->txtValue()->setPlainText(u"kept"_qs);
    const EditorState before = state();
    QStringList steps;
    // Context object for the two connections below: they end when it goes out of scope.
    QObject watching;
    // Each window's showing and hiding is logged in order, so the test sees how clearing swaps the
    // windows.
    QObject::connect(Forms::who()->windowHandle(), &QWindow::visibleChanged, &watching,
                     [&](bool visible) { steps << (visible ? u"show who"_qs : u"hide who"_qs); });
    QObject::connect(editor->windowHandle(), &QWindow::visibleChanged, &watching,
                     [&](bool visible) { steps << (visible ? u"show editor"_qs : u"hide editor"_qs); });

    m_ui->answers.enqueue(answer);
    // A queued nullopt makes the save dialog give no file name, which cancels the save.
    m_ui->savePaths.enqueue(saveDialogAnswered ? std::optional(savePath()) : std::nullopt);
    if (byMenu)
        key(editor, Qt::Key_N, Qt::ControlModifier);
    else
        click(button("cmdRemoveAll"));

    // Exactly one question, asked before clearing whichever way it starts.
    QCOMPARE(m_ui->questions, QStringList{u"Save the speech records before clearing them?"_qs});
    // The save file exists only when the answer led to a save.
    QCOMPARE(QFile::exists(savePath()), saved);
    QCOMPARE(editor->txtValue()->toPlainText(), u"kept"_qs);
    // A refused clear leaves records, selection, saved state and windows as they were.
    if (!cleared) {
        QCOMPARE(state(), before);
        QVERIFY(steps.isEmpty());
        QVERIFY(editor->isVisible());
        QVERIFY(!Forms::who()->isVisible());
        return;
    }
    QCOMPARE(editor->mMyDictionary().Count(), 0);
    QVERIFY(state().keys.isEmpty());
    // New hides the editor before showing the character window; Clear Database shows the character
    // window first.
    QCOMPARE(steps, byMenu ? (QStringList{u"hide editor"_qs, u"show who"_qs})
                           : (QStringList{u"show who"_qs, u"hide editor"_qs}));
    // The cleared records come back with Undo, saved or not as they were.
    backToEditor();
    pressHistory("undoAction");
    QCOMPARE(state().keys, before.keys);
    // After undo the saved state follows the outcome: the records count as saved only if they were
    // written.
    QCOMPARE(Forms::document()->hasUnsavedRecords(), !saved);
}

void tst_Undo::fullStoreClearUndoneAtOnce()
{
    startWithCharacter(u"bob"_qs);
    // 32767 is the most records the editor holds, as the message further below states.
    addBatch(u"A"_qs, u"32767"_qs);
    frmSelect *editor = Forms::editor();
    // Two stored texts, one near the top and one on the last row, must come back with the clear's
    // undo.
    storeText(7, u"seventh"_qs);
    storeText(32766, u"last of all"_qs);
    const QStringList keys = editor->mMyDictionary().Keys();
    const QStringList items = editor->mMyDictionary().Items();
    QCOMPARE(keys.size(), 32767);

    // No answers the save question, so the clear goes on unsaved.
    m_ui->answers.enqueue(UiServices::Answer::No);
    click(button("cmdRemoveAll"));
    QCOMPARE(editor->mMyDictionary().Count(), 0);
    backToEditor();
    pressHistory("undoAction");
    QCOMPARE(editor->mMyDictionary().Keys(), keys);
    QCOMPARE(editor->mMyDictionary().Items(), items);
    // Both list models must refill to all 32767 rows with one undo.
    QCOMPARE(editor->lstKeys()->model()->rowCount(), 32767);
    QCOMPARE(editor->lstItems()->model()->rowCount(), 32767);
    QCOMPARE(editor->lstItems()->model()->index(32766, 0).data(RecordListModel::RecordRole).toString(),
             u"last of all"_qs);
    QVERIFY(Forms::document()->hasUnsavedRecords());

    // The records keep working as a store: found by key, in place.
    QCOMPARE(editor->mMyDictionary().indexOf(u"A32766_BOB_RANDOM__GOOD_F"_qs), 32766);
    // The next undo takes back the store on the last row, leaving "EMPTY".
    pressHistory("undoAction");
    QCOMPARE(editor->mMyDictionary().itemAt(32766), u"EMPTY"_qs);
    // Two redos: the last row's store comes back, then the clear.
    pressHistory("redoAction");
    pressHistory("redoAction");
    QCOMPARE(editor->mMyDictionary().Count(), 0);
}

// A batch stopped by a taken prefix keeps what it added; Undo takes that out as one step.
void tst_Undo::refusedBatchIsUndoneWhole()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"2"_qs);
    addBatch(u"A"_qs, u"1"_qs);
    frmSelect *editor = Forms::editor();
    storeText(1, u"kept"_qs);
    // Removing row 0 leaves the two keys checked below, with "kept" now on row 0.
    clickRow(editor->lstKeys(), 0);
    click(button("cmdRemove"));
    const QStringList keys = editor->mMyDictionary().Keys();
    QCOMPARE(keys, (QStringList{u"A1_BOB_RANDOM__GOOD_F"_qs, u"AA0_BOB_RANDOM__GOOD_F"_qs}));
    // A0 goes in again, A1 stops the first pass and AA0 the second.
    addBatch(u"A"_qs, u"2"_qs);
    // The refusal comes as one message.
    QCOMPARE(m_ui->messages, QStringList{u"Those speech nodes exist already. Choose another prefix."_qs});
    // One record went in before the refusal, giving three.
    QCOMPARE(editor->mMyDictionary().Count(), 3);
    // Back from the add window to the editor, active, so the undo shortcut reaches it.
    Forms::hide(Forms::addnode());
    Forms::show(editor);
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    // One undo takes out the partly added batch as a whole.
    pressHistory("undoAction");
    QCOMPARE(editor->mMyDictionary().Keys(), keys);
    QCOMPARE(editor->mMyDictionary().itemAt(0), u"kept"_qs);

    // A batch that adds nothing is no step of its own.
    const int steps = Forms::document()->undoStack()->index();
    // A count of 0.4 adds no record and pushes no step.
    addBatch(u"A"_qs, u"0.4"_qs);
    QCOMPARE(Forms::document()->undoStack()->index(), steps);
    // Nor is one refused for its size, and the steps before it stay.
    addBatch(u"C"_qs, u"1e9"_qs);
    // A count of 1e9 is over the limit and refused with a message, again pushing nothing.
    QCOMPARE(m_ui->messages.last(), u"The editor holds at most 32767 speech records."_qs);
    QCOMPARE(Forms::document()->undoStack()->index(), steps);
    // A count equal to the index means no step lies beyond the current one.
    QCOMPARE(Forms::document()->undoStack()->count(), steps);
}

void tst_Undo::replaceStoreCommand()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"2"_qs);
    frmSelect *editor = Forms::editor();
    clickRow(editor->lstKeys(), 1);
    const QStringList keys = editor->mMyDictionary().Keys();

    // The pairs replace the whole store as one step named by the label; a repeated key keeps its
    // first place and takes its later text, so X holds "later".
    Forms::document()->replaceAll({{u"X"_qs, u"x"_qs}, {u"Y"_qs, u"y"_qs}, {u"X"_qs, u"later"_qs}}, u"Import"_qs);
    QCOMPARE(editor->mMyDictionary().Keys(), (QStringList{u"X"_qs, u"Y"_qs}));
    QCOMPARE(editor->mMyDictionary().Items(), (QStringList{u"later"_qs, u"y"_qs}));
    QCOMPARE(state().keys, (QStringList{u"X"_qs, u"Y"_qs}));
    // The replacement leaves no row of the key list selected.
    QCOMPARE(state().keyRow, -1);
    QCOMPARE(Forms::document()->undoStack()->undoText(), u"Import"_qs);
    QVERIFY(Forms::document()->hasUnsavedRecords());

    pressHistory("undoAction");
    QCOMPARE(state().keys, keys);
    pressHistory("redoAction");
    QCOMPARE(state().items, (QStringList{u"later"_qs, u"y"_qs}));
}

// Storing with no key selected shows the text under the empty key only while
// its message is up: afterwards the records, the steps and the saved state are
// as they were, and Undo takes back the step before it.
void tst_Undo::refusedStoreKeepsHistory()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"2"_qs);
    frmSelect *editor = Forms::editor();
    storeText(0, u"typed"_qs);
    // The step count after the last accepted store.
    const int steps = Forms::document()->undoStack()->index();
    // After ListKeys no key is selected, which the store button answers with the message below.
    editor->ListKeys();
    editor->txtValue()->setPlainText(u"orphan"_qs);
    click(button("cmdAdd"));
    QCOMPARE(m_ui->messages, QStringList{u"Select a Node Name to edit!"_qs});
    QCOMPARE(editor->mMyDictionary().Count(), 2);
    // The refused store adds no step and leaves the unsaved state from "typed".
    QCOMPARE(Forms::document()->undoStack()->index(), steps);
    QVERIFY(Forms::document()->hasUnsavedRecords());

    // Undo takes back "typed", the step before the refusal.
    pressHistory("undoAction");
    QCOMPARE(editor->mMyDictionary().itemAt(0), u"EMPTY"_qs);
    QCOMPARE(editor->mMyDictionary().Count(), 2);
}

// Long texts stored again and again: the history lets its oldest steps go.
void tst_Undo::storeHistoryKeepsToBudget()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"2"_qs);
    frmSelect *editor = Forms::editor();
    // Each stored text is a fifth of the history budget, so the history can't keep all eight.
    const qsizetype length = SpeechDocument::HistoryBudget / 5;
    for (int i = 0; i < 8; ++i) {
        clickRow(editor->lstKeys(), 0);
        // Stores through the document directly, texts of 'a' to 'h', and after each the history
        // must be within budget.
        Forms::document()->storeText(editor->mMyDictionary().keyAt(0), QString(length, QChar(u'a' + i)));
        QVERIFY(Forms::document()->historyChars() <= SpeechDocument::HistoryBudget);
    }
    QVERIFY(Forms::document()->undoStack()->canUndo());
    pressHistory("undoAction");
    // The last store wrote all 'h'; one undo gives back the seventh text, all 'g'.
    QCOMPARE(editor->mMyDictionary().itemAt(0), QString(length, u'g'));
    QVERIFY(Forms::document()->hasUnsavedRecords());
}

void tst_Undo::valueBoxStoresExactText_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored");
    QTest::newRow("non-breaking space") << u"a\u00a0b\u00a0"_qs << u"a\u00a0b\u00a0"_qs;
    // Line feed, line separator and paragraph separator are stored as CR LF; a no-break space,
    // tabs and blanks are kept as pasted.
    QTest::newRow("line feed") << u"one\ntwo"_qs << u"one\r\ntwo"_qs;
    QTest::newRow("CR LF") << u"one\r\ntwo"_qs << u"one\r\ntwo"_qs;
    QTest::newRow("line separator") << u"one\u2028two"_qs << u"one\r\ntwo"_qs;
    QTest::newRow("paragraph separator") << u"one\u2029two"_qs << u"one\r\ntwo"_qs;
    QTest::newRow("tab and blanks") << u"  \tx  "_qs << u"  \tx  "_qs;
}

void tst_Undo::valueBoxStoresExactText()
{
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"1"_qs);
    frmSelect *editor = Forms::editor();
    clickRow(editor->lstKeys(), 0);
    QApplication::clipboard()->setText(pasted);
    click(editor->txtValue());
    // Ctrl+V pastes into the box; once Ctrl+A has been pressed the record holds the stored form of
    // the paste, and no message came.
    key(editor->txtValue(), Qt::Key_V, Qt::ControlModifier);
    key(editor->txtValue(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_ui->messages, QStringList());
    QCOMPARE(editor->mMyDictionary().itemAt(0), stored);
}

// Paste a long text over the last one and store it, again and again: the box's
// history starts afresh when it holds too much, and typing still undoes.
void tst_Undo::valueBoxHistoryStaysBounded()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"2"_qs);
    frmSelect *editor = Forms::editor();
    QPlainTextEdit *box = editor->txtValue();
    const TextHistoryLimit *history = editor->valueHistory();
    // Each line is 79 characters, 26 per sentence three times plus a line feed; longText takes
    // half of MinChars divided by that, in whole lines.
    QString line = u"The road north is closed. "_qs.repeated(3) + u'\n';
    const QString longText = line.repeated(int(TextHistoryLimit::MinChars / line.size() / 2));
    int stepsOfOnePaste = 0;

    for (int cycle = 0; cycle < 12; ++cycle) {
        // The cycle number is appended so each paste differs from the last.
        QApplication::clipboard()->setText(longText + QString::number(cycle));
        // Alternates between rows 0 and 1.
        clickRow(editor->lstKeys(), cycle % 2);
        // Gaining the focus selects the whole text, so the paste replaces it.
        click(box);
        key(box, Qt::Key_V, Qt::ControlModifier);
        // The limit may act after the paste, so the check retries until the held count is within
        // budget.
        QTRY_VERIFY(history->heldChars() <= history->budget());
        // The budget never grows beyond MinChars or TextFactor times one paste's length, whichever
        // is larger.
        QVERIFY(history->budget() <= std::max(TextHistoryLimit::MinChars,
                                              TextHistoryLimit::TextFactor * (longText.size() + 3)));
        // The document's own count of steps, apart from the limit's tally: never
        // more than a few pastes' worth, where twelve pastes would hold twelve.
        if (cycle == 0)
            stepsOfOnePaste = box->document()->availableUndoSteps();
        QVERIFY2(box->document()->availableUndoSteps() <= 3 * stepsOfOnePaste,
                 qPrintable(QString::number(box->document()->availableUndoSteps())));
        key(box, Qt::Key_A, Qt::ControlModifier);
        // The stored size gains one character per line, each line feed in the box being stored as
        // CR LF, plus the digits of the cycle number.
        QCOMPARE(editor->mMyDictionary().itemAt(cycle % 2).size(),
                 longText.size() + longText.count(u'\n') + QString::number(cycle).size());
    }
    // The last cycle, 11, leaves its paste in the box.
    QCOMPARE(box->toPlainText(), longText + u"11"_qs);

    // Ordinary typing keeps its undo.
    click(box);
    // Ctrl+End moves to the end of the text before typing.
    key(box, Qt::Key_End, Qt::ControlModifier);
    type(box, u"x"_qs);
    QVERIFY(box->toPlainText().endsWith(u"11x"_qs));
    key(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->toPlainText(), longText + u"11"_qs);
}

QTEST_MAIN(tst_Undo)
#include "tst_undo.moc"
