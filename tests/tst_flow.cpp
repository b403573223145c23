// Start-up, the character window, the help window, the show and hide rule and
// the end of the program, driven through the real windows.

#include "guitest.h"

#include "document/speechdocument.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmhelp.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace GuiTest;

// Drives the program's real windows through the Forms accessors; the messages, questions, queued
// answers, save paths and opened URLs the tests read or set are kept in m_ui.
class tst_Flow : public QObject, private WindowsTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startShowsSplashAboveCharacterWindow();
    void splashTimerHidesSplashAndKeepsTicking();
    void clickOrKeyHidesSplash_data();
    void clickOrKeyHidesSplash();
    void characterWindowStartsWithPromptSelected();
    void doneWithPromptIsRefused();
    void everyAcceptPathChecksTheFields_data();
    void everyAcceptPathChecksTheFields();
    void doneWritesProfileIntoBothWindows_data();
    void doneWritesProfileIntoBothWindows();
    void secondCharacterClearsBossSuffix();
    void pastedNameKeepsBlanks();
    void showAndHideChangeNothingWhenStateHolds();
    void closingWorkingWindowEndsProgram_data();
    void closingWorkingWindowEndsProgram();
    void unsavedRecordsAskBeforeClosing_data();
    void unsavedRecordsAskBeforeClosing();
    void helpWindowWaysBack_data();
    void helpWindowWaysBack();
    void helpClosingMakesFreshWindow();
    void helpIgnoresOtherPrograms();
    void contactItemsOpenAddresses();
    void windowsStayOnTheScreen_data();
    void windowsStayOnTheScreen();

private:
    void startProgram();
    void doneWithName(const QString &name);
    int visibleWorkingWindows() const;

};

// Qt Test runs this before each test function, so every test starts from the windows that
// openWindows sets up.
void tst_Flow::init()
{
    openWindows();
}

// Runs after each test function, failed ones included, pairing with the openWindows call in init.
void tst_Flow::cleanup()
{
    closeWindows();
}

// Showing the splash is the start-up path: the character window comes up with it, and this waits
// until that window is on screen before a test touches it.
void tst_Flow::startProgram()
{
    Forms::show(Forms::splash());
    QVERIFY(QTest::qWaitForWindowExposed(Forms::who()));
}

// Puts the focus into the name field from code and fills it, so the click on Done is the move that
// leaves the field holding name; used by tests that only need a character accepted.
void tst_Flow::doneWithName(const QString &name)
{
    frmWho *who = Forms::who();
    who->txtName()->setFocus();
    who->txtName()->setText(name);
    click(who->cmdDone());
}

// Counts visible top-level windows of the four working form types; the splash is left out, so at
// start-up the count is 1, the character window, even while the splash shows.
int tst_Flow::visibleWorkingWindows() const
{
    int visible = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && (qobject_cast<frmWho *>(w) || qobject_cast<frmAddnode *>(w)
                               || qobject_cast<frmSelect *>(w) || qobject_cast<frmHelp *>(w)))
            ++visible;
    }
    return visible;
}

// At start the splash and the character window are both up, the editor window is not yet created,
// and the splash is a frameless, stay-on-top splash-screen window.
void tst_Flow::startShowsSplashAboveCharacterWindow()
{
    startProgram();
    frmSplash *splash = Forms::splash();
    QVERIFY(splash->isVisible());
    QVERIFY(Forms::who()->isVisible());
    QVERIFY(!Forms::editorExists());
    QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(splash->windowType(), Qt::SplashScreen);
    QCOMPARE(visibleWorkingWindows(), 1);
    QCOMPARE(Forms::who()->windowTitle(), u"Cindral Speech: Add Character"_qs);
}

