// What assistive technology is told: every window is a window, every field and
// list is named by its caption, the lists are lists of rows.

#include "guitest.h"

#include "document/speechdocument.h"
#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmhelp.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace GuiTest;

namespace {

// The focus events that reach assistive technology: the object and its child.
struct FocusEvent
{
    // Compared by pointer in operator==, so an event matches only when it names the very widget,
    // here the key list itself.
    QObject *object;
    // The child index the event carries; selectedRowTakesTheFocus expects it to be the selected
    // row's number, so child n stands for row n of the list.
    int child;
    bool operator==(const FocusEvent &) const = default;
};
// Global because installUpdateHandler takes a plain function pointer with no context to carry a
// list; the tests clear it before the step they watch, so only that step's events remain.
QList<FocusEvent> focusEvents;

// Installed as the update handler; it keeps Focus events alone and drops every other kind of
// update.
void recordFocus(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus)
        focusEvents.append({event->object(), event->child()});
}

// Lives beside FocusEvent so that QCOMPARE finds it by argument-dependent lookup and prints a
// mismatch as the object's name and child, as in "lstKeys child 1"; a null object prints
// "nothing".
char *toString(const FocusEvent &event)
{
    // QTest::toString hands back a newly allocated C string, which QtTest frees after printing.
    return QTest::toString(u"%1 child %2"_qs
                               .arg(event.object ? event.object->objectName() : u"nothing"_qs)
                               .arg(event.child));
}

} // namespace

// WindowsTest is inherited privately, so its window helpers (openWindows, click, clickRow, key,
// type) are used here as members.
class tst_Accessibility final : public QObject, private WindowsTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowsAreWindows_data();
    void windowsAreWindows();
    void fieldsNamedByCaptions_data();
    void fieldsNamedByCaptions();
    void listsAreListsOfRows();
    void rowsAreSelectedThroughTheTable();
    void toolWindowsSayWhatTheyAre_data();
    void toolWindowsSayWhatTheyAre();
    void profileLabelsNamedByCaptions_data();
    void profileLabelsNamedByCaptions();
    void altWithFirstLetterOpensMenu();
    void leavingHelpReturnsToTheControl_data();
    void leavingHelpReturnsToTheControl();
    void selectedRowTakesTheFocus_data();
    void selectedRowTakesTheFocus();

private:
    // Maps a form's class name to its window; "frmHelp" and any name not listed both give the help
    // window.
    static QWidget *form(const QString &name);
    // Drives the forms as a user would until the editor holds `rows` new records; returns null if
    // a window never shows or never becomes active.
    static frmSelect *editorWithRows(int rows);
};

// Runs before each test function, and before each data row.
void tst_Accessibility::init()
{
    openWindows();
}

// Runs after each test function, so no window or state from one test reaches the next.
void tst_Accessibility::cleanup()
{
    closeWindows();
}

QWidget *tst_Accessibility::form(const QString &name)
{
    if (name == u"frmSplash")
        return Forms::splash();
    if (name == u"frmWho")
        return Forms::who();
    if (name == u"frmAddnode")
        return Forms::addnode();
    if (name == u"frmSelect")
        return Forms::editor();
    return Forms::help();
}

void tst_Accessibility::windowsAreWindows_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("name");
    // The splash window is a window with an empty accessible name.
    QTest::newRow("frmSplash") << u"frmSplash"_qs << QString();
    QTest::newRow("frmWho") << u"frmWho"_qs << u"Cindral Speech: Add Character"_qs;
    QTest::newRow("frmAddnode") << u"frmAddnode"_qs << u"Add Speech Node"_qs;
    QTest::newRow("frmSelect") << u"frmSelect"_qs << u"Cindral Speech Editor: Add Speech Records"_qs;
    QTest::newRow("frmHelp") << u"frmHelp"_qs << u"Cindral Speech Help"_qs;
}

