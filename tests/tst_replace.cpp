// Edit > Replace... through its dialog: the texts Replace All makes (case,
// whole words, line-break markers), the keys it leaves alone, what it says,
// the one step Undo takes back; Find Next and Replace walking the occurrences.

#include "guitest.h"

#include "document/speechdocument.h"
#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmselect.h"
#include "windows/tools/frmreplace.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

using namespace GuiTest;

namespace {

// The fourth key holds "ROAD" while its text holds neither "road" nor "KEY", so any hit there
// would come from searching keys, which Find Next and Replace All must not do.
const QStringList fixtureKeys{u"A0_BOB_GREET__BAD_F"_qs, u"A1_BOB_GREET__BAD_F"_qs, u"A0_ANN_QUEST__BAD_W"_qs,
                              u"ROAD_KEY"_qs};
// The second text has a plain slash and n, while the third holds the two-character line-break
// marker (backslash, n), so the marker rows can tell them apart. "EMPTY" holds none of the
// searched words and stays unchanged in every row.
const QStringList fixtureTexts{u"Hail, Bob of the road."_qs, u"Bobby's road/nends here"_qs,
                               u"The ROAD\\nthe road"_qs, u"EMPTY"_qs};

} // namespace

// WindowsTest supplies openWindows and closeWindows, run around each test by init and cleanup, and
// m_ui->messages, which the tests read to see what the dialog said.
class tst_Replace : public QObject, private WindowsTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openedByCtrlH();
    void replaceAll_data();
    void replaceAll();
    void findNextWalksOccurrences();
    void replaceStepByStep();
    void replaceRefusesUnstorableText();

private:
    frmSelect *openFixture();
    frmReplace *openDialog(frmSelect *editor);
    template<typename T>
    static T *control(frmReplace *dialog, const char *name)
    {
        // findChild returns null when no child has that object name, and callers dereference the
        // result at once, so each control must keep the object name used here.
        return dialog->findChild<T *>(QString::fromLatin1(name));
    }

};

void tst_Replace::init()
{
    openWindows();
}

void tst_Replace::cleanup()
{
    closeWindows();
}

// Pairs keys and texts by index, so both fixture lists must stay the same length and in the same
// order. Returns null if the window is never exposed, which each test turns into a failure with
// QVERIFY.
frmSelect *tst_Replace::openFixture()
{
    SpeechDocument::Records records;
    for (qsizetype i = 0; i < fixtureKeys.size(); ++i)
        records.emplace_back(fixtureKeys[i], fixtureTexts[i]);
    frmSelect *editor = Forms::editor();
    Forms::document()->replaceAll(records, u"Open"_qs);
    // Starting from the saved state lets hasUnsavedRecords report only what the test itself
    // changed, and lets one Undo bring the document back to saved.
    Forms::document()->markSaved();
    Forms::show(editor);
    if (!QTest::qWaitForWindowExposed(editor))
        return nullptr;
    editor->activateWindow();
    return editor;
}