// The timer fires every 2000 ms with precise timing; the splash is awaited for up to 4000 ms, the
// elapsed clock shows at least one full interval passed, and the timer goes on running after
// hiding the splash.
void tst_Flow::splashTimerHidesSplashAndKeepsTicking()
{
    QElapsedTimer clock;
    clock.start();
    startProgram();
    frmSplash *splash = Forms::splash();
    QCOMPARE(splash->Timer1()->interval(), 2000);
    QCOMPARE(splash->Timer1()->timerType(), Qt::PreciseTimer);
    QTRY_VERIFY_WITH_TIMEOUT(!splash->isVisible(), 4000);
    QVERIFY(clock.elapsed() >= 2000);
    QVERIFY(Forms::who()->isVisible());
    QVERIFY(splash->Timer1()->isActive());

    // Shown again, the next tick hides it; the timer is not restarted.
    Forms::show(splash);
    QTRY_VERIFY_WITH_TIMEOUT(!splash->isVisible(), 4000);
    QVERIFY(splash->Timer1()->isActive());
}

// The name column is the expected name field text afterwards: both clicks leave the prompt as it
// was, while the key B replaces the selected prompt.
void tst_Flow::clickOrKeyHidesSplash_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("name");
    QTest::newRow("click on the splash") << u"click splash"_qs << u"Put the name here."_qs;
    QTest::newRow("key in the character window") << u"key"_qs << u"B"_qs;
    QTest::newRow("click in the character window") << u"click who"_qs << u"Put the name here."_qs;
}

// The author need not wait: the first click or key hides the splash, and a key
// meant for the character window still reaches it.
void tst_Flow::clickOrKeyHidesSplash()
{
    QFETCH(QString, input);
    QFETCH(QString, name);
    startProgram();
    frmSplash *splash = Forms::splash();
    frmWho *who = Forms::who();
    QVERIFY(QTest::qWaitForWindowExposed(splash));

    // The splash is clicked at (20, 20) in its own window coordinates; the key goes into the name
    // field; the third case clicks the Label1 caption of the character window.
    if (input == u"click splash")
        QTest::mouseClick(splash->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    else if (input == u"key")
        type(who->txtName(), u"B"_qs);
    else
        click(who->findChild<QLabel *>(u"Label1"_qs));

    // Checked at once, with no wait: the splash hides while the click or key is handled, not at a
    // later timer tick, and the click on the caption raises no message.
    QVERIFY(!splash->isVisible());
    QVERIFY(splash->Timer1()->isActive());
    QCOMPARE(who->txtName()->text(), name);
    QVERIFY(m_ui->messages.isEmpty());
}

// The name field has the focus with the prompt fully selected, the first encounter option checked
// and no boss, so one typed letter replaces the whole prompt.
void tst_Flow::characterWindowStartsWithPromptSelected()
{
    startProgram();
    frmWho *who = Forms::who();
    QVERIFY(who->Option1(0)->isChecked());
    QVERIFY(!who->chkBoss()->isChecked());
    QCOMPARE(who->focusWidget(), who->txtName());
    QCOMPARE(who->txtName()->selectedText(), u"Put the name here."_qs);
    type(who->txtName(), u"B"_qs);
    QCOMPARE(who->txtName()->text(), u"B"_qs);
}

// Accepting the untouched prompt gives exactly one message, puts the focus back in the name field
// and keeps the window up; the editor window is not created.
void tst_Flow::doneWithPromptIsRefused()
{
    startProgram();
    frmWho *who = Forms::who();
    click(who->cmdDone());
    QCOMPARE(m_ui->messages, QStringList{u"You gotta fill in the name."_qs});
    QCOMPARE(who->focusWidget(), who->txtName());
    QVERIFY(who->isVisible());
    QVERIFY(!Forms::editorExists());
}

// Builds 18 rows: per field, click and press each entered and never entered, plus enter and space
// only never entered, so 6 rows times three fields. Row names read like "enter prefix never
// entered".
void tst_Flow::everyAcceptPathChecksTheFields_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("entered");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("messages");

    const struct
    {
        const char *name;
        QString field;
        QString text;
        QStringList messages;
    } values[] = {
        {"name", u"txtName"_qs, u"Put the name here."_qs, {u"You gotta fill in the name."_qs}},
        {"prefix", u"txtPrefix"_qs, u"12"_qs, {u"Don't put numbers as a Prefix."_qs}},
        {"number", u"txtNumAdd"_qs, u"abc"_qs, {u"Number of Records must be Numeric!"_qs}},
    };
    // The field keeps the focus (the press moves none) or was never entered;
    // Enter and Space need the focus on the button.
    for (const auto &value : values) {
        for (const char *path : {"click", "enter", "space", "press"}) {
            for (const bool entered : {true, false}) {
                if (entered && (qstrcmp(path, "enter") == 0 || qstrcmp(path, "space") == 0))
                    continue;
                QTest::addRow("%s %s%s", path, value.name, entered ? "" : " never entered")
                    << QString::fromLatin1(path) << value.field << entered << value.text << value.messages;
            }
        }
    }
}