void tst_Accessibility::windowsAreWindows()
{
    QFETCH(QString, form);
    QFETCH(QString, name);
    // Qualified because the QFETCH above declares a local QString named `form`, which hides the
    // static member of that name.
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(tst_Accessibility::form(form));
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), name);
}

// An empty label means the control is named by its own text, as the help text and the Done button
// are, and no buddy is checked.
void tst_Accessibility::fieldsNamedByCaptions_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");

    QTest::newRow("character name") << u"frmWho"_qs << u"txtName"_qs << u"Label1"_qs
                                    << int(QAccessible::EditableText) << u"Character Name"_qs;
    QTest::newRow("prefix") << u"frmAddnode"_qs << u"txtPrefix"_qs << u"lblPrefix"_qs
                            << int(QAccessible::EditableText) << u"Prefix"_qs;
    QTest::newRow("count") << u"frmAddnode"_qs << u"txtNumAdd"_qs << u"Label1"_qs
                           << int(QAccessible::EditableText) << u"Number to add of this type"_qs;
    QTest::newRow("value") << u"frmSelect"_qs << u"txtValue"_qs << u"lblValue"_qs
                           << int(QAccessible::EditableText) << u"Value"_qs;
    QTest::newRow("key list") << u"frmSelect"_qs << u"lstKeys"_qs << u"lblKeys"_qs << int(QAccessible::List)
                              << u"Node Name"_qs;
    QTest::newRow("text list") << u"frmSelect"_qs << u"lstItems"_qs << u"lblItems"_qs << int(QAccessible::List)
                               << u"Speech"_qs;
    QTest::newRow("help text") << u"frmHelp"_qs << u"txtHelp"_qs << QString() << int(QAccessible::EditableText)
                               << u"Help text"_qs;
    QTest::newRow("a button") << u"frmWho"_qs << u"cmdDone"_qs << QString() << int(QAccessible::Button)
                              << u"Done"_qs;
}

