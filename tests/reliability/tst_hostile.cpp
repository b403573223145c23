// Odd and hostile input through the real windows: a huge pasted name, letters
// outside Latin-1, emoji and control characters, texts that look like the file's
// own syntax, and a number pasted past the prefix field's key filter. Each ends
// the way a user expects: stored and written as it stands, or refused with a
// message and nothing lost. Nothing hangs, nothing is silently changed.

#include "guitest.h"

#include "document/recordlistmodel.h"
#include "document/speechdocument.h"
#include "records/inputrules.h"
#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace GuiTest;

namespace {

// Generous bounds: they catch a hang or a view that measures every row, not
// a slow machine.
constexpr qint64 StepLimitMs = 10000;

QString unstorableMessage(const QString &key)
{
    return u"The speech file could not be saved: the record %1 holds characters that the speech file cannot store."_qs
            .arg(key);
}

// Characters arrive as a keyboard with that layout would send them.
void typeText(QWidget *control, const QString &text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        const qsizetype units = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, windowOf(control), Qt::Key_unknown, text.mid(at, units), {});
        at += units - 1;
    }
}

// A click into a field, then the select-all that its focus rule runs once the
// press is through.
void clickField(QLineEdit *field)
{
    click(field);
    QTRY_COMPARE(field->selectedText(), field->text());
}

// A click near the start of a row: rows of huge keys are wider than the list.
void clickRowStart(QAbstractItemView *view, int row)
{
    view->scrollTo(view->model()->index(row, 0));
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    const QPoint local = view->viewport()->mapTo(view, QPoint(rect.left() + 5, rect.center().y()));
    QTest::mouseClick(windowOf(view), Qt::LeftButton, {}, inWindow(view, local));
}