// A refused value never reaches a key, whichever way the button is pressed.
void tst_Flow::everyAcceptPathChecksTheFields()
{
    QFETCH(QString, path);
    QFETCH(QString, field);
    QFETCH(bool, entered);
    QFETCH(QString, text);
    QFETCH(QStringList, messages);

    startProgram();
    QWidget *form = Forms::who();
    QPushButton *button = Forms::who()->cmdDone();
    // Only the name lives in the character window; the prefix and count fields are in the add-node
    // window, reached by accepting the name bob first.
    if (field != u"txtName") {
        doneWithName(u"bob"_qs);
        form = Forms::addnode();
        button = Forms::addnode()->cmdAddit();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
    auto *edit = form->findChild<QLineEdit *>(field);
    edit->setText(text);
    // With entered false the focus sits on the button from the start, so the field is never left
    // and the refusal has to come from the accept itself.
    if (entered)
        edit->setFocus();
    else
        button->setFocus();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // Drops any message raised while reaching this form, so the comparison below sees only what
    // the accept produced.
    m_ui->messages.clear();

    if (path == u"click") {
        click(button);
    } else if (path == u"enter") {
        key(button, Qt::Key_Return);
    } else if (path == u"space") {
        key(button, Qt::Key_Space);
    } else {
        QAccessibleActionInterface *actions = QAccessible::queryAccessibleInterface(button)->actionInterface();
        QVERIFY(actions);
        // The press clicks a moment later, as a button pressed on the screen shows.
        actions->doAction(QAccessibleActionInterface::pressAction());
    }

    // Waited for, since the accessible press clicks a moment later; each row expects exactly one
    // message.
    QTRY_COMPARE(m_ui->messages, messages);
    QVERIFY(form->isVisible());
    QCOMPARE(form->focusWidget(), edit);
    QCOMPARE(edit->text(), text);
    // Nothing reaches the dictionary and the editor stays hidden while the value is refused.
    QCOMPARE(Forms::editor()->mMyDictionary().Count(), 0);
    QVERIFY(!Forms::editor()->isVisible());

    // Mended, the same path goes on.
    edit->setText(field == u"txtNumAdd" ? u"2"_qs : u"Bob"_qs);
    m_ui->messages.clear();
    QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!form->isVisible());
    QVERIFY(m_ui->messages.isEmpty());
}

// Encounter is the index of the option clicked: 0 gives GOOD, 1 BAD, 2 NEUTRAL; the name is shown
// upper-cased, and the boss box adds the suffix _BOSS, otherwise the suffix label is empty.
void tst_Flow::doneWritesProfileIntoBothWindows_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("encounter");
    QTest::addColumn<bool>("boss");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("enc");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("bob bad boss") << u"bob"_qs << 1 << true << u"BOB"_qs << u"BAD"_qs << u"_BOSS"_qs;
    QTest::newRow("good default") << u"Ann_2"_qs << 0 << false << u"ANN_2"_qs << u"GOOD"_qs << QString();
    QTest::newRow("neutral") << u"zed"_qs << 2 << false << u"ZED"_qs << u"NEUTRAL"_qs << QString();
}