void tst_Accessibility::fieldsNamedByCaptions()
{
    QFETCH(QString, form);
    QFETCH(QString, control);
    QFETCH(QString, label);
    QFETCH(int, role);
    QFETCH(QString, name);

    QWidget *window = tst_Accessibility::form(form);
    auto *field = window->findChild<QWidget *>(control);
    QVERIFY(field);
    // The caption must be the field's buddy, not just a label near it on screen.
    if (!label.isEmpty()) {
        auto *caption = window->findChild<QLabel *>(label);
        QVERIFY(caption);
        QCOMPARE(caption->buddy(), field);
    }
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

frmSelect *tst_Accessibility::editorWithRows(int rows)
{
    Forms::show(Forms::splash());
    frmWho *who = Forms::who();
    // Returns null rather than using QVERIFY, whose failure path is a plain `return;` and cannot
    // compile in a function that returns a pointer.
    if (!QTest::qWaitForWindowExposed(who))
        return nullptr;
    // Typed in lower case; the profile labels later show "BOB" and the keys read like
    // A1_BOB_RANDOM__GOOD_F.
    who->txtName()->setText(u"bob"_qs);
    click(who->cmdDone());
    frmAddnode *addnode = Forms::addnode();
    click(addnode->txtNumAdd());
    addnode->txtNumAdd()->setText(QString::number(rows));
    click(addnode->cmdAddit());
    frmSelect *editor = Forms::editor();
    // The editor must be the active window so that later keys and clicks reach it.
    editor->activateWindow();
    return QTest::qWaitForWindowActive(editor) ? editor : nullptr;
}

void tst_Accessibility::listsAreListsOfRows()
{
    frmSelect *editor = editorWithRows(3);
    QVERIFY(editor);

    QAccessibleInterface *keys = QAccessible::queryAccessibleInterface(editor->lstKeys());
    QCOMPARE(keys->role(), QAccessible::List);
    QCOMPARE(keys->childCount(), 3);
    // Row 1 is the second of the three new records, so its key has index 1: A1_BOB_RANDOM__GOOD_F.
    QAccessibleInterface *row = keys->child(1);
    QVERIFY(row);
    QCOMPARE(row->role(), QAccessible::ListItem);
    QCOMPARE(row->text(QAccessible::Name), u"A1_BOB_RANDOM__GOOD_F"_qs);
    QCOMPARE(row->parent(), keys);
    QCOMPARE(keys->indexOfChild(row), 1);
    // Nothing is selected in the key list before the click.
    QVERIFY(!row->state().selected);

    clickRow(editor->lstKeys(), 1);
    QVERIFY(row->state().selected);
    QVERIFY(row->state().focused);
    QCOMPARE(keys->focusChild(), row);
    const QRect onScreen = row->rect();
    // Both rect() and childAt() work in screen coordinates, so the row's centre maps back to the
    // same row.
    QCOMPARE(keys->childAt(onScreen.center().x(), onScreen.center().y()), row);

    QAccessibleInterface *items = QAccessible::queryAccessibleInterface(editor->lstItems());
    // The text list follows the key list's selection; a newly added record holds "EMPTY".
    QCOMPARE(items->child(1)->text(QAccessible::Name), u"EMPTY"_qs);
    QVERIFY(items->child(1)->state().selected);

    // A row that a redraw took away is no longer valid.
    click(editor->findChild<QPushButton *>(u"cmdRemove"_qs));
    QCOMPARE(keys->childCount(), 2);
    // Removing selected row 1 leaves rows 0 and 1, so index 2 is past the end and gives no
    // interface at all.
    QAccessibleInterface *last = keys->child(2);
    QVERIFY(!last);
}

// An assistive tool selects a row as a click does: the texts follow and the row
// is current; a row's Press also gives the list the focus.
void tst_Accessibility::rowsAreSelectedThroughTheTable()
{
    frmSelect *editor = editorWithRows(3);
    QVERIFY(editor);
    // The focus starts in the value field, so the test can show that selectRow leaves it there
    // while Press moves it to the list.
    editor->txtValue()->setFocus();
    QAccessibleInterface *keys = QAccessible::queryAccessibleInterface(editor->lstKeys());
    QAccessibleTableInterface *table = keys->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(table->selectedRowCount(), 0);

    // Selecting through the table interface must move the current row and the text list, just as a
    // click does.
    QVERIFY(table->selectRow(2));
    QCOMPARE(editor->lstKeys()->currentIndex().row(), 2);
    QCOMPARE(table->selectedRows(), QList<int>{2});
    QCOMPARE(editor->lstItems()->selectionModel()->selectedRows().value(0).row(), 2);
    QAccessibleInterface *cell = table->cellAt(2, 0);
    // Compared as pointers, so cellAt and child must hand out the one interface for that row.
    QCOMPARE(cell, keys->child(2));
    QVERIFY(cell->state().selected);
    QVERIFY(cell->tableCellInterface()->isSelected());
    QCOMPARE(cell->tableCellInterface()->rowIndex(), 2);
    QCOMPARE(table->selectedCells(), QList<QAccessibleInterface *>{cell});
    QCOMPARE(editor->focusWidget(), editor->txtValue());
    // A list box keeps its one selected row.
    QVERIFY(!table->unselectRow(2));
    QCOMPARE(table->selectedRows(), QList<int>{2});

    QAccessibleInterface *first = keys->child(0);
    QVERIFY(first->actionInterface());
    QVERIFY(first->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Press on row 0 must select row 0 and focus the list, unlike selectRow.
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(editor->focusWidget(), editor->lstKeys());
    QVERIFY(first->state().selected);
    QVERIFY(first->state().focused);
    QCOMPARE(editor->lstItems()->selectionModel()->selectedRows().value(0).row(), 0);

    // Storing through the row chosen this way stores into its record.
    editor->txtValue()->setPlainText(u"Hello"_qs);
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
    // Record 0 gets the text, not record 2 that selectRow chose earlier, so the store follows the
    // row picked last.
    QCOMPARE(editor->mMyDictionary().Items().value(0), u"Hello"_qs);
}

// Each row names a command and the row expected to get the focus event after it.
void tst_Accessibility::selectedRowTakesTheFocus_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("row");

    QTest::newRow("tab into the list") << u"tab"_qs << 1;
    // Right after a batch no row is current, so the first Down lands on row 0.
    QTest::newRow("first Down after a batch") << u"down"_qs << 0;
    QTest::newRow("store") << u"store"_qs << 1;
    QTest::newRow("undo") << u"undo"_qs << 1;
    // Row 1 is filled with "Hi" and rows 0 and 2 still hold "EMPTY", so Ctrl+E from row 1 moves to
    // row 2.
    QTest::newRow("next empty node") << u"next empty"_qs << 2;
}

// Whatever moves the selection of the focused key list, the screen reader is told
// that the selected row has the focus, after the list's own focus.
void tst_Accessibility::selectedRowTakesTheFocus()
{
    QFETCH(QString, command);
    QFETCH(int, row);

    frmSelect *editor = editorWithRows(3);
    QVERIFY(editor);
    ListBox *keys = editor->lstKeys();
    // Installed before the wait, so no event after this point is lost.
    QAccessible::installUpdateHandler(recordFocus);
    // Only a platform with an accessibility bridge (xcb with AT-SPI) passes events on.
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 2000))
        QSKIP("no accessibility bridge on this platform");
    // Restores the default handler and empties the list on every exit after this line, failures
    // included.
    const auto restore = qScopeGuard([] {
        QAccessible::installUpdateHandler(nullptr);
        focusEvents.clear();
    });

    if (command == u"tab") {
        // Select row 1 and move the focus away, then clear, so that only the events of tabbing
        // back into the list are kept.
        clickRow(keys, 1);
        editor->txtValue()->setFocus();
        focusEvents.clear();
        keys->setFocus(Qt::TabFocusReason);
    } else if (command == u"down") {
        keys->setFocus(Qt::TabFocusReason);
        // Delivers the focus events of setFocus now, so that the clear removes them and only the
        // events of Down remain.
        QCoreApplication::processEvents();
        focusEvents.clear();
        key(keys, Qt::Key_Down);
    } else if (command == u"store" || command == u"undo") {
        clickRow(keys, 1);
        click(editor->txtValue());
        type(editor->txtValue(), u"Hi"_qs);
        // Ctrl+A is pressed in the value field after typing "Hi"; the "store" row expects row 1 to
        // get the focus event after it.
        key(editor->txtValue(), Qt::Key_A, Qt::ControlModifier);
        if (command == u"undo") {
            QCoreApplication::processEvents();
            focusEvents.clear();
            key(keys, Qt::Key_Z, Qt::ControlModifier);
            // After Ctrl+Z, record 1 holds "EMPTY" again, so the undo reached the stored text.
            QCOMPARE(editor->mMyDictionary().Items().value(1), u"EMPTY"_qs);
        }
    } else {
        clickRow(keys, 1);
        // Stores through the document directly, so row 1 is no longer empty before Ctrl+E.
        Forms::document()->storeText(editor->mMyDictionary().keyAt(1), u"Hi"_qs);
        QCoreApplication::processEvents();
        focusEvents.clear();
        key(keys, Qt::Key_E, Qt::ControlModifier);
    }

    QCOMPARE(editor->focusWidget(), keys);
    const FocusEvent rowFocus{keys, row};
    // Waits up to a second, since the events may arrive through queued calls after the command
    // returns.
    QTRY_VERIFY_WITH_TIMEOUT(focusEvents.contains(rowFocus), 1000);
    // The row's event must be the last one, so a later focus event for the list itself would fail
    // this.
    QCOMPARE(focusEvents.last(), rowFocus);
    QAccessibleInterface *selected = QAccessible::queryAccessibleInterface(keys)->child(row);
    QVERIFY(selected->state().selected);
    QVERIFY(selected->state().focused);
}

