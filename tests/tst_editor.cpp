// The editor and add-node windows: batches of nodes, storing texts, the
// following lists, removing and clearing, the text box commands and saving.

#include "guitest.h"

#include "document/recordlistmodel.h"
#include "document/speechdocument.h"
#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace GuiTest;

// Every test function starts from the windows that init opens and closeWindows shuts in cleanup;
// m_ui, reached through WindowsTest, records the messages, questions and dialog settings the
// program shows and feeds it the queued answers, save paths and open paths the tests fill before
// acting.
class tst_Editor : public QObject, private WindowsTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roadOfOneCharacter();
    void batchAsCreated();
    void countTexts_data();
    void countTexts();
    void lowerCasePrefix();
    void windowedMarkerAndSituation();
    void fieldsKeepValuesBetweenBatches();
    void repeatBatchUsesDoubledPrefix();
    void thirdIdenticalBatchIsRefused();
    void batchPastLimitIsRefused();
    void keyListLeads();
    void itemsAloneWhileNoKeySelected();
    void storeKeepsRowAndSelection();
    void storeWithoutSelectionFails();
    void ctrlAStoresFromTextBox();
    void removeRecord();
    void removeWithoutSelection();
    void clearingOrders_data();
    void clearingOrders();
    void newCharacterKeepsRecords();
    void addLineBreakMarker_data();
    void addLineBreakMarker();
    void textBoxFocusSelectsTrimmedLength_data();
    void textBoxFocusSelectsTrimmedLength();
    void seeThatSplash();
    void saveDialogSettings();
    void cancelledSaveWritesNothing();
    void saveFailuresAreReported();
    void manyCharactersInOneFile();
    void fullStoreListsEveryRecord();
    void openReplacesRecords();
    void openAsksAboutUnsavedRecords_data();
    void openAsksAboutUnsavedRecords();
    void openRefusesOtherFiles_data();
    void openRefusesOtherFiles();
    void failedStoreLeavesOpenedFileAsItWas();
    void clickBelowLastRowKeepsSelection_data();
    void clickBelowLastRowKeepsSelection();
    void movementKeysSelectWhenNoRowIs_data();
    void movementKeysSelectWhenNoRowIs();
    void slowClickIntoValueSelectsText();
    void enterAndSpacePressFocusedButton_data();
    void enterAndSpacePressFocusedButton();
    void enterElsewhereIsInert();
    void rowsShowWholeTextAsTooltip();

private:
    QStringList keyRows() const;
    QStringList itemRows() const;
    QByteArray saveAndRead();

    // Replaced at each init, so a test always saves into a new empty directory.
    std::unique_ptr<QTemporaryDir> m_tempDir;
};

void tst_Editor::init()
{
    openWindows();
    // Replacing the pointer destroys the previous directory and removes it with its files, so
    // nothing saved by one test is seen by the next.
    m_tempDir = std::make_unique<QTemporaryDir>();
}

void tst_Editor::cleanup()
{
    closeWindows();
}

// Rows are read through RecordRole, not the display text, so full keys are compared even where a
// row is shown cut.
QStringList tst_Editor::keyRows() const
{
    QStringList rows;
    const QAbstractItemModel *model = Forms::editor()->lstKeys()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data(RecordListModel::RecordRole).toString();
    return rows;
}

QStringList tst_Editor::itemRows() const
{
    QStringList rows;
    // Same walk as keyRows over the text list; the model's row order is the record order.
    const QAbstractItemModel *model = Forms::editor()->lstItems()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data(RecordListModel::RecordRole).toString();
    return rows;
}

QByteArray tst_Editor::saveAndRead()
{
    // Saves with Ctrl+S into speech.txt in this test's directory and returns the bytes written, so
    // tests compare the exact file format.
    return saveByCtrlS(*m_ui, Forms::editor(), m_tempDir->filePath(u"speech.txt"_qs));
}

void tst_Editor::roadOfOneCharacter()
{
    // The who window appearing after the splash shows that the splash leads on to it.
    Forms::show(Forms::splash());
    frmWho *who = Forms::who();
    QVERIFY(QTest::qWaitForWindowExposed(who));
    type(who->txtName(), u"Bob"_qs);
    // On the who window Option1(1) gives BAD and chkBoss gives BOSS in the keys; Option1(0)
    // without the box gives GOOD and no BOSS part.
    click(who->Option1(1));
    click(who->chkBoss());
    click(who->cmdDone());

    frmAddnode *addnode = Forms::addnode();
    QVERIFY(QTest::qWaitForWindowExposed(addnode));
    // On the add-node window Option1(1) is GREET; other rows in this file use 0 for RANDOM, 3 for
    // JOIN, 4 for ATTACK and 5 for DIE.
    click(addnode->Option1(1));
    click(addnode->txtPrefix());
    type(addnode->txtPrefix(), u"a"_qs);
    click(addnode->txtNumAdd());
    type(addnode->txtNumAdd(), u"2"_qs);
    click(addnode->cmdAddit());
    // An empty message list means the batch was accepted without a refusal.
    QVERIFY(m_ui->messages.isEmpty());

    frmSelect *editor = Forms::editor();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QVERIFY(!addnode->isVisible());
    // The typed "a" is shown upper-cased as the prefix label.
    QCOMPARE(editor->lblPrefix()->text(), u"A"_qs);
    // Key layout traced: prefix A, index 0 or 1 for a count of 2, BOB upper-cased, BOSS, GREET, an
    // empty part between the double underscore, BAD, then F for a batch that is not windowed.
    QCOMPARE(keyRows(), (QStringList{u"A0_BOB_BOSS_GREET__BAD_F"_qs, u"A1_BOB_BOSS_GREET__BAD_F"_qs}));
    QCOMPARE(itemRows(), (QStringList{u"EMPTY"_qs, u"EMPTY"_qs}));

    clickRow(editor->lstKeys(), 0);
    // Selecting a key row selects the same row in the text list.
    QCOMPARE(selected(editor->lstItems()), 0);
    click(editor->txtValue());
    type(editor->txtValue(), u"Hello there."_qs);
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
    QCOMPARE(itemRows(), (QStringList{u"Hello there."_qs, u"EMPTY"_qs}));

    // Each record is written as KEY = { TEXT} with CRLF in list order; a record never stored keeps
    // the text EMPTY.
    QCOMPARE(saveAndRead(), QByteArray("A0_BOB_BOSS_GREET__BAD_F = { Hello there.}\r\n"
                                       "A1_BOB_BOSS_GREET__BAD_F = { EMPTY}\r\n"));
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(!Forms::document()->hasUnsavedRecords());

    // Closing the editor ends the program, and since all records were saved no question is asked.
    QVERIFY(editor->close());
    QVERIFY(Forms::programEnded());
    QVERIFY(m_ui->questions.isEmpty());
}