frmReplace *tst_Replace::openDialog(frmSelect *editor)
{
    // The dialog is looked up among the editor's children, so Ctrl+H must create it with the
    // editor as parent.
    key(editor, Qt::Key_H, Qt::ControlModifier);
    auto *dialog = editor->findChild<frmReplace *>();
    if (!dialog || !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    // Opening puts the caret in "Find what".
    auto *findWhat = control<QLineEdit>(dialog, "txtFindWhat");
    // Typing goes to the focused widget, so the helper waits until "Find what" has focus before
    // any test types into it.
    if (!QTest::qWaitFor([findWhat] { return QApplication::focusWidget() == findWhat; }))
        return nullptr;
    return dialog;
}

void tst_Replace::openedByCtrlH()
{
    frmSelect *editor = openFixture();
    QVERIFY(editor);
    auto *item = editor->findChild<QAction *>(u"replaceText"_qs);
    QVERIFY(item);
    QCOMPARE(item->text(), u"Replace..."_qs);
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    const QList<QAction *> edit = editor->findChild<QMenu *>(u"editMenu"_qs)->actions();
    // The Replace item must come after storeNextEmpty in the Edit menu.
    QVERIFY(edit.indexOf(item) > edit.indexOf(editor->findChild<QAction *>(u"storeNextEmpty"_qs)));

    frmReplace *dialog = openDialog(editor);
    QVERIFY(dialog);
    // Being modeless is what lets the editor take the click on row 2 below while the dialog stays
    // open.
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), u"Replace"_qs);
    QCOMPARE(control<QLabel>(dialog, "lblFindWhat")->text(), u"Find what:"_qs);
    QCOMPARE(control<QLabel>(dialog, "lblReplaceWith")->text(), u"Replace with:"_qs);
    QCOMPARE(control<QCheckBox>(dialog, "chkMatchCase")->text(), u"Match case"_qs);
    QCOMPARE(control<QCheckBox>(dialog, "chkWholeWords")->text(), u"Whole words"_qs);
    QCOMPARE(control<QPushButton>(dialog, "cmdFindNext")->text(), u"Find Next"_qs);
    QCOMPARE(control<QPushButton>(dialog, "cmdReplace")->text(), u"Replace"_qs);
    QCOMPARE(control<QPushButton>(dialog, "cmdReplaceAll")->text(), u"Replace All"_qs);
    // As the default button, Replace All is what Return presses in the replaceAll test.
    QVERIFY(control<QPushButton>(dialog, "cmdReplaceAll")->isDefault());

    // "Find what" first, then "Replace with", then the two options.
    auto *findWhat = control<QLineEdit>(dialog, "txtFindWhat");
    QCOMPARE(QApplication::focusWidget(), findWhat);
    key(findWhat, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(dialog, "txtReplaceWith"));
    key(findWhat, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QCheckBox>(dialog, "chkMatchCase"));
    key(findWhat, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QCheckBox>(dialog, "chkWholeWords"));

    // The editor stays usable beside it.
    editor->activateWindow();
    // Row 2 is selected by clicking the editor directly, with the dialog still visible.
    clickRow(editor->lstKeys(), 2);
    QCOMPARE(selected(editor->lstKeys()), 2);
    QVERIFY(dialog->isVisible());
}

void tst_Replace::replaceAll_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("with");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("message");

    const QStringList t = fixtureTexts;
    // Case-insensitive, not whole words: one hit in the first text, one in "road/nends" and two in
    // the third, so 4 occurrences in 3 texts.
    QTest::newRow("any case") << u"road"_qs << u"pass"_qs << false << false
                              << QStringList{u"Hail, Bob of the pass."_qs, u"Bobby's pass/nends here"_qs,
                                             u"The pass\\nthe pass"_qs, t[3]}
                              << u"Replaced 4 occurrences in 3 texts."_qs;
    QTest::newRow("match case") << u"ROAD"_qs << u"PASS"_qs << true << false
                                << QStringList{t[0], t[1], u"The PASS\\nthe road"_qs, t[3]}
                                << u"Replaced 1 occurrence in 1 text."_qs;
    // "Bob" in the first text is a whole word; "Bobby's" is not, so only one text changes.
    QTest::newRow("whole words") << u"bob"_qs << u"Ann"_qs << false << true
                                 << QStringList{u"Hail, Ann of the road."_qs, t[1], t[2], t[3]}
                                 << u"Replaced 1 occurrence in 1 text."_qs;
    // The replacement is inserted as typed, so "Bobby's" becomes "Annby's".
    QTest::newRow("parts of words") << u"bob"_qs << u"Ann"_qs << false << false
                                    << QStringList{u"Hail, Ann of the road."_qs, u"Annby's road/nends here"_qs,
                                                   t[2], t[3]}
                                    << u"Replaced 2 occurrences in 2 texts."_qs;
    // Only the second text has a slash-n; the third's backslash marker is not matched.
    QTest::newRow("slash n to the marker") << u"/n"_qs << u"\\n"_qs << false << false
                                           << QStringList{t[0], u"Bobby's road\\nends here"_qs, t[2], t[3]}
                                           << u"Replaced 1 occurrence in 1 text."_qs;
    // Only the third text holds the marker, and it becomes one blank.
    QTest::newRow("the marker to a blank") << u"\\n"_qs << u" "_qs << false << false
                                           << QStringList{t[0], t[1], u"The ROAD the road"_qs, t[3]}
                                           << u"Replaced 1 occurrence in 1 text."_qs;
    // With match case, "The" in the third text is skipped, but the lowercase "the" right after the
    // marker counts as a whole word, giving 2 occurrences in 2 texts.
    QTest::newRow("a whole word after the marker")
        << u"the"_qs << u"a"_qs << true << true
        << QStringList{u"Hail, Bob of a road."_qs, t[1], u"The ROAD\\na road"_qs, t[3]}
        << u"Replaced 2 occurrences in 2 texts."_qs;
    // The three texts holding "road" are left as they were and their keys are listed in fixture
    // order, so the expected texts equal the fixture.
    QTest::newRow("unstorable replacement, keys named")
        << u"road"_qs << u"\u0151t"_qs << false << false << t
        << u"Replaced 0 occurrences in 0 texts.\n\nNot replaced in 3 texts, which Windows-1252 could not store "
           "with the replacement: A0_BOB_GREET__BAD_F, A1_BOB_GREET__BAD_F, A0_ANN_QUEST__BAD_W."_qs;
    QTest::newRow("nothing found") << u"dragon"_qs << u"x"_qs << false << false << t
                                   << u"No text holds \"dragon\"."_qs;
}