void tst_Accessibility::toolWindowsSayWhatTheyAre_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("tableName");

    QTest::newRow("preview") << u"showPreview"_qs << u"frmPreview"_qs << u"Preview"_qs << QString() << QString();
    QTest::newRow("statistics") << u"showStatistics"_qs << u"frmStatistics"_qs << u"Statistics"_qs
                                << u"lstStatistics"_qs << u"Statistics"_qs;
    QTest::newRow("check records") << u"checkRecords"_qs << u"frmCheck"_qs << u"Check Records"_qs
                                   << u"lstProblems"_qs << u"Problems"_qs;
}

// A tool window is a named window whose tables are named and have no empty
// column header nor a hidden column; Escape closes it and the editor is active again.
void tst_Accessibility::toolWindowsSayWhatTheyAre()
{
    QFETCH(QString, action);
    QFETCH(QString, window);
    QFETCH(QString, title);
    QFETCH(QString, table);
    QFETCH(QString, tableName);

    frmSelect *editor = editorWithRows(3);
    QVERIFY(editor);
    // The stored text holds a backslash followed by "n"; the preview must show a real line break
    // there: "Hello", the break and "there" make 5 + 1 + 5 = 11 characters.
    Forms::document()->storeText(editor->mMyDictionary().keyAt(0), u"Hello\\nthere"_qs);
    clickRow(editor->lstKeys(), 0);
    editor->findChild<QAction *>(action)->trigger();
    auto *tool = editor->findChild<QWidget *>(window);
    QVERIFY(tool);
    QVERIFY(QTest::qWaitForWindowActive(tool));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(tool);
    QCOMPARE(accessible->role(), QAccessible::Window);
    QCOMPARE(accessible->text(QAccessible::Name), title);
    QVERIFY(tool->testAttribute(Qt::WA_ShowWithoutActivating));
    // Only the preview has a text box; the other tools are checked through their tables.
    if (window == u"frmPreview") {
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(tool->findChild<QWidget *>(u"picPreview"_qs));
        QVERIFY(box->textInterface());
        QCOMPARE(box->textInterface()->text(0, -1), u"Hello\nthere"_qs);
        QCOMPARE(box->textInterface()->characterCount(), 11);
    }
    if (!table.isEmpty()) {
        auto *view = tool->findChild<QAbstractItemView *>(table);
        QAccessibleInterface *tableAccessible = QAccessible::queryAccessibleInterface(view);
        QCOMPARE(tableAccessible->text(QAccessible::Name), tableName);
        // The view is taken as either a tree or a flat table, whichever the cast finds, to ask
        // whether a column is hidden.
        const auto *tree = qobject_cast<QTreeView *>(view);
        const auto *flat = qobject_cast<QTableView *>(view);
        int shownColumns = 0;
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QString header = view->model()->headerData(column, Qt::Horizontal).toString();
            // The failure message names the column whose header is empty.
            QVERIFY2(!header.isEmpty(), qPrintable(QString::number(column)));
            shownColumns += (tree ? tree->isColumnHidden(column) : flat->isColumnHidden(column)) ? 0 : 1;
        }
        // Assistive technologies meet only the columns that are shown.
        QVERIFY(tableAccessible->tableInterface());
        QCOMPARE(tableAccessible->tableInterface()->columnCount(), shownColumns);
    }

    // The tool is made active so that Escape is delivered to it.
    tool->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), tool);
    QTest::keyClick(tool->windowHandle(), Qt::Key_Escape);
    QVERIFY(!tool->isVisible());
}