void tst_Editor::batchAsCreated()
{
    startWithCharacter(u"bob"_qs);
    frmAddnode *addnode = Forms::addnode();
    // A fresh add-node window: situation 0 (RANDOM), not windowed, prefix A, count 1.
    QVERIFY(addnode->Option1(0)->isChecked());
    QVERIFY(!addnode->chkWindowed()->isChecked());
    QCOMPARE(addnode->txtPrefix()->text(), u"A"_qs);
    QCOMPARE(addnode->txtNumAdd()->text(), u"1"_qs);
    click(addnode->cmdAddit());
    QCOMPARE(keyRows(), QStringList{u"A0_BOB_RANDOM__GOOD_F"_qs});
    QCOMPARE(itemRows(), QStringList{u"EMPTY"_qs});
    QVERIFY(!addnode->isVisible());
    QVERIFY(Forms::editor()->isVisible());
    // A new batch leaves no key row selected.
    QCOMPARE(selected(Forms::editor()->lstKeys()), -1);
}

void tst_Editor::countTexts_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("nodes");
    // Counts are rounded to the nearest whole number with halves going to the even one: 2.5 gives
    // 2, 3.5 gives 4, 0.5 gives 0; blanks are trimmed and 1e2 reads as 100.
    QTest::newRow("2.5") << u"2.5"_qs << 2;
    QTest::newRow("3.5") << u"3.5"_qs << 4;
    QTest::newRow("0.5") << u"0.5"_qs << 0;
    QTest::newRow("blanks") << u" 2 "_qs << 2;
    QTest::newRow("1e2") << u"1e2"_qs << 100;
}

void tst_Editor::countTexts()
{
    QFETCH(QString, count);
    QFETCH(int, nodes);
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, count);
    // Even a count that rounds to 0 is accepted without a message and the editor still opens.
    QVERIFY(m_ui->messages.isEmpty());
    // The dictionary and the key list must agree on the number of records.
    QCOMPARE(Forms::editor()->mMyDictionary().Count(), nodes);
    QCOMPARE(keyRows().size(), nodes);
    QVERIFY(Forms::editor()->isVisible());
}

void tst_Editor::lowerCasePrefix()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"q"_qs, u"2"_qs);
    // A lower-case prefix is upper-cased both in the label and in the keys.
    QCOMPARE(Forms::editor()->lblPrefix()->text(), u"Q"_qs);
    QCOMPARE(keyRows(), (QStringList{u"Q0_BOB_RANDOM__GOOD_F"_qs, u"Q1_BOB_RANDOM__GOOD_F"_qs}));
}

void tst_Editor::windowedMarkerAndSituation()
{
    startWithCharacter(u"bob"_qs, 1, true);
    // The third and fourth arguments here pick situation 4 (ATTACK) and the windowed box, giving
    // the W ending.
    addBatch(u"Q"_qs, u"2"_qs, 4, true);
    QCOMPARE(keyRows(), (QStringList{u"Q0_BOB_BOSS_ATTACK__BAD_W"_qs, u"Q1_BOB_BOSS_ATTACK__BAD_W"_qs}));
    // The same prefix with another situation does not clash, so numbering starts again at Q0 and
    // the record is appended last.
    addBatch(u"Q"_qs, u"1"_qs, 5, false);
    QCOMPARE(keyRows().last(), u"Q0_BOB_BOSS_DIE__BAD_F"_qs);
}

void tst_Editor::fieldsKeepValuesBetweenBatches()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"Z"_qs, u"3"_qs, 3, true);
    // cmdAddEm hides the editor and shows the add-node window with the last batch's situation,
    // windowed box, prefix and count kept.
    click(Forms::editor()->findChild<QPushButton *>(u"cmdAddEm"_qs));
    frmAddnode *addnode = Forms::addnode();
    QVERIFY(addnode->isVisible());
    QVERIFY(!Forms::editor()->isVisible());
    QVERIFY(addnode->Option1(3)->isChecked());
    QVERIFY(addnode->chkWindowed()->isChecked());
    QCOMPARE(addnode->txtPrefix()->text(), u"Z"_qs);
    QCOMPARE(addnode->txtNumAdd()->text(), u"3"_qs);
}

void tst_Editor::repeatBatchUsesDoubledPrefix()
{
    startWithCharacter(u"bob"_qs);
    // A0 and A1 already exist for this situation, so the second batch gets the doubled prefix AA
    // and restarts its numbers at 0; the label still shows the typed A and no message is shown.
    addBatch(u"A"_qs, u"2"_qs, 1);
    addBatch(u"A"_qs, u"3"_qs, 1);
    QCOMPARE(keyRows(), (QStringList{u"A0_BOB_GREET__GOOD_F"_qs, u"A1_BOB_GREET__GOOD_F"_qs,
                                     u"AA0_BOB_GREET__GOOD_F"_qs, u"AA1_BOB_GREET__GOOD_F"_qs,
                                     u"AA2_BOB_GREET__GOOD_F"_qs}));
    QCOMPARE(Forms::editor()->lblPrefix()->text(), u"A"_qs);
    QVERIFY(m_ui->messages.isEmpty());
}