void tst_Flow::doneWritesProfileIntoBothWindows()
{
    QFETCH(QString, typed);
    QFETCH(int, encounter);
    QFETCH(bool, boss);
    QFETCH(QString, name);
    QFETCH(QString, enc);
    QFETCH(QString, suffix);

    startProgram();
    frmWho *who = Forms::who();
    type(who->txtName(), typed);
    click(who->Option1(encounter));
    if (boss)
        click(who->chkBoss());
    click(who->cmdDone());

    QVERIFY(m_ui->messages.isEmpty());
    // The same three labels are checked in the add-node window and in the editor window, so the
    // profile is written into both.
    for (const auto &[lblName, lblEnc, lblBoss] :
         {std::tuple{Forms::addnode()->lblName(), Forms::addnode()->lblEnc(), Forms::addnode()->lblBoss()},
          std::tuple{Forms::editor()->lblName(), Forms::editor()->lblEnc(), Forms::editor()->lblBoss()}}) {
        QCOMPARE(lblName->text(), name);
        QCOMPARE(lblEnc->text(), enc);
        QCOMPARE(lblBoss->text(), suffix);
    }
    // After the accept only the add-node window is up; the editor exists but stays hidden.
    QVERIFY(!who->isVisible());
    QVERIFY(Forms::addnode()->isVisible());
    QVERIFY(!Forms::editor()->isVisible());
    QCOMPARE(visibleWorkingWindows(), 1);
}

// A second accept with the boss box cleared empties the suffix in both windows instead of keeping
// _BOSS; the name field still holds bob from the first accept.
void tst_Flow::secondCharacterClearsBossSuffix()
{
    startProgram();
    frmWho *who = Forms::who();
    who->chkBoss()->setChecked(true);
    doneWithName(u"bob"_qs);
    QCOMPARE(Forms::editor()->lblBoss()->text(), u"_BOSS"_qs);

    Forms::hide(Forms::addnode());
    Forms::show(who);
    who->chkBoss()->setChecked(false);
    click(who->cmdDone());
    QCOMPARE(Forms::addnode()->lblBoss()->text(), QString());
    QCOMPARE(Forms::editor()->lblBoss()->text(), QString());
    QCOMPARE(who->txtName()->text(), u"bob"_qs);
}

// Blanks before, inside and after the name survive the accept and only the case changes: "  red
// joe " becomes "  RED JOE ".
void tst_Flow::pastedNameKeepsBlanks()
{
    startProgram();
    doneWithName(u"  red joe "_qs);
    QCOMPARE(Forms::addnode()->lblName()->text(), u"  RED JOE "_qs);
    QCOMPARE(Forms::editor()->lblName()->text(), u"  RED JOE "_qs);
}

// The spy on the window's visibleChanged signal shows whether show or hide changed anything:
// showing the visible character window emits nothing, and of two hides only the first emits,
// giving a count of 1.
void tst_Flow::showAndHideChangeNothingWhenStateHolds()
{
    startProgram();
    frmWho *who = Forms::who();
    QSignalSpy shown(who->windowHandle(), &QWindow::visibleChanged);
    Forms::show(who);
    Forms::hide(Forms::addnode()); // made hidden on first touch, stays hidden
    QVERIFY(!Forms::addnode()->isVisible());
    QCOMPARE(shown.count(), 0);
    Forms::hide(who);
    Forms::hide(who);
    QCOMPARE(shown.count(), 1);
}

void tst_Flow::closingWorkingWindowEndsProgram_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("character window") << 0;
    QTest::newRow("add-node window") << 1;
    QTest::newRow("editor window") << 2;
}