void tst_Replace::replaceAll()
{
    QFETCH(QString, what);
    QFETCH(QString, with);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWords);
    QFETCH(QStringList, texts);
    QFETCH(QString, message);

    frmSelect *editor = openFixture();
    QVERIFY(editor);
    // Row 1 is selected first so the test can check that Replace All leaves the selection there.
    clickRow(editor->lstKeys(), 1);
    frmReplace *dialog = openDialog(editor);
    QVERIFY(dialog);
    type(control<QLineEdit>(dialog, "txtFindWhat"), what);
    auto *replaceWith = control<QLineEdit>(dialog, "txtReplaceWith");
    // Clicking moves focus from "Find what" to "Replace with" before typing.
    click(replaceWith);
    type(replaceWith, with);
    if (matchCase)
        click(control<QCheckBox>(dialog, "chkMatchCase"));
    if (wholeWords)
        click(control<QCheckBox>(dialog, "chkWholeWords"));
    QCOMPARE(control<QCheckBox>(dialog, "chkMatchCase")->isChecked(), matchCase);
    QCOMPARE(control<QCheckBox>(dialog, "chkWholeWords")->isChecked(), wholeWords);

    // Return is Replace All.
    QUndoStack *history = Forms::document()->undoStack();
    const int steps = history->count();
    // Return is sent to the line edit, and the dialog's default button takes it.
    key(replaceWith, Qt::Key_Return);
    QCOMPARE(m_ui->messages, QStringList{message});
    QCOMPARE(editor->mMyDictionary().Items(), texts);
    QCOMPARE(editor->mMyDictionary().Keys(), fixtureKeys);
    // The editor's selection stays where the author left it.
    QCOMPARE(selected(editor->lstKeys()), 1);
    QCOMPARE(selected(editor->lstItems()), 1);
    // Row 0 of the texts list carries its full text under Qt::UserRole; this checks the list shows
    // the replaced text, not the old one.
    QCOMPARE(editor->lstItems()->model()->index(0, 0).data(Qt::UserRole).toString(), texts[0]);

    // In the "unstorable" and "nothing found" rows no text changes, so no undo step is added and
    // the document stays saved.
    const bool changed = texts != fixtureTexts;
    // All replacements of one Replace All form a single undo step, even for 4 occurrences in 3
    // texts.
    QCOMPARE(history->count(), steps + (changed ? 1 : 0));
    QCOMPARE(Forms::document()->hasUnsavedRecords(), changed);
    if (!changed)
        return;
    // One Undo gives every text back.
    editor->findChild<QAction *>(u"undoAction"_qs)->trigger();
    QCOMPARE(editor->mMyDictionary().Items(), fixtureTexts);
    QCOMPARE(editor->mMyDictionary().Keys(), fixtureKeys);
    QVERIFY(!Forms::document()->hasUnsavedRecords());
}

void tst_Replace::findNextWalksOccurrences()
{
    frmSelect *editor = openFixture();
    QVERIFY(editor);
    frmReplace *dialog = openDialog(editor);
    QVERIFY(dialog);
    type(control<QLineEdit>(dialog, "txtFindWhat"), u"road"_qs);
    auto *findNext = control<QPushButton>(dialog, "cmdFindNext");
    // Two occurrences in the third text, then round to the first; keys are not searched.
    for (int expected : {0, 1, 2, 2, 0}) {
        click(findNext);
        // The run is rows 0, 1, then 2 twice ("ROAD" and "road"), skips row 3, and wraps around to
        // row 0.
        QCOMPARE(selected(editor->lstKeys()), expected);
        QCOMPARE(selected(editor->lstItems()), expected);
    }
    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(editor->mMyDictionary().Items(), fixtureTexts);

    // Match case finds only the capitals.
    click(control<QCheckBox>(dialog, "chkMatchCase"));
    // With Match case on and "road" still searched, the next press leaves the selection on row 0.
    click(findNext);
    QCOMPARE(selected(editor->lstKeys()), 0);
    control<QLineEdit>(dialog, "txtFindWhat")->setText(u"ROAD"_qs);
    click(findNext);
    QCOMPARE(selected(editor->lstKeys()), 2);
    // "ROAD" occurs once in all the texts, so the next press wraps around to the same row 2, with
    // no message.
    click(findNext);
    QCOMPARE(selected(editor->lstKeys()), 2);
    QVERIFY(m_ui->messages.isEmpty());

    control<QLineEdit>(dialog, "txtFindWhat")->setText(u"KEY"_qs);
    click(findNext);
    QCOMPARE(m_ui->messages, QStringList{u"No text holds \"KEY\"."_qs});
    // A failed search keeps the last selection.
    QCOMPARE(selected(editor->lstKeys()), 2);
}