void tst_Editor::thirdIdenticalBatchIsRefused()
{
    startWithCharacter(u"bob"_qs);
    // The third identical batch finds both A and AA taken; it is refused with a message, the 4
    // records stay, and the add-node window stays open for another prefix.
    addBatch(u"A"_qs, u"2"_qs);
    addBatch(u"A"_qs, u"2"_qs);
    addBatch(u"A"_qs, u"2"_qs);
    QCOMPARE(m_ui->messages, QStringList{u"Those speech nodes exist already. Choose another prefix."_qs});
    QCOMPARE(Forms::editor()->mMyDictionary().Count(), 4);
    QCOMPARE(keyRows().size(), 4);
    QVERIFY(Forms::addnode()->isVisible());
    QVERIFY(!Forms::editor()->isVisible());
}

void tst_Editor::batchPastLimitIsRefused()
{
    startWithCharacter(u"bob"_qs);
    // 32767 records, the limit the message names, fit in one batch.
    addBatch(u"A"_qs, u"32767"_qs);
    QCOMPARE(Forms::editor()->mMyDictionary().Count(), 32767);
    QCOMPARE(keyRows().size(), 32767);
    // Past the limit both a count of 1 and 1e9 are refused with the same message, and the count
    // stays 32767.
    addBatch(u"B"_qs, u"1"_qs);
    addBatch(u"C"_qs, u"1e9"_qs);
    QCOMPARE(m_ui->messages, (QStringList{u"The editor holds at most 32767 speech records."_qs,
                                          u"The editor holds at most 32767 speech records."_qs}));
    QCOMPARE(Forms::editor()->mMyDictionary().Count(), 32767);
}

void tst_Editor::keyListLeads()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"5"_qs);
    frmSelect *editor = Forms::editor();
    // Clicking key row 3 selects text row 3; clicking text row 1 moves the key selection too; Down
    // then moves both to 2.
    clickRow(editor->lstKeys(), 3);
    QCOMPARE(selected(editor->lstKeys()), 3);
    QCOMPARE(selected(editor->lstItems()), 3);
    clickRow(editor->lstItems(), 1);
    QCOMPARE(selected(editor->lstKeys()), 1);
    QCOMPARE(selected(editor->lstItems()), 1);
    key(editor, Qt::Key_Down);
    QCOMPARE(selected(editor->lstItems()), 2);
    QCOMPARE(selected(editor->lstKeys()), 2);
    // Moving the selection does not fill the text box from the record, which holds EMPTY.
    QCOMPARE(editor->txtValue()->toPlainText(), QString());
}

void tst_Editor::itemsAloneWhileNoKeySelected()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"3"_qs);
    frmSelect *editor = Forms::editor();
    // Without a selected key a click in the text list selects there only; the lists follow each
    // other once a key row is chosen, as in keyListLeads.
    clickRow(editor->lstItems(), 2);
    QCOMPARE(selected(editor->lstItems()), 2);
    QCOMPARE(selected(editor->lstKeys()), -1);
}

void tst_Editor::storeKeepsRowAndSelection()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"5"_qs);
    frmSelect *editor = Forms::editor();
    clickRow(editor->lstKeys(), 3);
    // A "\n" in the box is stored as "\r\n" and leading and trailing blanks are kept; afterwards
    // row 3 stays selected in both lists, focus returns to the key list and the box keeps its
    // text.
    editor->txtValue()->setPlainText(u"  two\nlines  "_qs);
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
    QCOMPARE(editor->mMyDictionary().itemAt(3), u"  two\r\nlines  "_qs);
    QCOMPARE(editor->mMyDictionary().keyAt(3), u"A3_BOB_RANDOM__GOOD_F"_qs);
    QCOMPARE(selected(editor->lstKeys()), 3);
    QCOMPARE(selected(editor->lstItems()), 3);
    QCOMPARE(editor->focusWidget(), editor->lstKeys());
    QCOMPARE(editor->txtValue()->toPlainText(), u"  two\nlines  "_qs);

    // Storing an empty box stores an empty string, not EMPTY, and leaves the key as it was.
    editor->txtValue()->clear();
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
    QCOMPARE(itemRows().at(3), QString());
    QCOMPARE(keyRows().at(3), u"A3_BOB_RANDOM__GOOD_F"_qs);
}

void tst_Editor::storeWithoutSelectionFails()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"2"_qs);
    frmSelect *editor = Forms::editor();
    editor->txtValue()->setPlainText(u"orphan"_qs);
    QStringList keysDuringMessage;
    // onMessage runs while the message is up, so the snapshot shows a third row with an empty key
    // that is gone afterwards.
    m_ui->onMessage = [&](const QString &) { keysDuringMessage = keyRows(); };
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));

    QCOMPARE(m_ui->messages, QStringList{u"Select a Node Name to edit!"_qs});
    QCOMPARE(keysDuringMessage.size(), 3);
    QCOMPARE(keysDuringMessage.last(), QString());
    QCOMPARE(editor->mMyDictionary().Count(), 2);
    QCOMPARE(keyRows().size(), 2);
    // After the failed store nothing is selected, focus is in the key list and the box keeps its
    // text.
    QCOMPARE(selected(editor->lstKeys()), -1);
    QCOMPARE(selected(editor->lstItems()), -1);
    QCOMPARE(editor->focusWidget(), editor->lstKeys());
    QCOMPARE(editor->txtValue()->toPlainText(), u"orphan"_qs);
}

void tst_Editor::ctrlAStoresFromTextBox()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"2"_qs);
    frmSelect *editor = Forms::editor();
    clickRow(editor->lstKeys(), 1);
    click(editor->txtValue());
    type(editor->txtValue(), u"hi"_qs);
    // Ctrl+A in the editor stores the box into the selected record instead of selecting the box's
    // text.
    key(editor, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(editor->mMyDictionary().itemAt(1), u"hi"_qs);
    QCOMPARE(editor->txtValue()->toPlainText(), u"hi"_qs);

    // Without a key the shortcut takes the failure path as the button does.
    editor->ListKeys();
    click(editor->txtValue());
    key(editor, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_ui->messages, QStringList{u"Select a Node Name to edit!"_qs});
    QCOMPARE(editor->mMyDictionary().Count(), 2);
}