void paste(QWidget *control, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    key(control, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class tst_Hostile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hugePastedName();
    void namesOutsideLatin1_data();
    void namesOutsideLatin1();
    void textsStoredAsWritten_data();
    void textsStoredAsWritten();
    void unstorableTextIsRefusedWhole();
    void pastedNumberPrefixRefusedOnLeave_data();
    void pastedNumberPrefixRefusedOnLeave();
    void pastedForbiddenCharactersPass();
    void pastedLineEndsAreCut_data();
    void pastedLineEndsAreCut();

private:
    void nameCharacter(const QString &typed, bool byPaste = false);
    void addBatch(const QString &count);
    void storeText(int row, const QString &pasted);
    QByteArray save();
    QString savePath() const { return m_dir->filePath(u"speech.txt"_qs); }

    FakeUiServices *m_ui = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Hostile::init()
{
    m_ui = new FakeUiServices;
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_Hostile::cleanup()
{
    Forms::reset();
    delete m_ui;
    m_ui = nullptr;
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_Hostile::nameCharacter(const QString &typed, bool byPaste)
{
    Forms::show(Forms::splash());
    frmWho *who = Forms::who();
    QVERIFY(QTest::qWaitForWindowExposed(who));
    // The user brings the character window to the front and selects the
    // whole prompt text.
    who->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(who));
    key(who, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(who->txtName()->selectedText(), who->txtName()->text());
    if (byPaste)
        paste(who->txtName(), typed);
    else
        typeText(who->txtName(), typed);
    click(who->cmdDone());
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(Forms::addnode()->isVisible());
}

void tst_Hostile::addBatch(const QString &count)
{
    frmAddnode *addnode = Forms::addnode();
    QVERIFY(QTest::qWaitForWindowExposed(addnode));
    clickField(addnode->txtNumAdd());
    type(addnode->txtNumAdd(), count);
    click(addnode->cmdAddit());
    QVERIFY(Forms::editor()->isVisible());
}

void tst_Hostile::storeText(int row, const QString &pasted)
{
    frmSelect *editor = Forms::editor();
    clickRowStart(editor->lstKeys(), row);
    click(editor->txtValue());
    // The box selects what it holds, so the paste replaces it.
    const qsizetype held = records::TrimBlanks(editor->txtValue()->toPlainText()).size();
    QTRY_COMPARE(editor->txtValue()->textCursor().selectionEnd(), held);
    QCOMPARE(editor->txtValue()->textCursor().selectionStart(), 0);
    paste(editor->txtValue(), pasted);
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
}

QByteArray tst_Hostile::save()
{
    return saveByCtrlS(*m_ui, Forms::editor(), savePath());
}

void tst_Hostile::hugePastedName()
{
    QString name;
    name.reserve(100000);
    while (name.size() < 100000)
        name += u"abcdefghij"_qs;

    QElapsedTimer step;
    step.start();
    nameCharacter(name, true);
    QCOMPARE(Forms::who()->txtName()->text().size(), 100000);
    QCOMPARE(Forms::addnode()->lblName()->text(), name.toUpper());
    QVERIFY2(step.elapsed() < StepLimitMs, qPrintable(u"Done took %1 ms"_qs.arg(step.elapsed())));

    step.restart();
    addBatch(u"3"_qs);
    frmSelect *editor = Forms::editor();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    const QString tail = u"_RANDOM__GOOD_F"_qs;
    const QString key0 = u"A0_"_qs + name.toUpper() + tail;
    QCOMPARE(editor->mMyDictionary().Keys(),
             (QStringList{key0, u"A1_"_qs + name.toUpper() + tail, u"A2_"_qs + name.toUpper() + tail}));
    QVERIFY2(step.elapsed() < StepLimitMs, qPrintable(u"the batch took %1 ms"_qs.arg(step.elapsed())));

    // Redrawing and painting rows this wide stays quick.
    step.restart();
    for (int round = 0; round < 20; ++round) {
        editor->ListKeys();
        editor->ListItems();
        editor->lstKeys()->viewport()->repaint();
    }
    QVERIFY2(step.elapsed() < StepLimitMs, qPrintable(u"20 redraws took %1 ms"_qs.arg(step.elapsed())));

    step.restart();
    storeText(1, u"Hello there."_qs);
    QCOMPARE(editor->mMyDictionary().itemAt(1), u"Hello there."_qs);
    const QByteArray bytes = save();
    QVERIFY(m_ui->messages.isEmpty());
    const QByteArray upper = name.toUpper().toLatin1();
    QCOMPARE(bytes, "A0_" + upper + tail.toLatin1() + " = { EMPTY}\r\n"
                    "A1_" + upper + tail.toLatin1() + " = { Hello there.}\r\n"
                    "A2_" + upper + tail.toLatin1() + " = { EMPTY}\r\n");
    QVERIFY(!Forms::document()->hasUnsavedRecords());
    QVERIFY2(step.elapsed() < StepLimitMs, qPrintable(u"store and save took %1 ms"_qs.arg(step.elapsed())));
}

void tst_Hostile::namesOutsideLatin1_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("keyName");
    // The name's bytes in the file, or empty when the save must be refused.
    QTest::addColumn<QByteArray>("written");

    // A letter the file holds stays when its capital is not one the file holds.
    QTest::newRow("sharp s stays") << u"stra\u00dfe"_qs << u"STRA\u00dfE"_qs << QByteArray("STRA\xdf" "E");
    QTest::newRow("micro sign stays") << u"\u00b5a"_qs << u"\u00b5A"_qs << QByteArray("\xb5" "A");
    QTest::newRow("f with hook stays") << u"\u0192x"_qs << u"\u0192X"_qs << QByteArray("\x83X");
    QTest::newRow("e acute stored as C9") << u"ren\u00e9e"_qs << u"REN\u00c9E"_qs << QByteArray("REN\xc9" "E");
    QTest::newRow("y diaeresis becomes 9F") << u"\u00ffves"_qs << u"\u0178VES"_qs << QByteArray("\x9fVES");
    QTest::newRow("dotless i becomes I") << u"\u0131van"_qs << u"IVAN"_qs << QByteArray("IVAN");
    QTest::newRow("fi ligature becomes FI") << u"\ufb01n"_qs << u"FIN"_qs << QByteArray("FIN");
    QTest::newRow("cyrillic refused") << u"\u0431\u043e\u0431"_qs << u"\u0411\u041e\u0411"_qs << QByteArray();
    QTest::newRow("greek refused") << u"\u03b1\u03c9"_qs << u"\u0391\u03a9"_qs << QByteArray();
    QTest::newRow("emoji refused") << u"bob\U0001F600"_qs << u"BOB\U0001F600"_qs << QByteArray();
}

void tst_Hostile::namesOutsideLatin1()
{
    QFETCH(QString, typed);
    QFETCH(QString, keyName);
    QFETCH(QByteArray, written);

    nameCharacter(typed);
    QCOMPARE(Forms::who()->txtName()->text(), typed);
    QCOMPARE(Forms::addnode()->lblName()->text(), keyName);
    addBatch(u"2"_qs);
    frmSelect *editor = Forms::editor();
    const QString key0 = u"A0_"_qs + keyName + u"_RANDOM__GOOD_F"_qs;
    const QString key1 = u"A1_"_qs + keyName + u"_RANDOM__GOOD_F"_qs;
    QCOMPARE(editor->mMyDictionary().Keys(), (QStringList{key0, key1}));

    // An old file at the path must survive a refused save.
    const QByteArray old("old content\r\n");
    QVERIFY(writeFile(savePath(), old));
    const QByteArray bytes = save();
    if (written.isEmpty()) {
        QCOMPARE(m_ui->messages, QStringList{unstorableMessage(key0)});
        QCOMPARE(bytes, old);
        QCOMPARE(editor->mMyDictionary().Keys(), (QStringList{key0, key1}));
        QVERIFY(Forms::document()->hasUnsavedRecords());
    } else {
        QVERIFY(m_ui->messages.isEmpty());
        const QByteArray tail = "_RANDOM__GOOD_F = { EMPTY}\r\n";
        QCOMPARE(bytes, "A0_" + written + tail + "A1_" + written + tail);
        QVERIFY(!Forms::document()->hasUnsavedRecords());
    }
}

void tst_Hostile::textsStoredAsWritten_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("tab and U+0001") << u"a\tb\u0001c"_qs << u"a\tb\u0001c"_qs << QByteArray("a\tb\x01" "c");
    QTest::newRow("CR LF") << u"one\r\ntwo"_qs << u"one\r\ntwo"_qs << QByteArray("one\r\ntwo");
    QTest::newRow("LF becomes CR LF") << u"one\ntwo\n"_qs << u"one\r\ntwo\r\n"_qs << QByteArray("one\r\ntwo\r\n");
    // A "}" ending a line before a record-like line would read back as two
    // records; such a text is refused on saving (tst_editor), this one is not.
    QTest::newRow("file syntax") << u"x} = { y} {\r\nA9_X = { z}"_qs << u"x} = { y} {\r\nA9_X = { z}"_qs
                                 << QByteArray("x} = { y} {\r\nA9_X = { z}");
    QTest::newRow("line break marker") << u"a\\nb"_qs << u"a\\nb"_qs << QByteArray("a\\nb");
    QTest::newRow("Windows-1252 punctuation") << u"\u20ac \u201cq\u201d \u2026"_qs
                                              << u"\u20ac \u201cq\u201d \u2026"_qs
                                              << QByteArray("\x80 \x93q\x94 \x85");
    QTest::newRow("blanks kept") << u"  padded  "_qs << u"  padded  "_qs << QByteArray("  padded  ");
}

void tst_Hostile::textsStoredAsWritten()
{
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    QFETCH(QByteArray, written);

    nameCharacter(u"bob"_qs);
    addBatch(u"2"_qs);
    storeText(1, pasted);
    frmSelect *editor = Forms::editor();
    QCOMPARE(editor->mMyDictionary().itemAt(1), stored);
    QCOMPARE(editor->mMyDictionary().itemAt(0), u"EMPTY"_qs);
    QCOMPARE(save(), "A0_BOB_RANDOM__GOOD_F = { EMPTY}\r\nA1_BOB_RANDOM__GOOD_F = { " + written + "}\r\n");
    QVERIFY(m_ui->messages.isEmpty());
}

void tst_Hostile::unstorableTextIsRefusedWhole()
{
    nameCharacter(u"bob"_qs);
    addBatch(u"3"_qs);
    storeText(0, u"fine"_qs);
    storeText(1, u"smile \U0001F600"_qs);
    storeText(2, u"\u4e00"_qs);
    frmSelect *editor = Forms::editor();
    QCOMPARE(editor->mMyDictionary().itemAt(1), u"smile \U0001F600"_qs);

    const QByteArray bytes = save();
    // The first record that cannot be stored is named; nothing is written.
    QCOMPARE(m_ui->messages, QStringList{unstorableMessage(u"A1_BOB_RANDOM__GOOD_F"_qs)});
    QVERIFY(bytes.isEmpty());
    QVERIFY(!QFile::exists(savePath()));
    QCOMPARE(editor->mMyDictionary().Items(),
             (QStringList{u"fine"_qs, u"smile \U0001F600"_qs, u"\u4e00"_qs}));
    QVERIFY(Forms::document()->hasUnsavedRecords());

    // Mending the records lets the next save through.
    storeText(1, u"smile :-)"_qs);
    storeText(2, u"one"_qs);
    m_ui->messages.clear();
    QCOMPARE(save(), QByteArray("A0_BOB_RANDOM__GOOD_F = { fine}\r\n"
                                "A1_BOB_RANDOM__GOOD_F = { smile :-)}\r\n"
                                "A2_BOB_RANDOM__GOOD_F = { one}\r\n"));
    QVERIFY(m_ui->messages.isEmpty());
}

void tst_Hostile::pastedNumberPrefixRefusedOnLeave_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("digits") << u"123"_qs;
    QTest::newRow("leading zeros") << u"007"_qs;
    QTest::newRow("exponent") << u"1E5"_qs;
    QTest::newRow("blanks and sign") << u" -4.5 "_qs;
}

void tst_Hostile::pastedNumberPrefixRefusedOnLeave()
{
    QFETCH(QString, prefix);
    const QString refusal = u"Don't put numbers as a Prefix."_qs;
    nameCharacter(u"bob"_qs);
    frmAddnode *addnode = Forms::addnode();
    QVERIFY(QTest::qWaitForWindowExposed(addnode));

    // Pasted text passes the key filter, blanks and minus signs included.
    clickField(addnode->txtPrefix());
    paste(addnode->txtPrefix(), prefix);
    QCOMPARE(addnode->txtPrefix()->text(), prefix);

    click(addnode->txtNumAdd());
    QCOMPARE(m_ui->messages, QStringList{refusal});
    QCOMPARE(addnode->focusWidget(), addnode->txtPrefix());

    key(addnode->txtPrefix(), Qt::Key_Tab);
    QCOMPARE(m_ui->messages, (QStringList{refusal, refusal}));
    QCOMPARE(addnode->focusWidget(), addnode->txtPrefix());

    // OK does not run: no records, the window stays.
    click(addnode->cmdAddit());
    QCOMPARE(m_ui->messages, (QStringList{refusal, refusal, refusal}));
    QVERIFY(addnode->isVisible());
    QVERIFY(!Forms::editorExists() || Forms::editor()->mMyDictionary().Count() == 0);
    QCOMPARE(addnode->txtPrefix()->text(), prefix);

    // Typing over the number mends it.
    addnode->txtPrefix()->selectAll();
    type(addnode->txtPrefix(), u"q7"_qs);
    click(addnode->cmdAddit());
    QCOMPARE(m_ui->messages.size(), 3);
    QCOMPARE(Forms::editor()->mMyDictionary().Keys(), QStringList{u"Q70_BOB_RANDOM__GOOD_F"_qs});
}

void tst_Hostile::pastedForbiddenCharactersPass()
{
    nameCharacter(u"bob"_qs);
    frmAddnode *addnode = Forms::addnode();
    QVERIFY(QTest::qWaitForWindowExposed(addnode));
    clickField(addnode->txtPrefix());
    paste(addnode->txtPrefix(), u"a-b c=d"_qs);
    click(addnode->cmdAddit());
    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(Forms::editor()->mMyDictionary().Keys(), QStringList{u"A-B C=D0_BOB_RANDOM__GOOD_F"_qs});
    QCOMPARE(save(), QByteArray("A-B C=D0_BOB_RANDOM__GOOD_F = { EMPTY}\r\n"));
}

void tst_Hostile::pastedLineEndsAreCut_data()
{
    QTest::addColumn<QString>("pastedName");
    QTest::addColumn<QString>("pastedPrefix");
    QTest::addColumn<QString>("pastedCount");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("LF after each") << u"bob\n"_qs << u"q\n"_qs << u"2\n"_qs
                                   << QByteArray("Q0_BOB_RANDOM__GOOD_F = { EMPTY}\r\n"
                                                 "Q1_BOB_RANDOM__GOOD_F = { EMPTY}\r\n");
    QTest::newRow("CR LF and more lines") << u"ann\r\nnotes"_qs << u"z\r\nx"_qs << u"1\r\n5"_qs
                                          << QByteArray("Z0_ANN_RANDOM__GOOD_F = { EMPTY}\r\n");
}

// A name copied with its line end gives keys without a line break, which the
// file then holds and opens again.
void tst_Hostile::pastedLineEndsAreCut()
{
    QFETCH(QString, pastedName);
    QFETCH(QString, pastedPrefix);
    QFETCH(QString, pastedCount);
    QFETCH(QByteArray, written);

    nameCharacter(pastedName, true);
    frmAddnode *addnode = Forms::addnode();
    QVERIFY(QTest::qWaitForWindowExposed(addnode));
    clickField(addnode->txtPrefix());
    paste(addnode->txtPrefix(), pastedPrefix);
    clickField(addnode->txtNumAdd());
    paste(addnode->txtNumAdd(), pastedCount);
    click(addnode->cmdAddit());
    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(save(), written);
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(!Forms::document()->hasUnsavedRecords());
}

QTEST_MAIN(tst_Hostile)
#include "tst_hostile.moc"