// Each row closes one of the three working windows after a character is accepted; with no records
// added no question is asked, the program counts as ended and no top-level window stays visible.
void tst_Flow::closingWorkingWindowEndsProgram()
{
    QFETCH(int, which);
    startProgram();
    doneWithName(u"bob"_qs);
    QWidget *forms[] = {Forms::who(), Forms::addnode(), Forms::editor()};
    Forms::show(forms[which]);

    QVERIFY(forms[which]->close());
    QVERIFY(Forms::programEnded());
    QVERIFY(m_ui->questions.isEmpty());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

// answer is the reply to the save question, saveSucceeds whether the save dialog gives a path,
// ends whether the close goes through, written whether the file appears; Yes with a cancelled save
// keeps the program running, as Cancel does.
void tst_Flow::unsavedRecordsAskBeforeClosing_data()
{
    QTest::addColumn<UiServices::Answer>("answer");
    QTest::addColumn<bool>("saveSucceeds");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("written");

    QTest::newRow("yes, saved") << UiServices::Answer::Yes << true << true << true;
    QTest::newRow("yes, save cancelled") << UiServices::Answer::Yes << false << false << false;
    QTest::newRow("no") << UiServices::Answer::No << true << true << false;
    QTest::newRow("cancel") << UiServices::Answer::Cancel << true << false << false;
}

void tst_Flow::unsavedRecordsAskBeforeClosing()
{
    QFETCH(UiServices::Answer, answer);
    QFETCH(bool, saveSucceeds);
    QFETCH(bool, ends);
    QFETCH(bool, written);

    // The temporary directory gives a path with no file yet, so QFile::exists later shows whether
    // the save wrote it.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"speech.txt"_qs);
    startProgram();
    doneWithName(u"bob"_qs);
    // Adding a record leaves the document with unsaved records, which is what makes closing ask.
    click(Forms::addnode()->cmdAddit());
    frmSelect *editor = Forms::editor();
    QVERIFY(editor->isVisible());
    QVERIFY(Forms::document()->hasUnsavedRecords());

    // The reply and the save path are queued before the close; a std::nullopt path stands for a
    // cancelled save dialog.
    m_ui->answers.enqueue(answer);
    m_ui->savePaths.enqueue(saveSucceeds ? std::optional<QString>(path) : std::nullopt);
    // close() returns whether the window accepted the close, which matches ends in each row; each
    // of the four rows asks the one question.
    QCOMPARE(editor->close(), ends);
    QCOMPARE(m_ui->questions, QStringList{u"Save the speech records before closing?"_qs});
    QCOMPARE(Forms::programEnded(), ends);
    QCOMPARE(editor->isVisible(), !ends);
    QCOMPARE(QFile::exists(path), written);
    if (written)
        QVERIFY(!Forms::document()->hasUnsavedRecords());
}

void tst_Flow::helpWindowWaysBack_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("OK") << u"ok"_qs;
    QTest::newRow("close") << u"close"_qs;
    QTest::newRow("another window of the program") << u"activate"_qs;
}

// The About action swaps the editor for the help window; each of the three ways back brings the
// editor up again with its typed text and its one record kept.
void tst_Flow::helpWindowWaysBack()
{
    QFETCH(QString, way);
    startProgram();
    doneWithName(u"bob"_qs);
    click(Forms::addnode()->cmdAddit());
    frmSelect *editor = Forms::editor();
    editor->txtValue()->setPlainText(u"typed"_qs);
    editor->findChild<QAction *>(u"aboutit"_qs)->trigger();

    frmHelp *help = Forms::help();
    QVERIFY(help->isVisible());
    QVERIFY(!editor->isVisible());
    QCOMPARE(visibleWorkingWindows(), 1);
    // The QPointer turns null when the help window is deleted, which tells a destroyed window from
    // a hidden one.
    QPointer<frmHelp> guard(help);

    if (way == u"ok") {
        click(help->cmdOk());
    } else if (way == u"close") {
        QVERIFY(help->close());
    } else {
        // Activating another window of the program, here the splash, hides the help window without
        // any click on it.
        Forms::show(Forms::splash());
        Forms::splash()->activateWindow();
        QTRY_VERIFY(!help->isVisible());
    }
    QVERIFY(editor->isVisible());
    QVERIFY(!Forms::programEnded());
    QCOMPARE(editor->txtValue()->toPlainText(), u"typed"_qs);
    QCOMPARE(editor->mMyDictionary().Count(), 1);
    // Closing deletes the help window, while OK and activation only hide it.
    if (way == u"close")
        QTRY_VERIFY(guard.isNull());
    else
        QVERIFY(!help->isVisible());
}