void tst_Editor::removeRecord()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"4"_qs);
    frmSelect *editor = Forms::editor();
    // Removing row 2 drops A2 without renumbering, so A3 keeps its name; both selections are
    // cleared.
    clickRow(editor->lstKeys(), 2);
    click(editor->findChild<QPushButton *>(u"cmdRemove"_qs));
    QCOMPARE(keyRows(), (QStringList{u"A0_BOB_RANDOM__GOOD_F"_qs, u"A1_BOB_RANDOM__GOOD_F"_qs,
                                     u"A3_BOB_RANDOM__GOOD_F"_qs}));
    QCOMPARE(itemRows().size(), 3);
    QCOMPARE(selected(editor->lstKeys()), -1);
    QCOMPARE(selected(editor->lstItems()), -1);
    QVERIFY(m_ui->messages.isEmpty());
}

void tst_Editor::removeWithoutSelection()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"1"_qs);
    frmSelect *editor = Forms::editor();
    // Remove with nothing selected does nothing and shows no message.
    click(editor->findChild<QPushButton *>(u"cmdRemove"_qs));
    QCOMPARE(editor->mMyDictionary().Count(), 1);
    QVERIFY(m_ui->messages.isEmpty());

    clickRow(editor->lstKeys(), 0);
    click(editor->findChild<QPushButton *>(u"cmdRemove"_qs));
    // Removing the only record leaves both lists empty.
    QVERIFY(keyRows().isEmpty());
    QVERIFY(itemRows().isEmpty());
}

void tst_Editor::clearingOrders_data()
{
    QTest::addColumn<bool>("byMenu");
    // The two routes that clear the records: the cmdRemoveAll button and File New by Ctrl+N.
    QTest::newRow("Clear Database") << false;
    QTest::newRow("File New") << true;
}

void tst_Editor::clearingOrders()
{
    QFETCH(bool, byMenu);
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"3"_qs);
    frmSelect *editor = Forms::editor();
    editor->txtValue()->setPlainText(u"kept"_qs);
    // Saved records go without a question.
    QVERIFY(!saveAndRead().isEmpty());

    // Record the order of showing and hiding.
    QStringList steps;
    // The connections belong to this object, which is destroyed at the end of the function, so the
    // lambdas holding steps by reference never outlive it.
    QObject watching;
    // visibleChanged of the platform windows records the real order of showing and hiding.
    QObject::connect(Forms::who()->windowHandle(), &QWindow::visibleChanged, &watching,
                     [&](bool visible) { steps << (visible ? u"show who"_qs : u"hide who"_qs); });
    QObject::connect(editor->windowHandle(), &QWindow::visibleChanged, &watching,
                     [&](bool visible) { steps << (visible ? u"show editor"_qs : u"hide editor"_qs); });
    if (byMenu)
        key(editor, Qt::Key_N, Qt::ControlModifier);
    else
        click(editor->findChild<QPushButton *>(u"cmdRemoveAll"_qs));

    // Ctrl+N hides the editor before showing the who window, the button shows the who window
    // first; both empty the dictionary but keep the box text and the name label.
    QCOMPARE(steps, byMenu ? (QStringList{u"hide editor"_qs, u"show who"_qs})
                           : (QStringList{u"show who"_qs, u"hide editor"_qs}));
    QCOMPARE(editor->mMyDictionary().Count(), 0);
    QVERIFY(keyRows().isEmpty());
    QVERIFY(itemRows().isEmpty());
    QCOMPARE(editor->txtValue()->toPlainText(), u"kept"_qs);
    QCOMPARE(editor->lblName()->text(), u"BOB"_qs);
    // No question is asked because everything was saved before clearing.
    QVERIFY(m_ui->messages.isEmpty() && m_ui->questions.isEmpty());
}

void tst_Editor::newCharacterKeepsRecords()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"1"_qs);
    // cmdNewGuy swaps the editor for the who window and keeps the records.
    click(Forms::editor()->findChild<QPushButton *>(u"cmdNewGuy"_qs));
    frmWho *who = Forms::who();
    QVERIFY(who->isVisible());
    QVERIFY(!Forms::editor()->isVisible());
    click(who->txtName());
    who->txtName()->setText(u"ann"_qs);
    click(who->cmdDone());
    // The name is part of the key, so prefix A for ANN does not clash with A0_BOB and is appended
    // as A0_ANN.
    addBatch(u"A"_qs, u"1"_qs);
    QCOMPARE(keyRows(), (QStringList{u"A0_BOB_RANDOM__GOOD_F"_qs, u"A0_ANN_RANDOM__GOOD_F"_qs}));
}

void tst_Editor::addLineBreakMarker_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    // Ctrl+D appends the two characters backslash and n, not a line break: "abcde" becomes 7
    // characters with the cursor at 7, an empty box becomes 2 with the cursor at 2, and "  ab"
    // becomes 6 with one character selected from offset 4.
    QTest::newRow("five letters") << u"abcde"_qs << u"abcde\\n"_qs << 7 << 0;
    QTest::newRow("empty") << QString() << u"\\n"_qs << 2 << 0;
    QTest::newRow("leading blanks") << u"  ab"_qs << u"  ab\\n"_qs << 4 << 1;
}

void tst_Editor::addLineBreakMarker()
{
    QFETCH(QString, content);
    QFETCH(QString, expected);
    QFETCH(int, start);
    QFETCH(int, length);
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"1"_qs);
    frmSelect *editor = Forms::editor();
    editor->txtValue()->setPlainText(content);
    clickRow(editor->lstKeys(), 0);
    key(editor, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(editor->txtValue()->toPlainText(), expected);
    const QTextCursor cursor = editor->txtValue()->textCursor();
    QCOMPARE(cursor.selectionStart(), start);
    QCOMPARE(cursor.selectionEnd() - cursor.selectionStart(), length);
    // After Ctrl+D focus goes back to the key list.
    QCOMPARE(editor->focusWidget(), editor->lstKeys());
}

