// The editor's added commands through its window: storing and moving on to
// the next empty record by keyboard, the preview and its limits, statistics,
// the check list, and the spreadsheet export and import.

#include "guitest.h"

#include "document/speechdocument.h"
#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmselect.h"
#include "windows/services/importreview.h"
#include "windows/tools/frmcheck.h"
#include "windows/tools/frmpreview.h"
#include "windows/tools/frmstatistics.h"
#include "windows/tools/previewlimits.h"
#include "windows/tools/spellingsupport.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QUndoStack>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace GuiTest;

// Drives the editor window through its menu actions, keys, mouse and dialogs. Each private slot is
// one Qt Test case run against windows opened in init and closed in cleanup. The helpers used
// without qualification, such as editorWith, click, type, key and m_ui, are declared in its bases
// or the GuiTest namespace, not here.
class tst_EditorExtras : public QObject, private WindowsTest
{
    Q_OBJECT

private slots:
    // Runs once, before any case, so the names and paths it sets hold for every QSettings made
    // afterwards.
    void initTestCase();
    // Runs before every case, so each case starts with cleared settings, fresh windows and a fresh
    // temporary folder.
    void init();
    // Runs after every case, even a failed one, so one case's windows and settings never reach the
    // next.
    void cleanup();

    void designedMenusKeepTheirPlaces();
    void storeAndNextEmptyFillsABatch();
    void storeAndNextEmptyWrapsAround();
    void storeAndNextEmptyWithoutSelection();
    void previewFollowsSelection();
    void previewShowsTypedText();
    void previewLimitsDialogKeepsLimits();
    void statisticsWindow();
    void checkListSelectsRecord();
    void limitsReachStatisticsAndCheck();
    void statisticsAndCheckFollowChanges();
    void statisticsScreenShowsEveryChangedFigure();
    // A _data slot adds rows, and the case of the same name then runs once per row with that row's
    // values.
    void exportThenImportChangesNothing_data();
    void exportThenImportChangesNothing();
    void importAsksAndAppliesInOneStep();
    void importAnsweredNoChangesNothing();
    void importSaysWhatItRefusesAndIgnores();
    void importRefusesMixedEncodings();
    void importTakesOnlyTickedTexts();
    void importReviewTicksChangesOnly();
    void loadSelectedTextIsOneUndoStep();
    void loadWithoutSelectionLoadsNothing();
    void listsScrollTogether_data();
    void listsScrollTogether();

private:
    // Display text of one cell. For an index outside the model the data is an empty QVariant, so
    // the result is an empty string.
    static QString cell(const QTableView *table, int row, int column);
    // Finds an editor action by its object name. The result is nullptr when no action has that
    // name, and callers dereference it at once, so the names must match the editor's exactly.
    QAction *action(const char *name) const;
    // Each review row as "key|text now|text in the file|refusal".
    static QStringList reviewRows(const ImportReview &review);