// After the first help window is closed and deleted, About builds a new one, so the caret moved to
// the end does not carry over: it is back at 0 with the program line first.
void tst_Flow::helpClosingMakesFreshWindow()
{
    startProgram();
    doneWithName(u"bob"_qs);
    click(Forms::addnode()->cmdAddit());
    QAction *about = Forms::editor()->findChild<QAction *>(u"aboutit"_qs);
    about->trigger();
    QPointer<frmHelp> first(Forms::help());
    first->txtHelp()->moveCursor(QTextCursor::End);
    first->close();
    QTRY_VERIFY(first.isNull());

    about->trigger();
    frmHelp *second = Forms::help();
    QVERIFY(second->isVisible());
    QCOMPARE(second->txtHelp()->textCursor().position(), 0);
    QCOMPARE(second->txtHelp()->toPlainText().section(u'\n', 0, 0), u"Program: Cindral Speech Generator"_qs);
}

void tst_Flow::helpIgnoresOtherPrograms()
{
    startProgram();
    doneWithName(u"bob"_qs);
    click(Forms::addnode()->cmdAddit());
    Forms::editor()->findChild<QAction *>(u"aboutit"_qs)->trigger();
    frmHelp *help = Forms::help();
    // Another program becoming active leaves no window of ours focused.
    emit qApp->focusWindowChanged(nullptr);
    // A focus change to no window of this program leaves the help window up and the editor hidden,
    // unlike activating one of the program's own windows.
    QVERIFY(help->isVisible());
    QVERIFY(!Forms::editor()->isVisible());
}

void tst_Flow::contactItemsOpenAddresses()
{
    startProgram();
    doneWithName(u"bob"_qs);
    click(Forms::addnode()->cmdAddit());
    frmSelect *editor = Forms::editor();
    editor->findChild<QAction *>(u"visitPage"_qs)->trigger();
    editor->findChild<QAction *>(u"getEmail"_qs)->trigger();
    editor->findChild<QAction *>(u"getEmail"_qs)->trigger();
    // Each trigger opens one address through m_ui, in order: the page, then the mail address
    // twice, so a repeated trigger records the same URL again.
    QCOMPARE(m_ui->urls.size(), 3);
    QCOMPARE(m_ui->urls[0], QUrl(u"https://www.example.org/cindral/"_qs));
    QCOMPARE(m_ui->urls[1], QUrl(u"mailto:author@example.org"_qs));
    QCOMPARE(m_ui->urls[2], m_ui->urls[1]);
    QVERIFY(editor->isVisible());
}

// Each axis is centred in the available area when it fits, otherwise put at the area's left or top
// edge. Fits: (1280 - 515) / 2 = 382.5 gives 382, and (1024 - 580) / 2 = 222. Panel: y = 30 + (500
// - 100) / 2 = 230. Second screen: 700 > 640 puts x at 1280, while y = (480 - 300) / 2 = 90.
void tst_Flow::windowsStayOnTheScreen_data()
{
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("place");

    QTest::newRow("fits: centred") << QSize(515, 580) << QRect(0, 0, 1280, 1024) << QPoint(382, 222);
    QTest::newRow("centred in the area beside a panel")
        << QSize(200, 100) << QRect(0, 30, 1000, 500) << QPoint(400, 230);
    // The editor at scale 2 on a 1280x1024 screen: 640x512 with a panel at the top.
    QTest::newRow("too tall: top edge") << QSize(1030, 1146) << QRect(0, 24, 1280, 1000) << QPoint(125, 24);
    QTest::newRow("too big: top-left") << QSize(1030, 1146) << QRect(0, 12, 640, 500) << QPoint(0, 12);
    QTest::newRow("too wide on a second screen")
        << QSize(700, 300) << QRect(1280, 0, 640, 480) << QPoint(1280, 90);
}

void tst_Flow::windowsStayOnTheScreen()
{
    QFETCH(QSize, outer);
    QFETCH(QRect, available);
    QFETCH(QPoint, place);
    QCOMPARE(Forms::placeOnScreen(outer, available), place);
}

// Creates the application object Qt Test needs and runs the test functions of tst_Flow in
// declaration order.
QTEST_MAIN(tst_Flow)
#include "tst_flow.moc"