void tst_Editor::textBoxFocusSelectsTrimmedLength_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("length");
    QTest::newRow("three letters") << u"abc"_qs << 3;
    // The selection length is that of the trimmed text: "  abc  " trims to 3, so offsets 0 to 3
    // are selected, covering the two blanks and the "a".
    QTest::newRow("blanks around") << u"  abc  "_qs << 3;
}

void tst_Editor::textBoxFocusSelectsTrimmedLength()
{
    QFETCH(QString, content);
    QFETCH(int, length);
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"1"_qs);
    frmSelect *editor = Forms::editor();
    editor->txtValue()->setPlainText(content);

    // Ctrl+G moves focus into the text box and selects at once.
    key(editor, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(editor->focusWidget(), editor->txtValue());
    QCOMPARE(editor->txtValue()->textCursor().selectionStart(), 0);
    QCOMPARE(editor->txtValue()->textCursor().selectionEnd(), length);

    // Focus is moved away first so the click has to give focus again; the selection it makes is
    // checked with QTRY because it can arrive after the click is handled.
    editor->lstKeys()->setFocus();
    click(editor->txtValue());
    QCOMPARE(editor->txtValue()->textCursor().selectionStart(), 0);
    QTRY_COMPARE(editor->txtValue()->textCursor().selectionEnd(), length);
}

void tst_Editor::seeThatSplash()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"1"_qs);
    // The splash hides by itself within 4 seconds after the batch; cmdSeeit shows it again over a
    // still visible editor, and it hides again on its own.
    QTRY_VERIFY_WITH_TIMEOUT(!Forms::splash()->isVisible(), 4000);
    click(Forms::editor()->findChild<QPushButton *>(u"cmdSeeit"_qs));
    QVERIFY(Forms::splash()->isVisible());
    QVERIFY(Forms::editor()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!Forms::splash()->isVisible(), 4000);
    QVERIFY(Forms::editor()->isVisible());
}

void tst_Editor::saveDialogSettings()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"1"_qs);
    // Two saves let the first and last dialog calls be compared.
    saveAndRead();
    saveAndRead();
    QCOMPARE(m_ui->dialogTitles, (QStringList{u"Text File Name"_qs, u"Text File Name"_qs}));
    QCOMPARE(m_ui->dialogFilters.first(), u"Text Files (*.txt)"_qs);
    // The first save dialog offers the bare name speech.txt.
    QCOMPARE(m_ui->dialogInitialPaths.first(), u"speech.txt"_qs);
    // The next save starts at the file accepted last.
    QCOMPARE(m_ui->dialogInitialPaths.last(), m_tempDir->filePath(u"speech.txt"_qs));
}

void tst_Editor::cancelledSaveWritesNothing()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"1"_qs);
    frmSelect *editor = Forms::editor();
    // std::nullopt in the queue answers the save dialog with no file name.
    m_ui->savePaths.enqueue(std::nullopt);
    key(editor, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_ui->messages, QStringList{u"You must specify a file name"_qs});
    // The relative path checks the working directory, where the offered bare name would have
    // landed.
    QVERIFY(!QFile::exists(u"speech.txt"_qs));
    QVERIFY(Forms::document()->hasUnsavedRecords());

    // Also after a name was accepted earlier in the run.
    const QByteArray saved = saveAndRead();
    // storeText makes the record unsaved again, so the second cancelled save has something it
    // could have written.
    Forms::document()->storeText(u"A0_BOB_RANDOM__GOOD_F"_qs, u"changed"_qs);
    m_ui->savePaths.enqueue(std::nullopt);
    key(editor, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_ui->messages.size(), 2);
    QFile file(m_tempDir->filePath(u"speech.txt"_qs));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file from the accepted save is left byte for byte as it was.
    QCOMPARE(file.readAll(), saved);
}

void tst_Editor::saveFailuresAreReported()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"2"_qs);
    frmSelect *editor = Forms::editor();
    // A path inside a folder that does not exist makes the write fail.
    m_ui->savePaths.enqueue(m_tempDir->filePath(u"missing/speech.txt"_qs));
    key(editor, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY(m_ui->messages.first().startsWith(u"The speech file could not be saved: "_qs));
    // More than 40 characters means a reason follows the fixed start of the message.
    QVERIFY(m_ui->messages.first().size() > 40);
    QVERIFY(Forms::document()->hasUnsavedRecords());

    // U+4E00 has no place in Windows-1252, the encoding the file uses, so the save is refused
    // before any file is created and the records stay.
    Forms::document()->storeText(u"A1_BOB_RANDOM__GOOD_F"_qs, u"\u4e00"_qs);
    m_ui->savePaths.enqueue(m_tempDir->filePath(u"speech.txt"_qs));
    key(editor, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_ui->messages.last(),
             u"The speech file could not be saved: the record A1_BOB_RANDOM__GOOD_F holds characters that the speech file cannot store."_qs);
    QVERIFY(!QFile::exists(m_tempDir->filePath(u"speech.txt"_qs)));
    QCOMPARE(editor->mMyDictionary().Count(), 2);

    // A text that would read back as two records is refused the same way.
    Forms::document()->storeText(u"A1_BOB_RANDOM__GOOD_F"_qs, u"a}\r\nB = { b"_qs);
    m_ui->savePaths.enqueue(m_tempDir->filePath(u"speech.txt"_qs));
    key(editor, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_ui->messages.last(),
             u"The speech file could not be saved: the record A1_BOB_RANDOM__GOOD_F would not read back as it is: "
             "its text has a line ending in \"}\" and then a line holding \" = { \", which would read as a record of its own."_qs);
    QVERIFY(!QFile::exists(m_tempDir->filePath(u"speech.txt"_qs)));
    QVERIFY(Forms::document()->hasUnsavedRecords());
}

