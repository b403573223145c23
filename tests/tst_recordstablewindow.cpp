// The records table window beside the editor, driven through its QWindow:
// opened from the Edit menu, its selection and the editor's following each
// other, and a text edited in place, stored, cancelled and refused.

#include "guitest.h"

#include "document/recordstablefilter.h"
#include "document/recordstablemodel.h"
#include "document/speechdocument.h"
#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmselect.h"
#include "windows/tools/frmrecordstable.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTableView>
#include <QUndoStack>
#include <QtTest>

using namespace GuiTest;

namespace {

// Four records in store order: rows 0 and 2 hold the text EMPTY, rows 0 to 2 belong to BOB and row
// 3 to ANNA. The sort, filter and edit checks below rely on these positions.
const SpeechDocument::Records Fixture = {
    {u"A0_BOB_GREET__GOOD_F"_qs, u"EMPTY"_qs},
    {u"A1_BOB_GREET__GOOD_F"_qs, u"Well met."_qs},
    {u"A2_BOB_QUEST__GOOD_F"_qs, u"EMPTY"_qs},
    {u"B0_ANNA_ATTACK__BAD_W"_qs, u"Die!"_qs},
};

// Finds the in-place editor by its object name under the table, or returns null while no cell is
// being edited. The editor appears and goes through the event loop, so the checks poll it with
// QTRY_VERIFY instead of testing it once.
QPlainTextEdit *cellEditor(frmRecordsTable *window)
{
    return window->table()->findChild<QPlainTextEdit *>(u"txtTableEditor"_qs);
}

} // namespace

// m_ui, openWindows, closeWindows and the click, key and type helpers used below come from the
// privately inherited WindowsTest.
class tst_RecordsTableWindow : public QObject, private WindowsTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensFromTheEditMenu();
    void selectionFollowsBothWays();
    void filtersNarrowTheRows();
    void editedInPlace_data();
    void editedInPlace();
    void escapeCancels();
    void refusedTextStaysToBeMended_data();
    void refusedTextStaysToBeMended();

private:
    frmRecordsTable *openTable();
    void clickCell(frmRecordsTable *window, int row, int column);

};

void tst_RecordsTableWindow::initTestCase()
{
    // Test mode puts QStandardPaths in test locations, and the names below give QSettings a store
    // of its own, kept apart from a real run's.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(u"CindralSpeechEditorTests"_qs);
    QCoreApplication::setApplicationName(u"tst_recordstablewindow"_qs);
}

void tst_RecordsTableWindow::init()
{
    // Cleared before every test, so no setting stored by an earlier test carries over into this
    // one.
    QSettings().clear();
    openWindows();
}

void tst_RecordsTableWindow::cleanup()
{
    closeWindows();
}

// Loads the fixture, shows the editor and presses Ctrl+T, then finds the table as a child of the
// editor. qFatal ends the run at once instead of letting every later check fail on a null window.
frmRecordsTable *tst_RecordsTableWindow::openTable()
{
    frmSelect *editor = Forms::editor();
    Forms::document()->replaceAll(Fixture, u"Open"_qs);
    Forms::show(editor);
    if (!QTest::qWaitForWindowExposed(editor))
        qFatal("the editor was not shown");
    // The editor is made active first so that its Ctrl+T shortcut takes the key.
    editor->activateWindow();
    key(editor, Qt::Key_T, Qt::ControlModifier);
    auto *window = editor->findChild<frmRecordsTable *>();
    if (!window || !QTest::qWaitForWindowExposed(window))
        qFatal("Ctrl+T opened no records table");
    // The table is made active so that the clicks and keys that follow reach it.
    window->activateWindow();
    return window;
}

// Clicks the centre of the cell's visual rectangle on the viewport, which is the widget that takes
// a view's mouse input. The row counts in the table model's order, so after a sort it is the
// sorted row.
void tst_RecordsTableWindow::clickCell(frmRecordsTable *window, int row, int column)
{
    QTableView *table = window->table();
    const QRect cell = table->visualRect(table->model()->index(row, column));
    click(table->viewport(), cell.center());
}