    // Owned here and replaced in init. Replacing it destroys the previous QTemporaryDir, which by
    // default removes that folder and the files the case wrote.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_EditorExtras::initTestCase()
{
    // Test mode sends QStandardPaths to test locations, so the settings cleared below are never
    // the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Organization and application names decide where a default-constructed QSettings keeps its
    // values, so they are set before any QSettings is made.
    QCoreApplication::setOrganizationName(u"CindralSpeechEditorTests"_qs);
    QCoreApplication::setApplicationName(u"tst_editorextras"_qs);
}

void tst_EditorExtras::init()
{
    // Clearing before each case lets previewLimitsDialogKeepsLimits expect the default BoxLimits
    // from loadBoxLimits.
    QSettings().clear();
    // The check's counts here are of the other problems: no dictionary, whatever is installed.
    Spelling::saveSettings(QString(), QString());
    // Applied right after saving, so the empty dictionary choice takes effect before the windows
    // open.
    Spelling::applySettings();
    openWindows();
    // Made after the windows, and anew for each case, so exported and imported files never meet
    // across cases.
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_EditorExtras::cleanup()
{
    closeWindows();
    QSettings().clear();
}

QString tst_EditorExtras::cell(const QTableView *table, int row, int column)
{
    // Uses the display role of the model's index. Cells are read through the model, not from the
    // painted view.
    return table->model()->index(row, column).data().toString();
}

QAction *tst_EditorExtras::action(const char *name) const
{
    // Searched among the editor's children, so an action must belong to the editor window to be
    // found.
    return Forms::editor()->findChild<QAction *>(QString::fromLatin1(name));
}

// A field that itself holds a '|' would make a row ambiguous. An empty refusal leaves a trailing
// '|', as in "K0|EMPTY|Hi, \"you\"|".
QStringList tst_EditorExtras::reviewRows(const ImportReview &review)
{
    QStringList rows;
    for (const ImportReview::Row &row : review.rows)
        rows << QStringList{row.key, row.textNow, row.fileText, row.refusal}.join(u'|');
    return rows;
}

void tst_EditorExtras::designedMenusKeepTheirPlaces()
{
    frmSelect *editor = editorWith({});
    const QList<QAction *> bar = editor->menuBar()->actions();
    QStringList captions;
    for (const QAction *entry : bar)
        captions << entry->text();
    // Compares the whole menu bar in order, so an added or moved top-level menu fails here.
    QCOMPARE(captions, (QStringList{u"File"_qs, u"Edit"_qs, u"Contact"_qs, u"About"_qs}));

    // Object names of a menu's actions, in menu order. findChild returns nullptr for an unknown
    // menu name, which would crash on the call to actions().
    const auto names = [editor](const char *menu) {
        QStringList list;
        for (const QAction *item : editor->findChild<QMenu *>(QString::fromLatin1(menu))->actions())
            list << item->objectName();
        return list;
    };
    const QStringList file = names("fileHeading");
    // The first two File entries must stay first. The added ones are only required to come after
    // them.
    QCOMPARE(file.mid(0, 2), (QStringList{u"newNodes"_qs, u"saveNodes"_qs}));
    // indexOf gives -1 for a missing name, so each "> 1" proves both that the entry exists and
    // that it comes after New and Save.
    QVERIFY(file.indexOf(u"exportNodes"_qs) > 1 && file.indexOf(u"importNodes"_qs) > 1
            && file.indexOf(u"showStatistics"_qs) > 1);
    const QStringList edit = names("editMenu");
    // The first three Edit entries stay in their places. The test below allows the new ones
    // anywhere after them.
    QCOMPARE(edit.mid(0, 3), (QStringList{u"addN"_qs, u"textAct1"_qs, u"addTexttoSel"_qs}));
    QVERIFY(edit.indexOf(u"showPreview"_qs) > 2 && edit.indexOf(u"checkRecords"_qs) > 2
            && edit.indexOf(u"storeNextEmpty"_qs) > 2);
    QCOMPARE(action("storeNextEmpty")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
    QVERIFY(file.indexOf(u"saveAgain"_qs) > 2);
    QCOMPARE(action("saveAgain")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QVERIFY(edit.indexOf(u"loadSelectedText"_qs) > 2);
    QCOMPARE(action("loadSelectedText")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
}

// An author types a text, presses Ctrl+Return, and goes on typing the next one.
void tst_EditorExtras::storeAndNextEmptyFillsABatch()
{
    // Records 0, 2 and 3 are EMPTY and record 1 already has a text, so moving on from record 0
    // must skip record 1.
    frmSelect *editor = editorWith({{u"A0_BOB_GREET__GOOD_F"_qs, u"EMPTY"_qs},
                                    {u"A1_BOB_GREET__GOOD_F"_qs, u"Done already"_qs},
                                    {u"A2_BOB_GREET__GOOD_F"_qs, u"EMPTY"_qs},
                                    {u"A3_BOB_GREET__GOOD_F"_qs, u"EMPTY"_qs}});
    clickRow(editor->lstKeys(), 0);
    click(editor->txtValue());
    type(editor->txtValue(), u"Hello"_qs);
    // Ctrl+Return stores the box's text into the selected record and then selects the next EMPTY
    // record.
    key(editor->txtValue(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(editor->mMyDictionary().itemAt(0), u"Hello"_qs);
    // Row 2, not row 1: record 1 holds "Done already", so it is skipped.
    QCOMPARE(selected(editor->lstKeys()), 2);
    // The key list and the text list keep the same selected row.
    QCOMPARE(selected(editor->lstItems()), 2);
    QCOMPARE(editor->focusWidget(), editor->txtValue());
    // The stored text stays in the box, selected, so the next keystroke replaces it.
    QCOMPARE(editor->txtValue()->textCursor().selectedText(), u"Hello"_qs);

    // The selected text goes as the next one is typed; Return alone is a line break.
    type(editor->txtValue(), u"Hi"_qs);
    // Return without Ctrl only breaks the line in the box. Nothing is stored.
    key(editor->txtValue(), Qt::Key_Return);
    type(editor->txtValue(), u"there "_qs);
    // Ctrl with the keypad Enter works the same as Ctrl+Return.
    key(editor->txtValue(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    // The box's line break is stored as CR LF.
    QCOMPARE(editor->mMyDictionary().itemAt(2), u"Hi\r\nthere "_qs);
    QCOMPARE(selected(editor->lstKeys()), 3);
    // The typed text is selected whole. QTextCursor::selectedText reports a paragraph break as
    // U+2029, not as a newline.
    QCOMPARE(editor->txtValue()->textCursor().selectedText(), u"Hi\u2029there "_qs);

    type(editor->txtValue(), u"Bye"_qs);
    key(editor->txtValue(), Qt::Key_Return, Qt::ControlModifier);
    // All four records now hold text, so no EMPTY record is left to select.
    QCOMPARE(editor->mMyDictionary().Items(),
             (QStringList{u"Hello"_qs, u"Done already"_qs, u"Hi\r\nthere "_qs, u"Bye"_qs}));
    // With nothing left EMPTY, the only message is this one and the selection stays on the record
    // just stored, row 3.
    QCOMPARE(m_ui->messages, QStringList{u"No record is still EMPTY."_qs});
    QCOMPARE(selected(editor->lstKeys()), 3);
    QCOMPARE(editor->focusWidget(), editor->txtValue());
}

void tst_EditorExtras::storeAndNextEmptyWrapsAround()
{
    // The only EMPTY records are 0 and 2. Starting at row 2, the search for the next one has to
    // wrap around to row 0.
    frmSelect *editor = editorWith({{u"K0"_qs, u"EMPTY"_qs}, {u"K1"_qs, u"x"_qs}, {u"K2"_qs, u"EMPTY"_qs}});
    clickRow(editor->lstKeys(), 2);
    click(editor->txtValue());
    type(editor->txtValue(), u"last"_qs);
    // The keys go to the key list, not the box: the shortcut still stores the box's text.
    key(editor->lstKeys(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(editor->mMyDictionary().itemAt(2), u"last"_qs);
    QCOMPARE(selected(editor->lstKeys()), 0);
    // No message, because the wrap found an EMPTY record.
    QVERIFY(m_ui->messages.isEmpty());
}

void tst_EditorExtras::storeAndNextEmptyWithoutSelection()
{
    // Nothing is selected, so nothing may be stored.
    frmSelect *editor = editorWith({{u"K0"_qs, u"EMPTY"_qs}, {u"K1"_qs, u"EMPTY"_qs}});
    click(editor->txtValue());
    type(editor->txtValue(), u"lost?"_qs);
    key(editor->txtValue(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(m_ui->messages, QStringList{u"Select a Node Name to edit!"_qs});
    QCOMPARE(editor->mMyDictionary().Items(), (QStringList{u"EMPTY"_qs, u"EMPTY"_qs}));
    QCOMPARE(selected(editor->lstKeys()), -1);
    // The typed text stays in the box and no record changes, so the user can select a record and
    // store it then.
    QCOMPARE(editor->txtValue()->toPlainText(), u"lost?"_qs);
}

void tst_EditorExtras::previewFollowsSelection()
{
    // The doubled backslash leaves a literal \n escape in the record, and the preview breaks lines
    // there.
    frmSelect *editor = editorWith({{u"K0"_qs, u"Hail, stranger!\\nWhat brings you here?"_qs},
                                    {u"K1"_qs, u"short"_qs}});
    action("showPreview")->trigger();
    auto *preview = editor->findChild<frmPreview *>();
    QVERIFY(preview && preview->isVisible());
    QVERIFY(preview->isWindow() && !preview->isModal());
    // Opened with nothing selected, the preview shows no lines.
    QCOMPARE(preview->shownLines(), QStringList{});

    clickRow(editor->lstKeys(), 0);
    QCOMPARE(preview->shownKey(), u"K0"_qs);
    QCOMPARE(preview->shownLines(), (QStringList{u"Hail, stranger!"_qs, u"What brings you here?"_qs}));
    // "Hail, stranger!" has 15 characters and "What brings you here?" has 21. Together that is 36;
    // the escape counts in neither, and 21 is the longest line.
    QCOMPARE(preview->findChild<QLabel *>(u"lblPreviewCounts"_qs)->text(),
             u"Lines: 2    Characters: 36    Longest line: 21"_qs);
    QVERIFY(!preview->overLimits());

    // {20, 0} is 20 characters per line and 0 lines per box. The 21-character line is now over the
    // limit.
    saveBoxLimits({20, 0});
    // Refreshed after the limits are saved, so the preview measures against them.
    preview->refresh();
    QVERIFY(preview->overLimits());

    // A stored text shows at once.
    clickRow(editor->lstKeys(), 1);
    QCOMPARE(preview->shownLines(), QStringList{u"short"_qs});
    editor->activateWindow();
    click(editor->txtValue());
    type(editor->txtValue(), u"one\\ntwo"_qs);
    // cmdAdd stores the box's text into record K1, and the open preview shows the new text with no
    // refresh.
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
    QCOMPARE(preview->shownKey(), u"K1"_qs);
    QCOMPARE(preview->shownLines(), (QStringList{u"one"_qs, u"two"_qs}));

    // Closed, it follows nothing; opened again, it shows the record selected now.
    preview->close();
    clickRow(editor->lstKeys(), 0);
    QCOMPARE(preview->shownKey(), u"K1"_qs);
    action("showPreview")->trigger();
    QCOMPARE(preview->shownKey(), u"K0"_qs);
}

// While the value box has the focus the preview shows what is typed there,
// against the limits and with the check's problems, and nothing is stored;
// when the focus leaves the box it shows the selected record again.
void tst_EditorExtras::previewShowsTypedText()
{
    // The limits allow 20 characters per line and 2 lines per box.
    frmSelect *editor = editorWith({{u"K0"_qs, u"Stored text"_qs}, {u"K1"_qs, u"other"_qs}});
    saveBoxLimits({20, 2});
    clickRow(editor->lstKeys(), 0);
    action("showPreview")->trigger();
    auto *preview = editor->findChild<frmPreview *>();
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QCOMPARE(preview->shownLines(), QStringList{u"Stored text"_qs});
    QVERIFY(!preview->showsTypedText());
    auto *problems = preview->findChild<QLabel *>(u"lblPreviewProblems"_qs);
    QVERIFY(problems->text().isEmpty());

    editor->activateWindow();
    QTRY_VERIFY(editor->isActiveWindow());
    click(editor->txtValue());
    QVERIFY(preview->showsTypedText());
    // While the box has focus, the key heading names the record being typed for, not just its key.
    QCOMPARE(preview->shownKey(), u"Being typed for K0"_qs);
    type(editor->txtValue(), u"Hi there\\nfriend"_qs);
    // The typed \n escape splits lines in the preview, the same as in a stored text.
    QCOMPARE(preview->shownLines(), (QStringList{u"Hi there"_qs, u"friend"_qs}));
    QVERIFY(!preview->overLimits());
    QVERIFY(preview->shownProblems().isEmpty());

    type(editor->txtValue(), u"  of old and more"_qs);
    // The second line is now "friend  of old and more": 6 + 2 spaces + 15 = 23 characters, over
    // the 20 allowed. The double space is the check's other problem.
    QCOMPARE(preview->shownLines(), (QStringList{u"Hi there"_qs, u"friend  of old and more"_qs}));
    QVERIFY(preview->overLimits());
    QCOMPARE(preview->shownProblems(),
             (QStringList{u"the text holds two spaces in a row"_qs,
                          u"a line of 23 characters is longer than the box's 20"_qs}));
    QVERIFY(problems->text().contains(u"two spaces in a row"_qs));
    // Typing alone stores nothing: record 0 still holds its stored text.
    QCOMPARE(editor->mMyDictionary().itemAt(0), u"Stored text"_qs);

    // Looking at the preview does not take the value box's place.
    preview->activateWindow();
    QTRY_VERIFY(preview->isActiveWindow());
    QVERIFY(preview->showsTypedText());
    QCOMPARE(preview->shownLines().size(), 2);

    // The focus leaves the box for the list (the same row): the record again.
    editor->activateWindow();
    QTRY_VERIFY(editor->isActiveWindow());
    // Clicking the same row changes no selection. Only the loss of focus makes the preview show
    // the record again.
    clickRow(editor->lstItems(), 0);
    QVERIFY(!preview->showsTypedText());
    QCOMPARE(preview->shownKey(), u"K0"_qs);
    QCOMPARE(preview->shownLines(), QStringList{u"Stored text"_qs});
    QVERIFY(!preview->overLimits());
    QVERIFY(problems->text().isEmpty());
}

void tst_EditorExtras::previewLimitsDialogKeepsLimits()
{
    // Three lines: a, b and c.
    frmSelect *editor = editorWith({{u"K0"_qs, u"a\\nb\\nc"_qs}});
    // Settings were cleared in init, so the limits are the defaults.
    QCOMPARE(loadBoxLimits(), records::BoxLimits{});
    action("showPreview")->trigger();
    auto *preview = editor->findChild<frmPreview *>();
    clickRow(editor->lstKeys(), 0);
    // The defaults do not flag three lines.
    QVERIFY(!preview->overLimits());

    // The answerer is set up before the click that opens the dialog, so it is ready when the
    // dialog shows. It sets 30 characters and 2 lines per box, then accepts.
    ModalAnswerer<dlgPreviewLimits> answer([](dlgPreviewLimits *dialog) {
        dialog->findChild<QSpinBox *>(u"txtCharactersPerLine"_qs)->setValue(30);
        dialog->findChild<QSpinBox *>(u"txtLinesPerBox"_qs)->setValue(2);
        dialog->accept();
    });
    QTest::mouseClick(preview->findChild<QPushButton *>(u"cmdPreviewLimits"_qs), Qt::LeftButton);
    QVERIFY(answer.answered);
    // Accepting the dialog saves the limits.
    QCOMPARE(loadBoxLimits(), (records::BoxLimits{30, 2}));
    // The record's three lines are now over the two allowed, and the open preview reflects this.
    QVERIFY(preview->overLimits());
}

void tst_EditorExtras::statisticsWindow()
{
    // Two keys share the BOB and BAD parts of their names. INTRO has no such parts.
    frmSelect *editor = editorWith({{u"A0_BOB_GREET__BAD_F"_qs, u"Well met"_qs},
                                    {u"A1_BOB_GREET__BAD_F"_qs, u"EMPTY"_qs},
                                    {u"INTRO"_qs, u"Once"_qs}});
    action("showStatistics")->trigger();
    auto *stats = editor->findChild<frmStatistics *>();
    QVERIFY(stats && stats->isVisible() && stats->isWindow());
    QTreeWidget *table = stats->table();
    const QTreeWidgetItem *all = table->topLevelItem(0);
    QCOMPARE(all->text(0), u"All records"_qs);
    const QStringList counts{all->text(1), all->text(2), all->text(3), all->text(4), all->text(5)};
    // Taken in order, the columns are: 3 records, 1 EMPTY, 2 with text, 3 words ("Well met" plus
    // "Once") and 12 characters (8 + 4).
    QCOMPARE(counts, (QStringList{u"3"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"12"_qs}));
    // The two BOB keys with BAD form one group with 2 records.
    QCOMPARE(table->topLevelItem(1)->child(0)->text(0), u"BOB (BAD)"_qs);
    QCOMPARE(table->topLevelItem(1)->child(0)->text(1), u"2"_qs);
    // INTRO does not fit the key pattern, so it is counted under Other keys.
    QCOMPARE(table->topLevelItem(3)->text(0), u"Other keys"_qs);
    QCOMPARE(table->topLevelItem(3)->text(1), u"1"_qs);
}

void tst_EditorExtras::checkListSelectsRecord()
{
    // K1 is EMPTY and K2 has a double space. Each gives one problem row; K0 gives none.
    frmSelect *editor = editorWith({{u"K0"_qs, u"fine"_qs}, {u"K1"_qs, u"EMPTY"_qs}, {u"K2"_qs, u"two  spaces"_qs}});
    action("checkRecords")->trigger();
    auto *check = editor->findChild<frmCheck *>();
    QVERIFY(check && check->isVisible() && check->isWindow());
    QVERIFY(QTest::qWaitForWindowExposed(check));
    QTableView *problems = check->problems();
    QCOMPARE(problems->model()->rowCount(), 2);
    // Column 1 holds the key and column 2 the problem.
    QCOMPARE(cell(problems, 1, 1), u"K2"_qs);
    QCOMPARE(cell(problems, 1, 2), u"the text holds two spaces in a row"_qs);

    // The cell's centre is mapped from the viewport into the check window's coordinates, because
    // mouseDClick on a QWindow takes a position relative to that window.
    const QRect rect = problems->visualRect(problems->model()->index(1, 0));
    const QPoint at = problems->viewport()->mapTo(check, rect.center());
    QTest::mouseDClick(check->windowHandle(), Qt::LeftButton, {}, at);
    // QTRY_COMPARE waits, since the editor's selection may follow the double-click through the
    // event loop.
    QTRY_COMPARE(selected(editor->lstKeys()), 2);
    QCOMPARE(selected(editor->lstItems()), 2);
}

// A text over the preview's limits is counted and listed, never refused.
void tst_EditorExtras::limitsReachStatisticsAndCheck()
{
    // The first text has lines of 6 and 1 characters. The second has 3.
    frmSelect *editor = editorWith({{u"A0_BOB_DIE__BAD_F"_qs, u"abcdef\\nx"_qs}, {u"A1_BOB_DIE__BAD_F"_qs, u"abc"_qs}});
    action("showStatistics")->trigger();
    auto *stats = editor->findChild<frmStatistics *>();
    // Without limits the column is not there at all, for the eye or for assistive technologies.
    QCOMPARE(stats->table()->columnCount(), 6);
    action("checkRecords")->trigger();
    auto *check = editor->findChild<frmCheck *>();
    QCOMPARE(check->problems()->model()->rowCount(), 0);

    // 5 characters per line puts only "abcdef" (6) over. The 0 for lines raises no problem here
    // even though the first record has two lines.
    saveBoxLimits({5, 0});
    // The windows must be shown before their buttons can take clicks.
    QVERIFY(QTest::qWaitForWindowExposed(stats));
    QVERIFY(QTest::qWaitForWindowExposed(check));
    click(stats->findChild<QPushButton *>(u"cmdStatisticsRefresh"_qs));
    // Refresh adds a seventh column for the records over the limits.
    QCOMPARE(stats->table()->columnCount(), 7);
    QVERIFY(!stats->table()->isColumnHidden(6));
    // Exactly one record, A0, is over.
    QCOMPARE(stats->table()->topLevelItem(0)->text(6), u"1"_qs);
    click(check->findChild<QPushButton *>(u"cmdCheckAgain"_qs));
    QCOMPARE(check->problems()->model()->rowCount(), 1);
    QCOMPARE(cell(check->problems(), 0, 1), u"A0_BOB_DIE__BAD_F"_qs);
    QCOMPARE(cell(check->problems(), 0, 2), u"a line of 6 characters is longer than the box's 5"_qs);
}

// Open beside the editor, both follow every change of the records without Refresh.
void tst_EditorExtras::statisticsAndCheckFollowChanges()
{
    // Both records are EMPTY, so the EMPTY count starts at 2 and the check starts with 2 rows.
    frmSelect *editor = editorWith({{u"A0_BOB_GREET__BAD_F"_qs, u"EMPTY"_qs}, {u"A1_BOB_GREET__BAD_F"_qs, u"EMPTY"_qs}});
    action("showStatistics")->trigger();
    auto *stats = editor->findChild<frmStatistics *>();
    action("checkRecords")->trigger();
    auto *check = editor->findChild<frmCheck *>();
    QCOMPARE(stats->table()->topLevelItem(0)->text(2), u"2"_qs);
    QCOMPARE(check->problems()->model()->rowCount(), 2);
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));

    clickRow(editor->lstKeys(), 1);
    click(editor->txtValue());
    type(editor->txtValue(), u"Well met"_qs);
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
    // QTRY because the windows update on a change of the records, which may come through the event
    // loop. Storing one text moves the EMPTY count from 2 to 1 and the filled count to 1.
    QTRY_COMPARE(stats->table()->topLevelItem(0)->text(2), u"1"_qs);
    QCOMPARE(stats->table()->topLevelItem(0)->text(3), u"1"_qs);
    QTRY_COMPARE(check->problems()->model()->rowCount(), 1);
    QCOMPARE(cell(check->problems(), 0, 1), u"A0_BOB_GREET__BAD_F"_qs);

    // A removed record, and its return by Undo.
    clickRow(editor->lstKeys(), 0);
    // Removing the EMPTY record 0 drops the record count to 1 and leaves no problem.
    click(editor->findChild<QPushButton *>(u"cmdRemove"_qs));
    QTRY_COMPARE(stats->table()->topLevelItem(0)->text(1), u"1"_qs);
    QTRY_COMPARE(check->problems()->model()->rowCount(), 0);
    // Undo brings back the record, its count and its problem.
    action("undoAction")->trigger();
    QTRY_COMPARE(stats->table()->topLevelItem(0)->text(1), u"2"_qs);
    QTRY_COMPARE(check->problems()->model()->rowCount(), 1);
}

// After a store the statistics window redraws only what changed: what is on
// the screen then is what a full drawing of the window shows.
void tst_EditorExtras::statisticsScreenShowsEveryChangedFigure()
{
    frmSelect *editor = editorWith({{u"A0_BOB_GREET__BAD_F"_qs, u"EMPTY"_qs}, {u"A1_ANN_QUEST__BAD_F"_qs, u"EMPTY"_qs}});
    action("showStatistics")->trigger();
    auto *stats = editor->findChild<frmStatistics *>();
    QVERIFY(QTest::qWaitForWindowExposed(stats));
    // onScreen grabs what the window system shows. drawnAfresh renders the widget anew. A region
    // missed by a partial repaint makes the two images differ.
    const auto onScreen = [stats] {
        return stats->screen()->grabWindow(stats->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto drawnAfresh = [stats] { return stats->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // QTRY because the first paint may not have reached the screen yet.
    QTRY_COMPARE(onScreen(), drawnAfresh());
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));

    clickRow(editor->lstKeys(), 1);
    click(editor->txtValue());
    type(editor->txtValue(), u"Well met, traveller"_qs);
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
    // "Well met, traveller" is 3 words, so the word count becomes 3 once the store is done.
    QTRY_COMPARE(stats->table()->topLevelItem(0)->text(4), u"3"_qs);
    QTRY_COMPARE(onScreen(), drawnAfresh());
}

void tst_EditorExtras::exportThenImportChangesNothing_data()
{
    // The file suffix chooses the format, comma-separated or tab-separated.
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << u"records.csv"_qs;
    QTest::newRow("tsv") << u"records.tsv"_qs;
}

void tst_EditorExtras::exportThenImportChangesNothing()
{
    QFETCH(QString, name);
    // The texts hold quotes, commas, CR LF and a tab, which the export must quote or escape so
    // that the import reads them back unchanged.
    const QList<std::pair<QString, QString>> records{{u"K0"_qs, u"Quotes \"here\", commas, }"_qs},
                                                     {u"K1"_qs, u"two\r\nlines\tand a tab"_qs},
                                                     {u"K2"_qs, u"EMPTY"_qs}};
    frmSelect *editor = editorWith(records);
    const QString path = m_dir->filePath(name);
    // The queued path answers the export's save-file request.
    m_ui->savePaths.enqueue(path);
    action("exportNodes")->trigger();
    QVERIFY(QFile::exists(path));
    QVERIFY(m_ui->messages.isEmpty());

    // The revision is noted before the import. An unchanged revision afterwards proves the import
    // applied nothing.
    const quint64 revision = editor->mMyDictionary().revision();
    m_ui->openPaths.enqueue(path);
    action("importNodes")->trigger();
    // With no change in the file, there is no question and no review, only the summary message.
    QVERIFY(m_ui->questions.isEmpty());
    QVERIFY(m_ui->reviews.isEmpty());
    QCOMPARE(m_ui->messages, QStringList{u"%1: 0 texts will change, 3 texts stay as they are."_qs.arg(name)});
    QCOMPARE(editor->mMyDictionary().revision(), revision);
}

void tst_EditorExtras::importAsksAndAppliesInOneStep()
{
    frmSelect *editor = editorWith({{u"K0"_qs, u"EMPTY"_qs}, {u"K1"_qs, u"EMPTY"_qs}, {u"K2"_qs, u"same"_qs}});
    const QString path = m_dir->filePath(u"edited.csv"_qs);
    // K0 has a quoted text with doubled quotes. K2's text equals the record's. NOPE matches no
    // record. K1's text cannot be stored in the speech file.
    QVERIFY(writeFile(path, "\xEF\xBB\xBFkey,text,characters,notes\r\n"
                            "K0,\"Hi, \"\"you\"\"\",0,\r\n"
                            "K2,same,4,\r\n"
                            "NOPE,x,1,\r\n"
                            "K1,\xE4\xB8\xAD,1,\r\n"));
    m_ui->openPaths.enqueue(path);
    // The question became a review of every row: the one change ticked, the refused rows with their reason.
    m_ui->reviewAnswers.enqueue(std::vector<int>{0});
    action("importNodes")->trigger();
    QVERIFY(m_ui->questions.isEmpty());
    QCOMPARE(m_ui->reviews.size(), 1);
    // "1 text stay" counts K2. The two refused keys are listed on their own lines.
    QCOMPARE(m_ui->reviews[0].summary,
             u"edited.csv: 1 text will change, 1 text stay as they are.\n"
             "Refused, no record has the key: NOPE.\n"
             "Refused, the text holds characters that the speech file cannot store: K1."_qs);
    // The unchanged K2 row is not listed. NOPE has no text now, because it has no record.
    QCOMPARE(reviewRows(m_ui->reviews[0]),
             (QStringList{u"K0|EMPTY|Hi, \"you\"|"_qs, u"NOPE||x|No record has the key."_qs,
                          u"K1|EMPTY|\u4e2d|The speech file cannot store its characters."_qs}));
    // Only K0 changes. The refused K1 keeps EMPTY.
    QCOMPARE(editor->mMyDictionary().Items(), (QStringList{u"Hi, \"you\""_qs, u"EMPTY"_qs, u"same"_qs}));
    QCOMPARE(editor->lstItems()->model()->index(0, 0).data().toString(), u"Hi, \"you\""_qs);
    // The import marks the document as having unsaved records.
    QVERIFY(Forms::document()->hasUnsavedRecords());

    // One Undo takes the whole import back, one Redo brings it again.
    const QStringList imported = editor->mMyDictionary().Items();
    action("undoAction")->trigger();
    // Keys and order come back too, not only texts.
    QCOMPARE(editor->mMyDictionary().Items(), (QStringList{u"EMPTY"_qs, u"EMPTY"_qs, u"same"_qs}));
    QCOMPARE(editor->mMyDictionary().Keys(), (QStringList{u"K0"_qs, u"K1"_qs, u"K2"_qs}));
    action("redoAction")->trigger();
    QCOMPARE(editor->mMyDictionary().Items(), imported);
}

void tst_EditorExtras::importAnsweredNoChangesNothing()
{
    frmSelect *editor = editorWith({{u"K0"_qs, u"EMPTY"_qs}});
    const QString path = m_dir->filePath(u"edited.tsv"_qs);
    // The TSV quotes a text that holds a tab and ends lines with LF alone.
    QVERIFY(writeFile(path, "key\ttext\nK0\t\"new\ttext\"\n"));
    m_ui->openPaths.enqueue(path);
    // The review cancelled, where the question was answered No.
    m_ui->reviewAnswers.enqueue(std::nullopt);
    action("importNodes")->trigger();
    QCOMPARE(m_ui->reviews.size(), 1);
    QCOMPARE(editor->mMyDictionary().Items(), QStringList{u"EMPTY"_qs});
}

// The summary says what the import does: a key given twice takes none of its
// rows, and notes are read but not imported.
void tst_EditorExtras::importSaysWhatItRefusesAndIgnores()
{
    frmSelect *editor = editorWith({{u"K0"_qs, u"EMPTY"_qs}, {u"K1"_qs, u"EMPTY"_qs}});
    const QString path = m_dir->filePath(u"twice.csv"_qs);
    // K0 appears twice. K1's text starts with an apostrophe and has a note.
    QVERIFY(writeFile(path, "key,text,characters,notes\r\n"
                            "K0,first,5,\r\n"
                            "K1,'=1+1,4,check the sum\r\n"
                            "K0,second,6,\r\n"));
    m_ui->openPaths.enqueue(path);
    // Row 1 is the K1 row. The K0 rows are refused and cannot be ticked.
    m_ui->reviewAnswers.enqueue(std::vector<int>{1});
    action("importNodes")->trigger();
    QCOMPARE(m_ui->reviews.size(), 1);
    QCOMPARE(m_ui->reviews[0].summary,
             u"twice.csv: 1 text will change, 0 texts stay as they are.\n"
             "Refused, the key is in the file more than once, so none of its rows is taken: K0.\n"
             "Ignored, notes are not imported: the notes of K1."_qs);
    // Each row of the repeated key is listed, refused.
    QCOMPARE(reviewRows(m_ui->reviews[0]),
             (QStringList{u"K0|EMPTY|first|The key is in the file more than once."_qs, u"K1|EMPTY|=1+1|"_qs,
                          u"K0|EMPTY|second|The key is in the file more than once."_qs}));
    // The leading apostrophe is dropped on import, so K1 gets "=1+1". Both K0 rows are refused, so
    // K0 stays EMPTY.
    QCOMPARE(editor->mMyDictionary().Items(), (QStringList{u"EMPTY"_qs, u"=1+1"_qs}));
}

void tst_EditorExtras::importRefusesMixedEncodings()
{
    frmSelect *editor = editorWith({{u"K0"_qs, u"EMPTY"_qs}, {u"K1"_qs, u"EMPTY"_qs}});
    const QString path = m_dir->filePath(u"mixed.csv"_qs);
    QVERIFY(writeFile(path, "key,text\r\nK0,\xC3\xA9t\xC3\xA9\r\nK1,caf\xE9\r\n"));
    m_ui->openPaths.enqueue(path);
    action("importNodes")->trigger();
    // The whole file is refused, with neither a question nor a review.
    QVERIFY(m_ui->questions.isEmpty());
    QCOMPARE(m_ui->messages,
             QStringList{u"The file cannot be imported: line 3: the byte 0xE9 is not UTF-8, though the rest of "
                         "the file is written in UTF-8."_qs});
    QCOMPARE(editor->mMyDictionary().Items(), (QStringList{u"EMPTY"_qs, u"EMPTY"_qs}));
}

// The author unticks one of three changes in the review's own table: the
// other two are taken, as one step that one Undo takes back.
void tst_EditorExtras::importTakesOnlyTickedTexts()
{
    frmSelect *editor = editorWith({{u"K0"_qs, u"one"_qs}, {u"K1"_qs, u"two"_qs}, {u"K2"_qs, u"three"_qs}});
    const QString path = m_dir->filePath(u"autocorrected.csv"_qs);
    QVERIFY(writeFile(path, "key,text\r\n"
                            "K0,\xE2\x80\x9Cone\xE2\x80\x9D\r\n"
                            "K1,two \xE2\x80\x93 2\r\n"
                            "K2,three\xE2\x80\xA6\r\n"));
    // The undo index before the import, for checking that the import adds exactly one step.
    const int steps = Forms::document()->undoStack()->index();
    m_ui->openPaths.enqueue(path);
    // The review answer comes from a real dialog, driven by the keyboard.
    m_ui->onReview = [](const ImportReview &review) -> std::optional<std::vector<int>> {
        dlgImportReview dialog(review);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return std::nullopt;
        QTableWidget *table = dialog.table();
        table->setFocus();
        // Space on row 1's key cell unticks K1's change, so K1 keeps "two".
        table->setCurrentCell(1, dlgImportReview::KeyColumn);
        key(table, Qt::Key_Space);
        // If the dialog is never exposed, the answer is a cancel and nothing is imported.
        return dialog.tickedRows();
    };
    action("importNodes")->trigger();
    QCOMPARE(editor->mMyDictionary().Items(),
             (QStringList{u"\u201cone\u201d"_qs, u"two"_qs, u"three\u2026"_qs}));
    // Two texts change, yet the import is a single undo step.
    QCOMPARE(Forms::document()->undoStack()->index(), steps + 1);
    action("undoAction")->trigger();
    QCOMPARE(editor->mMyDictionary().Items(), (QStringList{u"one"_qs, u"two"_qs, u"three"_qs}));
    QCOMPARE(Forms::document()->undoStack()->index(), steps);
}

// Every change starts ticked; a refused row shows its reason and takes no tick.
void tst_EditorExtras::importReviewTicksChangesOnly()
{
    // The review is built by hand, so the dialog is checked apart from any import.
    ImportReview review;
    review.summary = u"file.csv: 2 texts will change"_qs;
    review.rows = {{u"K0"_qs, u"old"_qs, u"new"_qs, {}},
                   {u"NOPE"_qs, {}, u"x"_qs, u"No record has the key."_qs},
                   {u"K1"_qs, u"a\r\nb"_qs, u"a b"_qs, {}}};
    dlgImportReview dialog(review);
    QTableWidget *table = dialog.table();
    QCOMPARE(table->rowCount(), 3);
    // Rows 0 and 2 are changes, so they start ticked. Row 1 is refused.
    QCOMPARE(dialog.tickedRows(), (std::vector<int>{0, 2}));
    // A refused row cannot be ticked at all.
    QVERIFY(!(table->item(1, dlgImportReview::KeyColumn)->flags() & Qt::ItemIsUserCheckable));
    QCOMPARE(table->item(1, dlgImportReview::RefusalColumn)->text(), u"No record has the key."_qs);
    // A typed line break is seen, not lost in one line.
    QCOMPARE(table->item(2, dlgImportReview::TextNowColumn)->text(), u"a\u21b5b"_qs);
    // "of 2" counts the changes only, not the refused row.
    QCOMPARE(dialog.findChild<QLabel *>(u"lblImportTicked"_qs)->text(), u"2 of 2 ticked"_qs);
    // Unticking through the item alone updates both tickedRows and the label.
    table->item(0, dlgImportReview::KeyColumn)->setCheckState(Qt::Unchecked);
    QCOMPARE(dialog.tickedRows(), std::vector<int>{2});
    QCOMPARE(dialog.findChild<QLabel *>(u"lblImportTicked"_qs)->text(), u"1 of 2 ticked"_qs);
}

void tst_EditorExtras::loadSelectedTextIsOneUndoStep()
{
    // The text holds a real CR LF and a literal \n escape.
    frmSelect *editor = editorWith({{u"K0"_qs, u"first\r\nsecond \\n third"_qs}, {u"K1"_qs, u"EMPTY"_qs}});
    click(editor->txtValue());
    type(editor->txtValue(), u"typed"_qs);
    // Selecting a record never loads its text.
    clickRow(editor->lstKeys(), 0);
    QCOMPARE(editor->txtValue()->toPlainText(), u"typed"_qs);

    // Ctrl+L is sent to the key list and loads the selected record's text into the box.
    key(editor->lstKeys(), Qt::Key_L, Qt::ControlModifier);
    // The CR LF becomes the box's line break. The escape stays as typed characters.
    QCOMPARE(editor->txtValue()->toPlainText(), u"first\nsecond \\n third"_qs);
    // Focus moves to the box so the text can be edited at once.
    QCOMPARE(editor->focusWidget(), editor->txtValue());
    QVERIFY(m_ui->messages.isEmpty());
    // The box's own undo takes the load back whole.
    key(editor->txtValue(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor->txtValue()->toPlainText(), u"typed"_qs);
    // Ctrl+Shift+Z redoes the load.
    key(editor->txtValue(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(editor->txtValue()->toPlainText(), u"first\nsecond \\n third"_qs);

    // Stored again unchanged, the record reads as before.
    key(editor->txtValue(), Qt::Key_A, Qt::ControlModifier);
    // Stored again, the box's line break becomes CR LF once more and the escape is untouched, so
    // the record equals its first text.
    QCOMPARE(editor->mMyDictionary().itemAt(0), u"first\r\nsecond \\n third"_qs);
}

void tst_EditorExtras::loadWithoutSelectionLoadsNothing()
{
    frmSelect *editor = editorWith({{u"K0"_qs, u"text"_qs}});
    click(editor->txtValue());
    // The box holds the user's own text, with no record selected.
    type(editor->txtValue(), u"mine"_qs);
    action("loadSelectedText")->trigger();
    QCOMPARE(m_ui->messages, QStringList{u"Select a Node Name to edit!"_qs});
    // Without a selection the box keeps its text and only the message is shown.
    QCOMPARE(editor->txtValue()->toPlainText(), u"mine"_qs);
}

void tst_EditorExtras::listsScrollTogether_data()
{
    QTest::addColumn<bool>("moveTexts");
    QTest::addColumn<QString>("how");
    // Six rows in all: each list times the wheel, Page Down and the scroll bar.
    for (const bool texts : {false, true}) {
        const char *list = texts ? "texts" : "keys";
        QTest::addRow("%s, wheel", list) << texts << u"wheel"_qs;
        QTest::addRow("%s, page down", list) << texts << u"page"_qs;
        QTest::addRow("%s, scroll bar", list) << texts << u"bar"_qs;
    }
}

void tst_EditorExtras::listsScrollTogether()
{
    QFETCH(bool, moveTexts);
    QFETCH(QString, how);
    QList<std::pair<QString, QString>> records;
    // 200 records are enough for both lists to scroll.
    for (int i = 0; i < 200; ++i)
        records.append({u"K%1"_qs.arg(i), u"text %1"_qs.arg(i)});
    frmSelect *editor = editorWith(records);
    ListBox *moved = moveTexts ? editor->lstItems() : editor->lstKeys();
    ListBox *other = moveTexts ? editor->lstKeys() : editor->lstItems();

    if (how == u"wheel") {
        const QPoint at = moved->viewport()->rect().center();
        // An angle delta of 120 is one wheel notch, so -360 is three notches toward the end of the
        // list.
        QWheelEvent wheel(at, moved->viewport()->mapToGlobal(at), {}, QPoint(0, -120 * 3),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(moved->viewport(), &wheel);
    } else if (how == u"page") {
        // Clicking row 0 gives the list focus and a current row for Page Down.
        clickRow(moved, 0);
        key(moved, Qt::Key_PageDown);
        key(moved, Qt::Key_PageDown);
    } else {
        // Setting the slider position moves the bar directly, as a drag would.
        moved->verticalScrollBar()->setSliderPosition(57);
    }
    // The moved list really scrolled, so the comparison below is not between two lists still at
    // the top.
    QVERIFY(moved->verticalScrollBar()->value() > 0);
    QCOMPARE(other->verticalScrollBar()->value(), moved->verticalScrollBar()->value());
    // The same row sits at the top of both viewports, not just the same bar value.
    QCOMPARE(other->indexAt(QPoint(2, 2)).row(), moved->indexAt(QPoint(2, 2)).row());
}

// QTEST_MAIN makes the application object and runs every private slot as a case.
QTEST_MAIN(tst_EditorExtras)
#include "tst_editorextras.moc"