void tst_Editor::manyCharactersInOneFile()
{
    startWithCharacter(u"bob"_qs, 1, true);
    addBatch(u"A"_qs, u"2"_qs, 1);
    frmSelect *editor = Forms::editor();
    clickRow(editor->lstKeys(), 1);
    // The curly quotes and ellipsis are written as single Windows-1252 bytes, shown in the
    // expected file as \x93, \x94 and \x85.
    editor->txtValue()->setPlainText(u"Go away \u201cfriend\u201d\u2026"_qs);
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));

    click(editor->findChild<QPushButton *>(u"cmdNewGuy"_qs));
    click(Forms::who()->txtName());
    Forms::who()->txtName()->setText(u"ann"_qs);
    // The who window keeps the last character's choices, so GOOD and no boss are set by hand;
    // batch b with situation 3 windowed gives B0_ANN_JOIN__GOOD_W.
    Forms::who()->Option1(0)->setChecked(true);
    Forms::who()->chkBoss()->setChecked(false);
    click(Forms::who()->cmdDone());
    addBatch(u"b"_qs, u"1"_qs, 3, true);

    // Records of both characters go into one file in list order.
    QCOMPARE(saveAndRead(), QByteArray("A0_BOB_BOSS_GREET__BAD_F = { EMPTY}\r\n"
                                       "A1_BOB_BOSS_GREET__BAD_F = { Go away \x93" "friend\x94\x85}\r\n"
                                       "B0_ANN_JOIN__GOOD_W = { EMPTY}\r\n"));
}

void tst_Editor::fullStoreListsEveryRecord()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"32767"_qs);
    frmSelect *editor = Forms::editor();
    // Both lists hold every record at the limit.
    QCOMPARE(editor->lstKeys()->model()->rowCount(), 32767);
    QCOMPARE(editor->lstItems()->model()->rowCount(), 32767);
    // Storing with no key selected at the limit ends as it does below it.
    editor->txtValue()->setPlainText(u"x"_qs);
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
    QCOMPARE(editor->mMyDictionary().Count(), 32767);
    QCOMPARE(editor->lstKeys()->model()->rowCount(), 32767);
    QCOMPARE(m_ui->messages, QStringList{u"Select a Node Name to edit!"_qs});
}

void tst_Editor::openReplacesRecords()
{
    const QString path = m_tempDir->filePath(u"old.txt"_qs);
    // The file has a text running over two lines, an empty line between records and Windows-1252
    // quotes; on reading the text keeps its CRLF, the empty line is skipped and the quotes become
    // U+201C and U+201D.
    QVERIFY(writeFile(path, "Q0_ANN_DIE__GOOD_F = { farewell\r\nfor now}\r\n\r\nQ1_ANN_DIE__GOOD_F = { \x93hi\x94}\r\n"));

    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"3"_qs);
    frmSelect *editor = Forms::editor();
    // Saving first leaves nothing unsaved, so opening asks no question.
    QVERIFY(!saveAndRead().isEmpty());
    clickRow(editor->lstKeys(), 1);

    m_ui->openPaths.enqueue(path);
    key(editor, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(m_ui->questions.isEmpty());
    QCOMPARE(m_ui->dialogTitles.last(), u"Open Speech File"_qs);
    // The open dialog also offers All Files, unlike the save dialog's single filter.
    QCOMPARE(m_ui->dialogFilters.last(), u"Text Files (*.txt);;All Files (*)"_qs);
    QCOMPARE(keyRows(), (QStringList{u"Q0_ANN_DIE__GOOD_F"_qs, u"Q1_ANN_DIE__GOOD_F"_qs}));
    QCOMPARE(itemRows(), (QStringList{u"farewell\r\nfor now"_qs, u"\u201chi\u201d"_qs}));
    // Opening replaces all records and leaves no row selected even though row 1 was selected
    // before.
    QCOMPARE(selected(editor->lstKeys()), -1);
    QCOMPARE(selected(editor->lstItems()), -1);
    QVERIFY(editor->isVisible());
    QVERIFY(!Forms::document()->hasUnsavedRecords());
    // The opened file becomes the one the next save dialog starts at.
    QCOMPARE(editor->dlgTextFile().fileName(), path);
}

void tst_Editor::openAsksAboutUnsavedRecords_data()
{
    QTest::addColumn<UiServices::Answer>("answer");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("saved");
    // Yes saves and then opens, No opens without saving, Cancel does neither.
    QTest::newRow("yes") << UiServices::Answer::Yes << true << true;
    QTest::newRow("no") << UiServices::Answer::No << true << false;
    QTest::newRow("cancel") << UiServices::Answer::Cancel << false << false;
}

void tst_Editor::openAsksAboutUnsavedRecords()
{
    QFETCH(UiServices::Answer, answer);
    QFETCH(bool, opened);
    QFETCH(bool, saved);
    const QString other = m_tempDir->filePath(u"other.txt"_qs);
    QVERIFY(writeFile(other, "K = { x}\r\n"));

    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"2"_qs);
    m_ui->answers.enqueue(answer);
    // The save path is queued for every row but is used only after Yes.
    m_ui->savePaths.enqueue(m_tempDir->filePath(u"speech.txt"_qs));
    m_ui->openPaths.enqueue(other);
    key(Forms::editor(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_ui->questions, QStringList{u"Save the speech records before opening another file?"_qs});
    // K is the only key of the opened file; on Cancel the unsaved batch stays.
    QCOMPARE(keyRows(), opened ? QStringList{u"K"_qs}
                               : (QStringList{u"A0_BOB_RANDOM__GOOD_F"_qs, u"A1_BOB_RANDOM__GOOD_F"_qs}));
    QCOMPARE(QFile::exists(m_tempDir->filePath(u"speech.txt"_qs)), saved);
}