void tst_RecordsTableWindow::opensFromTheEditMenu()
{
    frmRecordsTable *window = openTable();
    QAction *item = Forms::editor()->findChild<QAction *>(u"showRecordsTable"_qs);
    QVERIFY(item);
    QCOMPARE(item->text(), u"Records Table"_qs);
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    const QList<QAction *> edit = Forms::editor()->findChild<QMenu *>(u"editMenu"_qs)->actions();
    // An index of at least 5 means five or more entries of the Edit menu come before this item.
    QVERIFY(edit.indexOf(item) > 4);

    QCOMPARE(window->windowTitle(), u"Records Table"_qs);
    QVERIFY(!window->isModal());
    QVERIFY(window->isWindow());
    // Different minimum and maximum sizes mean the window can be resized.
    QVERIFY(window->minimumSize() != window->maximumSize());
    QCOMPARE(window->table()->model()->rowCount(), int(Fixture.size()));
    // Store order until a column is chosen.
    QCOMPARE(window->table()->horizontalHeader()->sortIndicatorSection(), -1);
    // The last fixture record is still in the last row, because no sort has been applied yet.
    QCOMPARE(window->table()->model()->index(3, 0).data().toString(), u"B0_ANNA_ATTACK__BAD_W"_qs);
    // The same window again, not a second one.
    Forms::editor()->activateWindow();
    // Triggering the action again must reuse the open window, so the editor keeps exactly one
    // frmRecordsTable child.
    item->trigger();
    QCOMPARE(Forms::editor()->findChildren<frmRecordsTable *>().size(), 1);
}

void tst_RecordsTableWindow::selectionFollowsBothWays()
{
    frmRecordsTable *window = openTable();
    frmSelect *editor = Forms::editor();
    // Sorted by text descending: Well met., EMPTY (A0), EMPTY (A2), Die!
    window->table()->sortByColumn(RecordsTableModel::TextColumn, Qt::DescendingOrder);

    // Sorted row 0 is "Well met.", which is store row 1, so both editor lists must move to row 1.
    clickCell(window, 0, RecordsTableModel::KeyColumn);
    QCOMPARE(selected(editor->lstKeys()), 1);
    QCOMPARE(selected(editor->lstItems()), 1);
    // Sorted row 3 is "Die!", store row 3. A click in the characters column selects the record
    // just as a click on the key does.
    clickCell(window, 3, RecordsTableModel::CharactersColumn);
    QCOMPARE(selected(editor->lstKeys()), 3);

    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    // Now the other way round. Row 2 of the editor's list is A2, and under this sort A2 also sits
    // in table row 2, the second EMPTY.
    clickRow(editor->lstKeys(), 2);
    const QModelIndexList rows = window->table()->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().row(), 2);
    QCOMPARE(rows.first().data().toString(), u"A2_BOB_QUEST__GOOD_F"_qs);
    // The text's cell is the current one, where F2 and typing go.
    QCOMPARE(window->table()->currentIndex().column(), int(RecordsTableModel::TextColumn));
}