void tst_Accessibility::profileLabelsNamedByCaptions_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("add-node name") << u"frmAddnode"_qs << u"lblName"_qs << u"Name"_qs << u"BOB"_qs;
    // No boss was chosen, so the Boss label shows nothing while its accessible name is still
    // "Boss".
    QTest::newRow("add-node boss") << u"frmAddnode"_qs << u"lblBoss"_qs << u"Boss"_qs << QString();
    QTest::newRow("add-node encounter") << u"frmAddnode"_qs << u"lblEnc"_qs << u"EncounterType"_qs << u"GOOD"_qs;
    QTest::newRow("editor name") << u"frmSelect"_qs << u"lblName"_qs << u"Name"_qs << u"BOB"_qs;
    QTest::newRow("editor encounter") << u"frmSelect"_qs << u"lblEnc"_qs << u"EncounterType"_qs << u"GOOD"_qs;
    QTest::newRow("editor prefix") << u"frmSelect"_qs << u"lblPrefix"_qs << u"Prefix"_qs << u"A"_qs;
}

void tst_Accessibility::profileLabelsNamedByCaptions()
{
    QFETCH(QString, form);
    QFETCH(QString, label);
    QFETCH(QString, name);
    QFETCH(QString, value);

    // A record must exist for the labels to hold a profile: "bob" typed as the name shows as
    // "BOB", the prefix as "A".
    QVERIFY(editorWithRows(1));
    auto *shown = tst_Accessibility::form(form)->findChild<QLabel *>(label);
    QCOMPARE(shown->text(), value);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(shown);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Value), value);
}