void tst_Editor::openRefusesOtherFiles_data()
{
    QTest::addColumn<QString>("kind"); // file, pipe or folder
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QTest::newRow("repeated key") << u"file"_qs << QByteArray("K = { a}\r\nL = { b}\r\nK = { c}\r\n")
                                  << u"The file is not a speech file: line 3: the key K appears twice."_qs;
    QTest::newRow("UTF-8") << u"file"_qs << QByteArray("\xEF\xBB\xBFK = { caf\xC3\xA9}\r\n")
                           << u"The file is not a speech file: line 1: it is written in UTF-8, not Windows-1252."_qs;
    QTest::newRow("only empty lines") << u"file"_qs << QByteArray("\r\n\r\n")
                                      << u"The file is not a speech file: line 1: it holds only empty lines."_qs;
    QTest::newRow("pipe") << u"pipe"_qs << QByteArray()
                          << u"The speech file could not be opened: it is a device, a pipe or a socket, not a file."_qs;
    QTest::newRow("folder") << u"folder"_qs << QByteArray()
                            << u"The speech file could not be opened: it is a folder, not a file."_qs;
}

void tst_Editor::openRefusesOtherFiles()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = m_tempDir->filePath(u"notes.txt"_qs);
    // mkfifo creates a named pipe at the path; 0 means it was created.
    if (kind == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == u"folder")
        QVERIFY(QDir(m_tempDir->path()).mkdir(u"notes.txt"_qs));
    else
        QVERIFY(writeFile(path, bytes));

    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"1"_qs);
    QVERIFY(!saveAndRead().isEmpty());
    m_ui->openPaths.enqueue(path);
    key(Forms::editor(), Qt::Key_O, Qt::ControlModifier);
    // A refused file shows exactly one message.
    QCOMPARE(m_ui->messages, QStringList{message});
    QCOMPARE(keyRows(), QStringList{u"A0_BOB_RANDOM__GOOD_F"_qs});
    // After a refusal the records and the file the next save starts at stay as they were.
    QCOMPARE(Forms::editor()->dlgTextFile().fileName(), m_tempDir->filePath(u"speech.txt"_qs));
}

// A file may hold a record with an empty key, the key that a store without a
// selection uses for the moment its message is up.
void tst_Editor::failedStoreLeavesOpenedFileAsItWas()
{
    const QString path = m_tempDir->filePath(u"blank-key.txt"_qs);
    // The second line has nothing before " = { ", so its key is empty.
    QVERIFY(writeFile(path, "K = { a}\r\n = { kept}\r\n"));

    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"1"_qs);
    QVERIFY(!saveAndRead().isEmpty());
    m_ui->openPaths.enqueue(path);
    key(Forms::editor(), Qt::Key_O, Qt::ControlModifier);
    frmSelect *editor = Forms::editor();
    QCOMPARE(keyRows(), (QStringList{u"K"_qs, QString()}));
    QVERIFY(!Forms::document()->hasUnsavedRecords());

    editor->txtValue()->setPlainText(u"orphan"_qs);
    QStringList itemsDuringMessage;
    m_ui->onMessage = [&](const QString &) { itemsDuringMessage = itemRows(); };
    // While the message is up the empty-key record shows the box text "orphan"; afterwards it
    // holds "kept" again and the file still counts as saved.
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
    QCOMPARE(m_ui->messages, QStringList{u"Select a Node Name to edit!"_qs});
    QCOMPARE(itemsDuringMessage, (QStringList{u"a"_qs, u"orphan"_qs}));
    QCOMPARE(keyRows(), (QStringList{u"K"_qs, QString()}));
    QCOMPARE(itemRows(), (QStringList{u"a"_qs, u"kept"_qs}));
    QVERIFY(!Forms::document()->hasUnsavedRecords());

    // Unsaved records stay unsaved through a failed store.
    clickRow(editor->lstKeys(), 0);
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
    editor->ListKeys();
    // The failed store that follows keeps row 0's new text and the unsaved state.
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
    QCOMPARE(itemRows(), (QStringList{u"orphan"_qs, u"kept"_qs}));
    QVERIFY(Forms::document()->hasUnsavedRecords());
}

// A person's click: the press, a pause, then the release.
static void slowClick(QWidget *control, QPoint local)
{
    // The press and release go to the top-level window at the mapped point, so the widget under
    // the point is found by normal routing; the release comes 150 ms later.
    const QPoint at = inWindow(control, local);
    QTest::mousePress(windowOf(control), Qt::LeftButton, {}, at);
    QTest::mouseRelease(windowOf(control), Qt::LeftButton, {}, at, 150);
}

void tst_Editor::clickBelowLastRowKeepsSelection_data()
{
    QTest::addColumn<bool>("inKeys");
    QTest::newRow("key list") << true;
    QTest::newRow("text list") << false;
}

void tst_Editor::clickBelowLastRowKeepsSelection()
{
    QFETCH(bool, inKeys);
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"3"_qs);
    frmSelect *editor = Forms::editor();
    clickRow(editor->lstKeys(), 1);
    QCOMPARE(selected(editor->lstItems()), 1);

    ListBox *list = inKeys ? editor->lstKeys() : editor->lstItems();
    // Point 20 pixels below the last of three rows, checked to lie inside the viewport so the
    // click lands on empty list space.
    const QRect lastRow = list->visualRect(list->model()->index(2, 0));
    const QPoint below = list->viewport()->mapTo(list, QPoint(lastRow.center().x(), lastRow.bottom() + 20));
    QVERIFY(list->viewport()->geometry().contains(below));
    slowClick(list, below);
    // The click moves focus to the list but leaves row 1 selected in both lists.
    QCOMPARE(editor->focusWidget(), list);
    QCOMPARE(selected(editor->lstKeys()), 1);
    QCOMPARE(selected(editor->lstItems()), 1);
}