void tst_Replace::replaceStepByStep()
{
    frmSelect *editor = openFixture();
    QVERIFY(editor);
    frmReplace *dialog = openDialog(editor);
    QVERIFY(dialog);
    type(control<QLineEdit>(dialog, "txtFindWhat"), u"road"_qs);
    control<QLineEdit>(dialog, "txtReplaceWith")->setText(u"pass"_qs);
    auto *replace = control<QPushButton>(dialog, "cmdReplace");
    QUndoStack *history = Forms::document()->undoStack();
    const int steps = history->count();

    // The first press finds; each next one replaces what was found and finds on.
    click(replace);
    QCOMPARE(selected(editor->lstKeys()), 0);
    QCOMPARE(editor->mMyDictionary().Items(), fixtureTexts);
    // Each press after the first replaces what was found, then moves to the next hit: the first
    // text changes and row 1 is selected.
    click(replace);
    QCOMPARE(editor->mMyDictionary().itemAt(0), u"Hail, Bob of the pass."_qs);
    QCOMPARE(selected(editor->lstKeys()), 1);
    // The third press replaces the second text's "road" and selects "ROAD" in the third; the
    // fourth replaces that and selects the "road" after the marker.
    click(replace);
    click(replace);
    QCOMPARE(editor->mMyDictionary().itemAt(2), u"The pass\\nthe road"_qs);
    QCOMPARE(selected(editor->lstKeys()), 2);
    // The fifth press replaces the last hit and finds nothing more, so it shows the not-found
    // message. That makes five presses, four replacements and four undo steps.
    click(replace);
    QCOMPARE(editor->mMyDictionary().itemAt(2), u"The pass\\nthe pass"_qs);
    QCOMPARE(editor->mMyDictionary().Keys(), fixtureKeys);
    QCOMPARE(history->count(), steps + 4);
    QCOMPARE(m_ui->messages, QStringList{u"No text holds \"road\"."_qs});

    // Each replacement is a step of its own.
    Forms::document()->undo();
    // One Undo reverts only the last replacement; the earlier ones stay.
    QCOMPARE(editor->mMyDictionary().itemAt(2), u"The pass\\nthe road"_qs);
    QCOMPARE(editor->mMyDictionary().itemAt(0), u"Hail, Bob of the pass."_qs);
}

void tst_Replace::replaceRefusesUnstorableText()
{
    frmSelect *editor = openFixture();
    QVERIFY(editor);
    frmReplace *dialog = openDialog(editor);
    QVERIFY(dialog);
    type(control<QLineEdit>(dialog, "txtFindWhat"), u"road"_qs);
    control<QLineEdit>(dialog, "txtReplaceWith")->setText(u"\u0151t"_qs);
    const int steps = Forms::document()->undoStack()->count();
    click(control<QPushButton>(dialog, "cmdFindNext"));
    QCOMPARE(selected(editor->lstKeys()), 0);
    // The refused replacement names the key of the text it would have changed, leaves every text
    // as it was and adds no undo step.
    click(control<QPushButton>(dialog, "cmdReplace"));
    QCOMPARE(m_ui->messages, QStringList{u"Not replaced in A0_BOB_GREET__BAD_F: Windows-1252 cannot store "
                                         "the text that the replacement would make."_qs});
    QCOMPARE(editor->mMyDictionary().Items(), fixtureTexts);
    QCOMPARE(Forms::document()->undoStack()->count(), steps);
    // On to the next occurrence.
    QCOMPARE(selected(editor->lstKeys()), 1);
    // Waits until the dialog is the active window again after the refusal message.
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
}

// QTEST_MAIN builds the application object that these widget tests need.
QTEST_MAIN(tst_Replace)
#include "tst_replace.moc"