// Alt and the first letter opens a menu of the editor's bar; the captions carry no mark.
void tst_Accessibility::altWithFirstLetterOpensMenu()
{
    frmSelect *editor = editorWithRows(1);
    QVERIFY(editor);
    auto *file = editor->findChild<QMenu *>(u"fileHeading"_qs);
    // The menu's title holds no '&' mark, yet Alt with F must still open it.
    QVERIFY(!file->menuAction()->text().contains(u'&'));
    QTest::keyClick(editor->windowHandle(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    // Closes the open menu so that no popup is left behind for cleanup.
    file->close();
}

void tst_Accessibility::leavingHelpReturnsToTheControl_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("OK") << u"ok"_qs;
    QTest::newRow("Escape") << u"escape"_qs;
    QTest::newRow("close") << u"close"_qs;
}

// Help reached from the keyboard (Alt, then the bar's About) gives the focus
// back to the editor's field the user came from, not to the menu bar.
void tst_Accessibility::leavingHelpReturnsToTheControl()
{
    QFETCH(QString, way);
    frmSelect *editor = editorWithRows(1);
    QVERIFY(editor);
    click(editor->txtValue());
    // The value field must hold the focus before the menu bar is used, since the focus should
    // return to it.
    QTRY_COMPARE(QApplication::focusWidget(), editor->txtValue());

    // Alt pressed alone moves the focus to the menu bar.
    QTest::keyClick(editor->windowHandle(), Qt::Key_Alt);
    QTRY_COMPARE(QApplication::focusWidget(), editor->menuBar());
    // About is the last command of the bar: one step left of the first menu.
    QTest::keyClick(editor->windowHandle(), Qt::Key_Left);
    QTest::keyClick(editor->windowHandle(), Qt::Key_Return);
    // Opening help hides the editor until help is left.
    QTRY_VERIFY(!editor->isVisible());
    frmHelp *help = Forms::help();
    QVERIFY(QTest::qWaitForWindowActive(help));

    if (way == u"ok")
        click(help->cmdOk());
    else if (way == u"escape")
        QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
    else
        QVERIFY(help->close());
    QTRY_VERIFY(QTest::qWaitForWindowActive(editor));
    // The focus must come back to the value field, not the menu bar, whichever way help was left.
    QTRY_COMPARE(QApplication::focusWidget(), editor->txtValue());
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