void tst_Editor::movementKeysSelectWhenNoRowIs_data()
{
    QTest::addColumn<bool>("afterFailedStore");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    const struct
    {
        const char *name;
        Qt::Key key;
        int row;
    } keys[] = { { "Down", Qt::Key_Down, 0 }, { "Up", Qt::Key_Up, 0 },         { "Home", Qt::Key_Home, 0 },
                 { "Page Up", Qt::Key_PageUp, 0 }, { "End", Qt::Key_End, 4 },
                 // All five rows are in sight: the last row of the first page is the last row.
                 { "Page Down", Qt::Key_PageDown, 4 } };
    // Every key is tried twice, once after a batch and once after a failed store.
    for (const auto &k : keys) {
        QTest::addRow("after a batch, %s", k.name) << false << int(k.key) << k.row;
        QTest::addRow("after a failed store, %s", k.name) << true << int(k.key) << k.row;
    }
}

void tst_Editor::movementKeysSelectWhenNoRowIs()
{
    QFETCH(bool, afterFailedStore);
    QFETCH(int, key);
    QFETCH(int, row);
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"5"_qs);
    frmSelect *editor = Forms::editor();
    // The window must be active for key events to reach the focused list.
    QVERIFY(QTest::qWaitForWindowActive(editor));
    if (afterFailedStore) {
        click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
        QCOMPARE(m_ui->messages.size(), 1);
    }
    // The key list has the focus, no row is selected, and row 0 at most is the current one.
    QCOMPARE(editor->focusWidget(), editor->lstKeys());
    // The current row is -1 or 0, so Up and Home from no selection still give row 0.
    QVERIFY(editor->lstKeys()->currentIndex().row() <= 0);
    QCOMPARE(selected(editor->lstKeys()), -1);

    GuiTest::key(editor, Qt::Key(key));
    QCOMPARE(selected(editor->lstKeys()), row);
    QCOMPARE(selected(editor->lstItems()), row);
    // With a row selected the keys move on from it.
    GuiTest::key(editor, Qt::Key_Down);
    // std::min keeps row 4, the last of five, so Down after End or Page Down stays at 4.
    QCOMPARE(selected(editor->lstKeys()), std::min(row + 1, 4));
}

void tst_Editor::slowClickIntoValueSelectsText()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"2"_qs);
    frmSelect *editor = Forms::editor();
    QPlainTextEdit *box = editor->txtValue();
    box->setPlainText(u"hello there"_qs);
    // The cursor rectangle at the document start gives the first line; 25 pixels right of its
    // center lies inside "hello there".
    const QRect firstLine = box->cursorRect(QTextCursor(box->document()));
    const QPoint intoText = box->viewport()->mapTo(box, firstLine.center() + QPoint(25, 0));

    // Twice: the second time the press falls into the selection the first one left.
    for (int round = 0; round < 2; ++round) {
        // Round 0 selects key row 0, round 1 row 1, so focus is in the key list before each click
        // into the box.
        clickRow(editor->lstKeys(), round);
        QCOMPARE(editor->focusWidget(), editor->lstKeys());
        slowClick(box, intoText);
        QCOMPARE(editor->focusWidget(), box);
        // The whole text is selected after the click is handled, so QTRY waits for it.
        QTRY_COMPARE(box->textCursor().selectedText(), u"hello there"_qs);
        QCOMPARE(box->textCursor().selectionStart(), 0);
    }
}

void tst_Editor::enterAndSpacePressFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void tst_Editor::enterAndSpacePressFocusedButton()
{
    QFETCH(int, key);
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"3"_qs);
    frmSelect *editor = Forms::editor();
    clickRow(editor->lstKeys(), 1);
    auto *remove = editor->findChild<QPushButton *>(u"cmdRemove"_qs);
    // Tab order: lstKeys, txtValue, cmdAdd, cmdRemove.
    for (int i = 0; i < 3; ++i)
        GuiTest::key(editor, Qt::Key_Tab);
    QCOMPARE(editor->focusWidget(), remove);
    // The keypad Enter key carries KeypadModifier; Return and Space are sent without it.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    GuiTest::key(editor, Qt::Key(key), modifiers);
    // Pressing the focused Remove button removes the selected row 1, so 3 records become 2.
    QCOMPARE(editor->mMyDictionary().Count(), 2);
    QCOMPARE(keyRows().size(), 2);
}

void tst_Editor::enterElsewhereIsInert()
{
    startWithCharacter(u"bob"_qs);
    addBatch(u"A"_qs, u"3"_qs);
    frmSelect *editor = Forms::editor();
    clickRow(editor->lstKeys(), 1);
    // Return with focus in the key list removes nothing, keeps the selection, shows no message and
    // leaves the editor open.
    GuiTest::key(editor, Qt::Key_Return);
    QCOMPARE(editor->mMyDictionary().Count(), 3);
    QCOMPARE(selected(editor->lstKeys()), 1);
    QVERIFY(editor->isVisible());
    QVERIFY(m_ui->messages.isEmpty());
}

void tst_Editor::rowsShowWholeTextAsTooltip()
{
    // A long name makes the key long enough that its tooltip is worth checking.
    startWithCharacter(u"averyveryverylongcharactername"_qs);
    addBatch(u"A"_qs, u"1"_qs);
    frmSelect *editor = Forms::editor();
    clickRow(editor->lstKeys(), 0);
    // Two lines and 600 x's make a text longer than a row shows.
    const QString text = u"first line\nsecond line "_qs + QString(600, u'x');
    editor->txtValue()->setPlainText(text);
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));

    const QModelIndex key = editor->lstKeys()->model()->index(0, 0);
    QCOMPARE(key.data(Qt::ToolTipRole).toString(), u"A0_AVERYVERYVERYLONGCHARACTERNAME_RANDOM__GOOD_F"_qs);
    // The row itself is cut; its tooltip holds the whole text, line break included.
    const QModelIndex item = editor->lstItems()->model()->index(0, 0);
    QVERIFY(item.data(Qt::DisplayRole).toString().size() < text.size());
    QCOMPARE(item.data(Qt::ToolTipRole).toString(), text);
}

QTEST_MAIN(tst_Editor)
#include "tst_editor.moc"
