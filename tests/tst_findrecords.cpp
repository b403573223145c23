// Edit > Find..., Find Next and Next Empty Node in the editor window, by their
// shortcuts: which row both lists select, and what is said when nothing matches.

#include "guitest.h"

#include "document/speechdocument.h"
#include "records/nodekeys.h"
#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/mdlkeyfield.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace GuiTest;

// Each test puts its prompt answers in m_ui->texts before pressing a key, and then reads back what
// was shown. textLabels counts the prompts, textInitials holds the text each prompt offered, and
// messages holds the notices.
class tst_FindRecords : public QObject, private WindowsTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void itemsFollowTheDesignedOnes();
    void findSelectsNextMatch_data();
    void findSelectsNextMatch();
    void findNextRepeatsAndWraps();
    void findNextWithoutTextAsks();
    void cancelledOrEmptyFindChangesNothing();
    void nothingFoundSaysSo();
    void nextEmptyNode();
    void ctrlGStillActivatesTextWindow();
    void fullStore();

private:
    frmSelect *openFixture();

    std::unique_ptr<QTemporaryDir> m_dir;
};

// A new QTemporaryDir replaces the old one for each test, and the old folder is removed with it,
// so every fixture file starts from scratch.
void tst_FindRecords::init()
{
    openWindows();
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_FindRecords::cleanup()
{
    closeWindows();
}

// Rows: 0 greet bob, 1 EMPTY, 2 quest mentioning bob, 3 EMPTY, 4 other.
frmSelect *tst_FindRecords::openFixture()
{
    const QString path = m_dir->filePath(u"fixture.txt"_qs);
    writeFile(path, "A0_BOB_GREET__GOOD_F = { Hello, traveller.}\r\n"
                    "A1_BOB_GREET__GOOD_F = { EMPTY}\r\n"
                    "A0_ANN_QUEST__BAD_W = { Ask Bob about the cat.}\r\n"
                    "A1_ANN_QUEST__BAD_W = { EMPTY}\r\n"
                    "B0_ANN_DIE__BAD_W = { Farewell.}\r\n");
    if (!mdlKeyField::OpenSpeechFile(path))
        return nullptr;
    frmSelect *editor = Forms::editor();
    if (!QTest::qWaitForWindowExposed(editor))
        return nullptr;
    return editor;
}

// Only the first five and the last three Edit menu entries are pinned, by object name, so entries
// added in between do not break this test. It uses the editor as it stands and opens no fixture.
void tst_FindRecords::itemsFollowTheDesignedOnes()
{
    frmSelect *editor = Forms::editor();
    const QList<QAction *> items = editor->findChild<QMenu *>(u"editMenu"_qs)->actions();
    QStringList names;
    for (const QAction *item : items)
        names << item->objectName();
    QCOMPARE(names.mid(0, 5), (QStringList{u"addN"_qs, u"textAct1"_qs, u"addTexttoSel"_qs,
                                           u"undoAction"_qs, u"redoAction"_qs}));
    QCOMPARE(names.mid(names.size() - 3),
             (QStringList{u"findRecord"_qs, u"findNext"_qs, u"nextEmpty"_qs}));
    QCOMPARE(items.at(items.size() - 3)->text(), u"Find..."_qs);
    QCOMPARE(items.at(items.size() - 2)->text(), u"Find Next"_qs);
    QCOMPARE(items.last()->text(), u"Next Empty Node"_qs);
    QCOMPARE(items.at(items.size() - 3)->shortcut(), QKeySequence(QKeySequence::Find));
    QCOMPARE(items.last()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
}

// Search starts at the row after the selected one. From row 0, "BOB" matches row 1 on its key
// A1_BOB_GREET__GOOD_F, ignoring case. "cat" occurs only in row 2's text. From row 3, row 4's
// "Farewell." does not hold "traveller", so the search wraps round to row 0.
void tst_FindRecords::findSelectsNextMatch_data()
{
    QTest::addColumn<int>("selectedRow"); // -1: none
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found");
    QTest::newRow("no selection, in a key") << -1 << u"bob"_qs << 0;
    QTest::newRow("after the selected one, in a text, any case") << 0 << u"BOB"_qs << 1;
    QTest::newRow("a text only") << 0 << u"cat"_qs << 2;
    QTest::newRow("wraps round") << 3 << u"traveller"_qs << 0;
}

// One prompt per Ctrl+F, the same row in both lists, and no notice when a match is found.
void tst_FindRecords::findSelectsNextMatch()
{
    QFETCH(int, selectedRow);
    QFETCH(QString, text);
    QFETCH(int, found);
    frmSelect *editor = openFixture();
    QVERIFY(editor);
    if (selectedRow >= 0)
        clickRow(editor->lstKeys(), selectedRow);
    m_ui->texts.enqueue(text);
    key(editor, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(m_ui->textLabels.size(), 1);
    QCOMPARE(selected(editor->lstKeys()), found);
    QCOMPARE(selected(editor->lstItems()), found);
    QVERIFY(m_ui->messages.isEmpty());
}

void tst_FindRecords::findNextRepeatsAndWraps()
{
    frmSelect *editor = openFixture();
    QVERIFY(editor);
    m_ui->texts.enqueue(u"bob"_qs);
    key(editor, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(selected(editor->lstKeys()), 0);
    // The Find Next key is read from the action itself, because the key differs by desktop, as the
    // Ctrl+G test shows.
    QAction *findNext = editor->findChild<QAction *>(u"findNext"_qs);
    QVERIFY(!findNext->shortcuts().isEmpty());
    // After "bob" lands on row 0, Find Next reaches row 1 by its key and row 2 by "Ask Bob". It
    // skips rows 3 and 4, then wraps back to row 0.
    for (int expected : {1, 2, 0}) {
        QTest::keySequence(windowOf(editor), findNext->shortcuts().first());
        QCOMPARE(selected(editor->lstKeys()), expected);
        QCOMPARE(selected(editor->lstItems()), expected);
    }
    // The last text is offered the next time Find asks.
    m_ui->texts.enqueue(std::nullopt);
    key(editor, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(m_ui->textInitials.last(), u"bob"_qs);
    QCOMPARE(m_ui->textLabels.size(), 2);
}

// Find Next with no earlier search opens the Find prompt once. Its "farewell" then matches row 4's
// "Farewell." without regard to case.
void tst_FindRecords::findNextWithoutTextAsks()
{
    frmSelect *editor = openFixture();
    QVERIFY(editor);
    m_ui->texts.enqueue(u"farewell"_qs);
    editor->findChild<QAction *>(u"findNext"_qs)->trigger();
    QCOMPARE(m_ui->textLabels.size(), 1);
    QCOMPARE(selected(editor->lstKeys()), 4);
}

void tst_FindRecords::cancelledOrEmptyFindChangesNothing()
{
    frmSelect *editor = openFixture();
    QVERIFY(editor);
    clickRow(editor->lstKeys(), 2);
    // The two Ctrl+F presses use these answers in queue order. The std::nullopt answer and the
    // empty string each show a prompt, yet neither moves the selection off row 2 or raises a
    // notice.
    m_ui->texts.enqueue(std::nullopt);
    m_ui->texts.enqueue(QString());
    key(editor, Qt::Key_F, Qt::ControlModifier);
    key(editor, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(m_ui->textLabels.size(), 2);
    QCOMPARE(selected(editor->lstKeys()), 2);
    QVERIFY(m_ui->messages.isEmpty());
}

void tst_FindRecords::nothingFoundSaysSo()
{
    frmSelect *editor = openFixture();
    QVERIFY(editor);
    clickRow(editor->lstKeys(), 1);
    m_ui->texts.enqueue(u"dragon"_qs);
    key(editor, Qt::Key_F, Qt::ControlModifier);
    // With no match, the notice gives the search text in quotes, and the current row stays
    // selected.
    QCOMPARE(m_ui->messages, QStringList{u"No record holds \"dragon\"."_qs});
    QCOMPARE(selected(editor->lstKeys()), 1);
}

void tst_FindRecords::nextEmptyNode()
{
    frmSelect *editor = openFixture();
    QVERIFY(editor);
    // The shortcuts work from the text box too, and type nothing there.
    editor->txtValue()->setPlainText(u"typed"_qs);
    click(editor->txtValue());
    QTRY_COMPARE(editor->focusWidget(), editor->txtValue());
    // No row is selected at first, so Ctrl+E goes to row 1 and then row 3. From row 3 it wraps
    // back to row 1.
    for (int expected : {1, 3, 1}) {
        key(editor, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(selected(editor->lstKeys()), expected);
        QCOMPARE(selected(editor->lstItems()), expected);
    }
    QCOMPARE(editor->txtValue()->toPlainText(), u"typed"_qs);
    // Giving both placeholders a text leaves none to find.
    for (int row : {1, 3}) {
        clickRow(editor->lstKeys(), row);
        editor->txtValue()->setPlainText(u"Done."_qs);
        key(editor, Qt::Key_A, Qt::ControlModifier);
    }
    key(editor, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(m_ui->messages, QStringList{u"No record is still EMPTY."_qs});
}

// On desktops where Find Next is also Ctrl+G, Ctrl+G stays "Acivate Text Window".
void tst_FindRecords::ctrlGStillActivatesTextWindow()
{
    frmSelect *editor = openFixture();
    QVERIFY(editor);
    editor->txtValue()->setPlainText(u"abc"_qs);
    clickRow(editor->lstKeys(), 0);
    // Ctrl+G must move focus into the text box and select all of its text. It must also be missing
    // from Find Next's shortcuts.
    key(editor, Qt::Key_G, Qt::ControlModifier);
    QTRY_COMPARE(editor->focusWidget(), editor->txtValue());
    QCOMPARE(editor->txtValue()->textCursor().selectedText(), u"abc"_qs);
    QVERIFY(!editor->findChild<QAction *>(u"findNext"_qs)->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_G)));
}

void tst_FindRecords::fullStore()
{
    frmSelect *editor = Forms::editor();
    records::SpeechDictionary filled;
    // The store is filled to MaxRecords with keys generated from one set of parts. Each record
    // except the last is then given "Well met.", and the last keeps the item AddNodeKeys stored,
    // so Ctrl+E is expected to land on the last row.
    QCOMPARE(records::AddNodeKeys(filled, records::SpeechDictionary::MaxRecords, u"BOB"_qs, QString(),
                                  u"GREET"_qs, u"GOOD"_qs, u"F"_qs, u"A"_qs).added,
             records::SpeechDictionary::MaxRecords);
    SpeechDocument::Records opened;
    for (int i = 0; i < filled.Count(); ++i)
        opened.emplace_back(filled.keyAt(i), i < filled.Count() - 1 ? u"Well met."_qs : filled.itemAt(i));
    Forms::document()->replaceAll(opened, u"Open"_qs);
    const records::SpeechDictionary &store = editor->mMyDictionary();
    Forms::show(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));

    const int last = store.Count() - 1;
    key(editor, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(selected(editor->lstKeys()), last);
    QCOMPARE(selected(editor->lstItems()), last);
    // Searching from the last row wraps round to the start. Row 1 is expected to be the first row
    // to match "a1_bob", which shows that a full store still searches and wraps without a notice.
    m_ui->texts.enqueue(u"a1_bob"_qs);
    key(editor, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(selected(editor->lstKeys()), 1);
    QVERIFY(m_ui->messages.isEmpty());
}

QTEST_MAIN(tst_FindRecords)
#include "tst_findrecords.moc"