void tst_RecordsTableWindow::filtersNarrowTheRows()
{
    frmRecordsTable *window = openTable();
    frmSelect *editor = Forms::editor();
    // Store record 1, A1 "Well met.", is selected in the editor before any filter is set.
    editor->selectKeyRow(1);
    auto *status = window->findChild<QComboBox *>(u"cboTableStatus"_qs);
    auto *character = window->findChild<QComboBox *>(u"cboTableCharacter"_qs);
    auto *text = window->findChild<QLineEdit *>(u"txtTableFilter"_qs);
    QVERIFY(status && character && text);

    character->setCurrentIndex(character->findText(u"BOB"_qs));
    // BOB owns A0, A1 and A2, so three rows remain and A1 is still row 1.
    QCOMPARE(window->table()->model()->rowCount(), 3);
    // The editor's record is still selected after the rows changed.
    QCOMPARE(window->table()->selectionModel()->selectedRows().first().row(), 1);
    status->setCurrentIndex(status->findText(u"EMPTY"_qs));
    QCOMPARE(window->table()->model()->rowCount(), 2);
    // Only A0 and A2 are EMPTY. A1 is filtered out, so the table selects nothing while the editor
    // keeps record 1.
    QVERIFY(window->table()->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(selected(editor->lstKeys()), 1);

    click(text);
    // "quest" is typed in lower case and still matches QUEST in A2's key, since A2's text is
    // EMPTY.
    type(text, u"quest"_qs);
    QCOMPARE(window->table()->model()->rowCount(), 1);
    QCOMPARE(window->table()->model()->index(0, 0).data().toString(), u"A2_BOB_QUEST__GOOD_F"_qs);
    // The label counts the visible rows against the whole store.
    QCOMPARE(window->findChild<QLabel *>(u"lblTableCount"_qs)->text(), u"1 of 4 records"_qs);
}

void tst_RecordsTableWindow::editedInPlace_data()
{
    // Each row pairs a way to open the cell editor with a way to leave it. "typing" opens it with
    // the first key typed, and "click" leaves it by clicking another row.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("leave");
    QTest::newRow("F2, Enter") << u"F2"_qs << u"Enter"_qs;
    QTest::newRow("double-click, Enter") << u"double-click"_qs << u"Enter"_qs;
    QTest::newRow("typing, Enter") << u"typing"_qs << u"Enter"_qs;
    QTest::newRow("F2, another row") << u"F2"_qs << u"click"_qs;
}

void tst_RecordsTableWindow::editedInPlace()
{
    QFETCH(QString, how);
    QFETCH(QString, leave);

    frmRecordsTable *window = openTable();
    SpeechDocument *document = Forms::document();
    QTableView *table = window->table();
    // Row 2 is A2, whose text is EMPTY.
    clickCell(window, 2, RecordsTableModel::KeyColumn);
    // The undo depth before editing, so that exactly one new step can be checked afterwards.
    const int steps = document->undoStack()->count();

    if (how == u"F2"_qs) {
        key(table, Qt::Key_F2);
    } else if (how == u"double-click"_qs) {
        const QRect cell = table->visualRect(table->model()->index(2, RecordsTableModel::KeyColumn));
        // The double-click goes to the table's window at the cell's centre, mapped into window
        // coordinates.
        QTest::mouseDClick(windowOf(table), Qt::LeftButton, {}, inWindow(table->viewport(), cell.center()));
    }
    if (how != u"typing"_qs) {
        QTRY_VERIFY(cellEditor(window));
        // The whole text is selected, as the value box does: typing replaces it.
        QCOMPARE(cellEditor(window)->textCursor().selectedText(), u"EMPTY"_qs);
    }
    // After F2 or a double-click, "Go" replaces the selected EMPTY. In the "typing" case this same
    // text opens the editor.
    type(table, u"Go"_qs);
    QTRY_VERIFY(cellEditor(window));
    QPlainTextEdit *box = cellEditor(window);
    QCOMPARE(box->hasFocus(), true);
    // Shift+Enter types a line break.
    key(box, Qt::Key_Return, Qt::ShiftModifier);
    // The doubled backslash in the literal types one backslash followed by n. These stay two plain
    // characters and are not a line break.
    type(box, u"north\\n"_qs);
    // Nothing reaches the store while the cell editor is still open.
    QCOMPARE(document->records().itemAt(2), u"EMPTY"_qs);

    if (leave == u"Enter"_qs)
        key(box, Qt::Key_Return);
    else
        clickCell(window, 0, RecordsTableModel::KeyColumn);
    QTRY_VERIFY(!cellEditor(window));
    // The Shift+Enter break is stored as CR LF, and the typed backslash-n is kept as it is.
    QCOMPARE(document->records().itemAt(2), u"Go\r\nnorth\\n"_qs);
    QCOMPARE(document->undoStack()->count(), steps + 1);
    // In the table the stored line break is shown as the U+21B5 arrow.
    QCOMPARE(table->model()->index(2, RecordsTableModel::TextColumn).data().toString(), u"Go\u21b5north\\n"_qs);
    QVERIFY(m_ui->messages.isEmpty());
    // One step of the editor's history.
    Forms::editor()->findChild<QAction *>(u"undoAction"_qs)->trigger();
    QCOMPARE(document->records().itemAt(2), u"EMPTY"_qs);
}

void tst_RecordsTableWindow::escapeCancels()
{
    frmRecordsTable *window = openTable();
    QTableView *table = window->table();
    // Row 1 is A1 "Well met."; typing "Bye" into the table opens its cell editor.
    clickCell(window, 1, RecordsTableModel::TextColumn);
    const int steps = Forms::document()->undoStack()->count();
    type(table, u"Bye"_qs);
    QTRY_VERIFY(cellEditor(window));
    // Escape closes the editor without storing and without an undo step, and the focus goes back
    // to the table.
    key(cellEditor(window), Qt::Key_Escape);
    QTRY_VERIFY(!cellEditor(window));
    QCOMPARE(Forms::document()->records().itemAt(1), u"Well met."_qs);
    QCOMPARE(Forms::document()->undoStack()->count(), steps);
    QVERIFY(table->hasFocus());
}

void tst_RecordsTableWindow::refusedTextStaysToBeMended_data()
{
    // Lines typed with Shift+Enter between them; how the message begins.
    QTest::addColumn<QStringList>("lines");
    // Only the start of the message is checked, because the second row's message goes on with a
    // detail after the colon.
    QTest::addColumn<QString>("message");
    // A word whose characters the speech file cannot store, as the row's name says.
    QTest::newRow("a character Windows-1252 lacks")
        << QStringList{u"Za\u017c\u00f3\u0142\u0107"_qs}
        << u"The text of A1_BOB_GREET__GOOD_F was not stored: it holds characters that the speech file cannot store."_qs;
    // Two lines with braces and an equals sign that, according to the row's name, the file would
    // read back as two records.
    QTest::newRow("a text the file would read as two records")
        << QStringList{u"Done.}"_qs, u"X = { more"_qs}
        << u"The text of A1_BOB_GREET__GOOD_F was not stored: the record would not read back as it is: "_qs;
}

void tst_RecordsTableWindow::refusedTextStaysToBeMended()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, message);

    frmRecordsTable *window = openTable();
    QTableView *table = window->table();
    clickCell(window, 1, RecordsTableModel::TextColumn);
    const int steps = Forms::document()->undoStack()->count();
    // Lines after the first are preceded by Shift+Enter. The first typing is what opens the cell
    // editor.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            key(table, Qt::Key_Return, Qt::ShiftModifier);
        type(table, lines[i]);
    }
    QTRY_VERIFY(cellEditor(window));
    // Enter tries to store the text, and the refusal shows up as exactly one message.
    key(cellEditor(window), Qt::Key_Return);
    QTRY_COMPARE(m_ui->messages.size(), 1);
    // On failure the actual message is printed, so a wrong wording can be seen.
    QVERIFY2(m_ui->messages.first().startsWith(message), qPrintable(m_ui->messages.first()));
    // Nothing stored, the text still there to be mended, with the focus.
    QCOMPARE(Forms::document()->records().itemAt(1), u"Well met."_qs);
    QCOMPARE(Forms::document()->undoStack()->count(), steps);
    QPlainTextEdit *box = cellEditor(window);
    QVERIFY(box);
    // Inside the QPlainTextEdit the lines are joined by '\n', not by the CR LF that a stored text
    // gets.
    QCOMPARE(box->toPlainText(), lines.join(u'\n'));
    QTRY_COMPARE(QApplication::focusWidget(), box);

    // Leaving the cell is refused the same way.
    clickCell(window, 3, RecordsTableModel::KeyColumn);
    QTRY_COMPARE(m_ui->messages.size(), 2);
    QVERIFY(cellEditor(window));
    QCOMPARE(Forms::document()->records().itemAt(1), u"Well met."_qs);

    // Mended, it goes in.
    box = cellEditor(window);
    QTRY_COMPARE(QApplication::focusWidget(), box);
    // With every character replaced by plain letters the text is stored, as exactly one undo step.
    box->selectAll();
    type(box, u"Zazolc"_qs);
    key(box, Qt::Key_Return);
    QTRY_VERIFY(!cellEditor(window));
    QCOMPARE(Forms::document()->records().itemAt(1), u"Zazolc"_qs);
    QCOMPARE(Forms::document()->undoStack()->count(), steps + 1);
}

QTEST_MAIN(tst_RecordsTableWindow)
#include "tst_recordstablewindow.moc"
