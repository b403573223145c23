/*
 * Checks FormBehaviour, the helper that gives plain Qt widgets the input rules of the program's
 * forms: select-all when a field gains focus, a filter on typed characters, leave guards that
 * refuse a focus move with a message, Ctrl shortcuts of enabled menu actions winning over an
 * editor's own keys, and menu-bar commands that fire when pressed through an open menu. Most tests
 * build a TestForm, show it until active, put focus and text into a field from code, then send
 * real mouse, key or input-method events. A FakeUiServices made first in a test records each
 * message text and parent; realMessageBoxes leaves it out and answers real QMessageBox dialogs
 * instead.
 */
#include "windows/classic/formbehaviour.h"

#include "guitest.h"
#include "windows/services/uiservices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

// A small form with the guarded fields of the character and add-node windows, laid out
// by hand so that every control has a known place.
struct TestForm
{
    // Tab order follows creation order (name, prefix, count, boss, Done), labels taking no focus,
    // so Tab from the name reaches the prefix and Shift+Tab wraps to Done. Name and prefix get all
    // three rules; the count field gets no key filter, so any character may be typed there. &Done
    // gives Alt+D and the &Prefix buddy gives Alt+P.
    TestForm()
    {
        window.resize(320, 240);
        caption = new QLabel(QStringLiteral("Character Name"), &window);
        caption->setGeometry(10, 10, 200, 20);
        name = new QLineEdit(QStringLiteral("Put the name here."), &window);
        name->setObjectName(QStringLiteral("txtName"));
        name->setGeometry(10, 35, 200, 24);
        prefixLabel = new QLabel(QStringLiteral("&Prefix"), &window);
        prefixLabel->setGeometry(10, 65, 60, 24);
        prefix = new QLineEdit(QStringLiteral("A"), &window);
        prefix->setObjectName(QStringLiteral("txtPrefix"));
        prefix->setGeometry(80, 65, 130, 24);
        prefixLabel->setBuddy(prefix);
        count = new QLineEdit(QStringLiteral("1"), &window);
        count->setObjectName(QStringLiteral("txtNumAdd"));
        count->setGeometry(10, 95, 200, 24);
        boss = new QCheckBox(QStringLiteral("Level Boss"), &window);
        boss->setGeometry(10, 125, 100, 24);
        done = new QPushButton(QStringLiteral("&Done"), &window);
        done->setGeometry(10, 160, 100, 30);

        // The behaviour is a child of the window, so it is deleted with the window at the end of
        // each test.
        behaviour = new FormBehaviour(&window);
        behaviour->selectAllOnFocus(name);
        behaviour->filterTypedKeys(name, records::KeyField::Name);
        behaviour->guardLeave(name, records::ValidateName);
        behaviour->selectAllOnFocus(prefix);
        behaviour->filterTypedKeys(prefix, records::KeyField::Prefix);
        behaviour->guardLeave(prefix, records::ValidatePrefix);
        behaviour->selectAllOnFocus(count);
        behaviour->guardLeave(count, records::ValidateCount);
    }

    // Returns whether the window became active, so callers can QVERIFY it before sending input
    // that needs an active window.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }

    // Finds a field by object name (txtName, txtPrefix, txtNumAdd), the form in which the data
    // rows name the fields.
    QLineEdit *field(const QString &objectName) const
    {
        return window.findChild<QLineEdit *>(objectName);
    }

    // Puts the focus into `control` from code (no rule runs) and gives it `text`.
    void focus(QLineEdit *control, const QString &text)
    {
        control->setFocus();
        control->setText(text);
    }

    // Held by value: the controls below are its children and are deleted with TestForm when a test
    // ends.
    QWidget window;
    QLabel *caption;
    QLineEdit *name;
    QLabel *prefixLabel;
    QLineEdit *prefix;
    QLineEdit *count;
    QCheckBox *boss;
    QPushButton *done;
    FormBehaviour *behaviour;
};

} // namespace

using namespace GuiTest;

class tst_FormBehaviour : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void firstShowSelectsTheInitialText();
    void forbiddenTypedCharacterIsRefused_data();
    void forbiddenTypedCharacterIsRefused();
    void acceptedCharactersGoInUnchanged_data();
    void acceptedCharactersGoInUnchanged();
    void pastedTextAndEditingKeysAreNotFiltered();
    void modifiersDoNotBypassTheKeyRule_data();
    void modifiersDoNotBypassTheKeyRule();
    void controlCommandsAreNotTyped();
    void inputMethodTextIsFiltered_data();
    void inputMethodTextIsFiltered();
    void pasteStopsAtTheFirstLineBreak_data();
    void pasteStopsAtTheFirstLineBreak();
    void retryTextKeepsTheNameField();
    void countFieldSelectsAfterEachMessage();
    void vetoedMoveSwallowsTheEvent_data();
    void vetoedMoveSwallowsTheEvent();
    void passingRuleLetsTheMoveThrough_data();
    void passingRuleLetsTheMoveThrough();
    void pressThatMovesNoFocusRunsNoRule_data();
    void pressThatMovesNoFocusRunsNoRule();
    void selectsAllOnGainingFocus_data();
    void selectsAllOnGainingFocus();
    void reactivationDoesNotReselect();
    void clickedListKeepsTheClickedRow();
    void realMessageBoxes();
    void windowShortcutsWin_data();
    void windowShortcutsWin();
    void barCommandFiresWhileAMenuIsOpen();
};

// A leftover window could take focus or events in the next test; the retry loop allows for widgets
// deleted later through the event loop.
void tst_FormBehaviour::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// On the first show the focus lands in the name field with all 18 characters of "Put the name
// here." selected, so one typed letter replaces them.
void tst_FormBehaviour::firstShowSelectsTheInitialText()
{
    FakeUiServices services;
    TestForm form;
    QVERIFY(form.show());

    QCOMPARE(form.window.focusWidget(), form.name);
    QCOMPARE(form.name->selectionStart(), 0);
    QCOMPARE(form.name->selectionLength(), 18);

    // A typed letter replaces the whole prompt.
    type(form.name, QStringLiteral("b"));
    QCOMPARE(form.name->text(), QStringLiteral("b"));
    QVERIFY(services.messages.isEmpty());
}

// Each row pairs a field with one refused character and its exact message; the name and prefix
// fields word their messages differently, and a space is named in words rather than quoted.
void tst_FormBehaviour::forbiddenTypedCharacterIsRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<char>("typed");
    QTest::addColumn<QString>("message");

    QTest::newRow("name space") << "txtName" << ' ' << "No spaces allowed in the Name box.";
    QTest::newRow("name hyphen") << "txtName" << '-' << "No '-' allowed in the Name box.";
    QTest::newRow("name apostrophe") << "txtName" << '\'' << "No ' allowed in the Name box.";
    QTest::newRow("name grave") << "txtName" << '`' << "No '`' allowed in the Name box.";
    QTest::newRow("name backslash") << "txtName" << '\\' << "No '\\' allowed in the Name box.";
    QTest::newRow("prefix equals") << "txtPrefix" << '=' << "No '=' allowed as Prefix.";
    QTest::newRow("prefix full stop") << "txtPrefix" << '.' << "No '.' allowed as Prefix.";
    QTest::newRow("prefix space") << "txtPrefix" << ' ' << "No spaces allowed as Prefix.";
    QTest::newRow("prefix bracket") << "txtPrefix" << ']' << "No ']' allowed as Prefix.";
}

void tst_FormBehaviour::forbiddenTypedCharacterIsRefused()
{
    QFETCH(QString, field);
    QFETCH(char, typed);
    QFETCH(QString, message);

    FakeUiServices services;
    TestForm form;
    QVERIFY(form.show());
    QLineEdit *edit = form.field(field);
    form.focus(edit, QStringLiteral("Bob"));

    // The key goes to the window, as a real key press would, so the filter meets it on its way to
    // the focused field.
    QTest::keyClick(windowOf(edit), typed);

    QCOMPARE(services.messages, QStringList{message});
    QCOMPARE(services.messageParents, QList<QWidget *>{&form.window});
    // After the message the field holds the retry text "Try Again" with all 9 characters selected,
    // and the focus stays in it.
    QCOMPARE(edit->text(), QStringLiteral("Try Again"));
    QCOMPARE(edit->selectionStart(), 0);
    QCOMPARE(edit->selectionLength(), 9);
    QCOMPARE(form.window.focusWidget(), edit);

    // The next typed character replaces the retry text.
    type(edit, QStringLiteral("Q"));
    QCOMPARE(edit->text(), QStringLiteral("Q"));
}

// The count field has no key filter, so even blanks, minus signs and full stops go in there.
void tst_FormBehaviour::acceptedCharactersGoInUnchanged_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");

    QTest::newRow("name, mixed case") << "txtName" << "bOb";
    QTest::newRow("name, others") << "txtName" << "R_!?+\"9";
    QTest::newRow("prefix") << "txtPrefix" << "a1_Z";
    QTest::newRow("count takes all") << "txtNumAdd" << " -.2";
}

void tst_FormBehaviour::acceptedCharactersGoInUnchanged()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);

    FakeUiServices services;
    TestForm form;
    QVERIFY(form.show());
    QLineEdit *edit = form.field(field);
    form.focus(edit, QString());

    type(edit, typed);

    QCOMPARE(edit->text(), typed);
    QVERIFY(services.messages.isEmpty());
}

void tst_FormBehaviour::pastedTextAndEditingKeysAreNotFiltered()
{
    FakeUiServices services;
    TestForm form;
    QVERIFY(form.show());
    form.focus(form.name, QString());

    // Ctrl+V pastes a space, a hyphen and a full stop into the name field with no message: the
    // filter looks at typed characters only.
    QApplication::clipboard()->setText(QStringLiteral("Red Joe-1."));
    key(form.name, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.name->text(), QStringLiteral("Red Joe-1."));

    // Text inserted from code is not filtered either.
    form.name->insert(QStringLiteral(";="));
    QCOMPARE(form.name->text(), QStringLiteral("Red Joe-1.;="));

    // Backspace drops the trailing =, then Home and Delete drop the leading R, giving "ed
    // Joe-1.;".
    key(form.name, Qt::Key_Backspace);
    key(form.name, Qt::Key_Home);
    key(form.name, Qt::Key_Delete);
    QCOMPARE(form.name->text(), QStringLiteral("ed Joe-1.;"));

    // Ctrl+A keeps the field's own select-all, since no window shortcut claims it here.
    key(form.name, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(form.name->selectedText(), form.name->text());
    QVERIFY(services.messages.isEmpty());
}

// The character decides, not the key that made it: keypad keys, Alt and AltGr
// type the character into the field, so the rule sees it.
void tst_FormBehaviour::modifiersDoNotBypassTheKeyRule_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("message");

    // Ctrl with a keypad key types its character, unlike Ctrl with a main-keyboard key, so the
    // rule has to refuse it.
    const int ctrlKeypad = int(Qt::ControlModifier | Qt::KeypadModifier);
    QTest::newRow("Ctrl+keypad -") << "txtName" << int(Qt::Key_Minus) << "-" << ctrlKeypad
                                   << "No '-' allowed in the Name box.";
    QTest::newRow("Ctrl+keypad .") << "txtName" << int(Qt::Key_Period) << "." << ctrlKeypad
                                   << "No '.' allowed in the Name box.";
    QTest::newRow("Ctrl+keypad /") << "txtPrefix" << int(Qt::Key_Slash) << "/" << ctrlKeypad
                                   << "No '/' allowed as Prefix.";
    QTest::newRow("Ctrl+Shift+keypad -")
        << "txtPrefix" << int(Qt::Key_Minus) << "-"
        << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier) << "No '-' allowed as Prefix.";
    QTest::newRow("keypad .") << "txtName" << int(Qt::Key_Period) << "." << int(Qt::KeypadModifier)
                              << "No '.' allowed in the Name box.";
    QTest::newRow("Alt+-") << "txtName" << int(Qt::Key_Minus) << "-" << int(Qt::AltModifier)
                           << "No '-' allowed in the Name box.";
    QTest::newRow("AltGr as Ctrl+Alt, backslash")
        << "txtPrefix" << int(Qt::Key_Backslash) << "\\" << int(Qt::ControlModifier | Qt::AltModifier)
        << "No '\\' allowed as Prefix.";
    QTest::newRow("Meta+=") << "txtName" << int(Qt::Key_Equal) << "=" << int(Qt::MetaModifier)
                            << "No '=' allowed in the Name box.";
    // A key of unknown code carrying "a-" is judged on its whole text: the a would pass, but the
    // hyphen is refused.
    QTest::newRow("two characters in one key") << "txtName" << int(Qt::Key_unknown) << "a-"
                                               << int(Qt::NoModifier) << "No '-' allowed in the Name box.";
}

void tst_FormBehaviour::modifiersDoNotBypassTheKeyRule()
{
    QFETCH(QString, field);
    QFETCH(int, keyCode);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(QString, message);

    FakeUiServices services;
    TestForm form;
    QVERIFY(form.show());
    QLineEdit *edit = form.field(field);
    form.focus(edit, QStringLiteral("Bob"));

    // sendKeyEvent lets each row give the key code, the produced text and the modifiers apart from
    // one another.
    QTest::sendKeyEvent(QTest::Click, windowOf(edit), Qt::Key(keyCode), text,
                        Qt::KeyboardModifiers(modifiers));

    QCOMPARE(services.messages, QStringList{message});
    QCOMPARE(edit->text(), QStringLiteral("Try Again"));
    QCOMPARE(edit->selectedText(), QStringLiteral("Try Again"));
}

// Ctrl with a main-keyboard key is a command: the field takes no text, and the
// rule shows nothing.
void tst_FormBehaviour::controlCommandsAreNotTyped()
{
    FakeUiServices services;
    TestForm form;
    QVERIFY(form.show());
    form.focus(form.name, QStringLiteral("Bob"));
    QTest::sendKeyEvent(QTest::Click, windowOf(form.name), Qt::Key_Minus, QStringLiteral("-"),
                        Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, windowOf(form.name), Qt::Key_Period, QStringLiteral("."),
                        Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form.name->text(), QStringLiteral("Bob"));
    QVERIFY(services.messages.isEmpty());
}

// An empty message means the text is taken; text is the expected field content, the commit
// appended after "Bob" or replaced by the retry text.
void tst_FormBehaviour::inputMethodTextIsFiltered_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("message"); // empty: taken
    QTest::addColumn<QString>("text");

    QTest::newRow("accepted word") << "txtName" << u"J\u00f6rg"_qs << QString() << u"BobJ\u00f6rg"_qs;
    QTest::newRow("hyphen in a word") << "txtName" << "a-b" << "No '-' allowed in the Name box."
                                      << "Try Again";
    QTest::newRow("full stop") << "txtPrefix" << "." << "No '.' allowed as Prefix." << "Try Again";
    QTest::newRow("count takes all") << "txtNumAdd" << " -." << QString() << "Bob -.";
}

// An input method delivers composed text to the focus object, past any key press.
void tst_FormBehaviour::inputMethodTextIsFiltered()
{
    QFETCH(QString, field);
    QFETCH(QString, committed);
    QFETCH(QString, message);
    QFETCH(QString, text);

    FakeUiServices services;
    TestForm form;
    QVERIFY(form.show());
    QLineEdit *edit = form.field(field);
    form.focus(edit, QStringLiteral("Bob"));
    QCOMPARE(QGuiApplication::focusObject(), edit);

    // A commit-only input-method event, sent straight to the focus object with no key event before
    // it.
    QInputMethodEvent event;
    event.setCommitString(committed);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);

    QCOMPARE(services.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(edit->text(), text);
}

// Each row pastes into "abcd" with the caret after ab; only the part before the first CR or LF
// goes in, so a leading line break inserts nothing and "abcd" stays.
void tst_FormBehaviour::pasteStopsAtTheFirstLineBreak_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");

    QTest::newRow("LF") << "x\ny" << "abxcd";
    QTest::newRow("CR LF, more lines") << "x\r\ny\r\nz" << "abxcd";
    QTest::newRow("CR") << "x\ry" << "abxcd";
    QTest::newRow("line break first") << "\nxy" << "abcd";
    QTest::newRow("no line break") << "x y" << "abx ycd";
}

// A single-line text box takes a pasted text up to its first line break, as on
// Windows; what the field held around the cursor stays.
void tst_FormBehaviour::pasteStopsAtTheFirstLineBreak()
{
    QFETCH(QString, pasted);
    QFETCH(QString, text);

    FakeUiServices services;
    TestForm form;
    // keepSingleLine is set up before the window shows; it covers pasting and setText alike, as
    // the end of the test checks.
    keepSingleLine(form.name);
    QVERIFY(form.show());
    form.focus(form.name, QStringLiteral("abcd"));
    form.name->setCursorPosition(2);

    QApplication::clipboard()->setText(pasted);
    key(form.name, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.name->text(), text);
    // The caret ends right after the pasted part, before cd: for "abxcd" that is 5 - 2 = 3.
    QCOMPARE(form.name->cursorPosition(), int(text.size()) - 2);

    form.name->setText(QStringLiteral("one\ntwo"));
    QCOMPARE(form.name->text(), QStringLiteral("one"));
    QVERIFY(services.messages.isEmpty());
}

// The retry text counts as an unfilled name: after the refused hyphen both Tab and a click on Done
// give "You gotta fill in the name.", the focus stays and Done is not clicked.
void tst_FormBehaviour::retryTextKeepsTheNameField()
{
    FakeUiServices services;
    TestForm form;
    QVERIFY(form.show());
    QSignalSpy clicked(form.done, &QPushButton::clicked);
    form.focus(form.name, QStringLiteral("Bob"));

    type(form.name, QStringLiteral("-"));
    QCOMPARE(form.name->text(), QStringLiteral("Try Again"));

    key(form.name, Qt::Key_Tab);
    click(form.done);
    const QStringList expected{QStringLiteral("No '-' allowed in the Name box."),
                               QStringLiteral("You gotta fill in the name."),
                               QStringLiteral("You gotta fill in the name.")};
    QCOMPARE(services.messages, expected);
    QCOMPARE(form.window.focusWidget(), form.name);
    QCOMPARE(clicked.count(), 0);

    // A name typed over the retry text lets the focus go.
    type(form.name, QStringLiteral("Jo"));
    QCOMPARE(form.name->text(), QStringLiteral("Jo"));
    key(form.name, Qt::Key_Tab);
    QCOMPARE(form.window.focusWidget(), form.prefix);
    // The move out of the field raised no further message; the count is still the three from
    // before.
    QCOMPARE(services.messages.size(), 3);
}

// Three blanks in the count field fail two checks in turn on Tab: first not numeric, then blank.
void tst_FormBehaviour::countFieldSelectsAfterEachMessage()
{
    FakeUiServices services;
    TestForm form;
    QVERIFY(form.show());
    form.focus(form.count, QStringLiteral("   "));

    // What is selected while each box is up; the caret is then moved, as a user might.
    QStringList selectedDuringBox;
    // Runs while each message is up, records the selection and moves the caret, which clears it.
    services.onMessage = [&](const QString &) {
        selectedDuringBox << form.count->selectedText();
        form.count->setCursorPosition(1);
    };

    key(form.count, Qt::Key_Tab);

    const QStringList expected{QStringLiteral("Number of Records must be Numeric!"),
                               QStringLiteral("Number of Records may not be blank!")};
    QCOMPARE(services.messages, expected);
    // Nothing is selected during the first box, yet all three blanks are during the second
    // although the handler moved the caret: the guard selects the field again after each message,
    // and once more after the last.
    QCOMPARE(selectedDuringBox, (QStringList{QString(), QStringLiteral("   ")}));
    QCOMPARE(form.count->selectionStart(), 0);
    QCOMPARE(form.count->selectionLength(), 3);
    QCOMPARE(form.count->text(), QStringLiteral("   "));
    QCOMPARE(form.window.focusWidget(), form.count);
}

// Rows differ in the text left in the field and the move tried; a double click gives the name
// message twice, an empty name has its own blank message, and a count of 0 its own zero message.
void tst_FormBehaviour::vetoedMoveSwallowsTheEvent_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("move");
    QTest::addColumn<QStringList>("messages");

    const QStringList fill{QStringLiteral("You gotta fill in the name.")};
    QTest::newRow("button click") << "txtName" << "Try Again" << "click button" << fill;
    QTest::newRow("button double click") << "txtName" << "Try Again" << "double click button"
                                         << fill + fill;
    QTest::newRow("check box click") << "txtName" << "Put the name here." << "click check box"
                                     << fill;
    QTest::newRow("field click") << "txtName" << "" << "click prefix"
                                 << QStringList{"Name may not be blank!"};
    QTest::newRow("tab") << "txtPrefix" << "12" << "tab"
                         << QStringList{"Don't put numbers as a Prefix."};
    QTest::newRow("shift tab") << "txtName" << "Try Again" << "shift tab" << fill;
    QTest::newRow("button mnemonic") << "txtName" << "Try Again" << "alt d" << fill;
    QTest::newRow("label buddy mnemonic")
        << "txtNumAdd" << "0" << "alt p"
        << QStringList{"Number of Records to Add can't be less than or equal to zero."};
}

// Turns a move name into real input on the form's window; the double-click point uses done's
// geometry directly, which is in window coordinates because the window is done's parent.
static void makeMove(TestForm &form, const QString &move)
{
    QWindow *window = form.window.windowHandle();
    if (move == QLatin1String("click button"))
        click(form.done);
    else if (move == QLatin1String("double click button"))
        QTest::mouseDClick(window, Qt::LeftButton, {}, form.done->geometry().center());
    else if (move == QLatin1String("click check box"))
        click(form.boss);
    else if (move == QLatin1String("click prefix"))
        click(form.prefix);
    else if (move == QLatin1String("tab"))
        QTest::keyClick(window, Qt::Key_Tab);
    else if (move == QLatin1String("shift tab"))
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    else if (move == QLatin1String("alt d"))
        QTest::keyClick(window, Qt::Key_D, Qt::AltModifier);
    else if (move == QLatin1String("alt p"))
        QTest::keyClick(window, Qt::Key_P, Qt::AltModifier);
    else
        QFAIL("unknown move");
}

void tst_FormBehaviour::vetoedMoveSwallowsTheEvent()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, move);
    QFETCH(QStringList, messages);

    FakeUiServices services;
    TestForm form;
    QVERIFY(form.show());
    QSignalSpy pressed(form.done, &QPushButton::pressed);
    QSignalSpy clicked(form.done, &QPushButton::clicked);
    QLineEdit *edit = form.field(field);
    form.focus(edit, text);

    makeMove(form, move);

    // Swallowed means the focus, the active window and the text are unchanged, Done is neither
    // pressed nor clicked, and the check box stays unchecked.
    QCOMPARE(services.messages, messages);
    QCOMPARE(form.window.focusWidget(), edit);
    QVERIFY(edit->hasFocus());
    QCOMPARE(QApplication::activeWindow(), &form.window);
    QCOMPARE(edit->text(), text);
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!form.boss->isChecked());
    // Nothing of the swallowed click or shortcut arrives later.
    QCoreApplication::processEvents();
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!form.boss->isChecked());
}

// With the valid name Bob each move lands where it would without a rule; only the click and the
// Alt+D mnemonic click Done.
void tst_FormBehaviour::passingRuleLetsTheMoveThrough_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("focusTo");
    QTest::addColumn<int>("clicks");

    QTest::newRow("button click") << "click button" << "done" << 1;
    QTest::newRow("check box click") << "click check box" << "boss" << 0;
    QTest::newRow("tab") << "tab" << "prefix" << 0;
    QTest::newRow("shift tab") << "shift tab" << "done" << 0;
    QTest::newRow("button mnemonic") << "alt d" << "done" << 1;
    QTest::newRow("label buddy mnemonic") << "alt p" << "prefix" << 0;
}

void tst_FormBehaviour::passingRuleLetsTheMoveThrough()
{
    QFETCH(QString, move);
    QFETCH(QString, focusTo);
    QFETCH(int, clicks);

    FakeUiServices services;
    TestForm form;
    QVERIFY(form.show());
    QSignalSpy clicked(form.done, &QPushButton::clicked);
    form.focus(form.name, QStringLiteral("Bob"));

    makeMove(form, move);

    const QHash<QString, QWidget *> controls{
        {QStringLiteral("done"), form.done},
        {QStringLiteral("boss"), form.boss},
        {QStringLiteral("prefix"), form.prefix}};
    QCOMPARE(form.window.focusWidget(), controls.value(focusTo));
    // Waited for, since a button mnemonic in Qt clicks after a short animation rather than at
    // once.
    QTRY_COMPARE(clicked.count(), clicks);
    // The check box ends checked only in the row that clicked it.
    QCOMPARE(form.boss->isChecked(), focusTo == QLatin1String("boss"));
    QVERIFY(services.messages.isEmpty());
}

void tst_FormBehaviour::pressThatMovesNoFocusRunsNoRule_data()
{
    QTest::addColumn<QString>("target");

    QTest::newRow("label") << "label";
    QTest::newRow("form background") << "background";
    QTest::newRow("the field itself") << "field";
    QTest::newRow("another window") << "other window";
}

// The name holds the retry text, which the rule refuses, yet presses on the caption, the empty
// background at (300, 220), the field itself or a button of another window take no focus out of
// the field, so no message shows and the form keeps the name as its focus widget.
void tst_FormBehaviour::pressThatMovesNoFocusRunsNoRule()
{
    QFETCH(QString, target);

    FakeUiServices services;
    TestForm form;
    QVERIFY(form.show());
    form.focus(form.name, QStringLiteral("Try Again"));
    QWidget other;
    other.setGeometry(400, 10, 100, 100);
    auto *otherButton = new QPushButton(QStringLiteral("Other"), &other);
    otherButton->setGeometry(10, 10, 80, 30);

    if (target == QLatin1String("label")) {
        click(form.caption);
    } else if (target == QLatin1String("background")) {
        QTest::mouseClick(windowOf(form.name), Qt::LeftButton, {}, QPoint(300, 220));
    } else if (target == QLatin1String("field")) {
        click(form.name);
    } else {
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        click(otherButton);
    }

    QVERIFY(services.messages.isEmpty());
    QCOMPARE(form.window.focusWidget(), form.name);
}

void tst_FormBehaviour::selectsAllOnGainingFocus_data()
{
    QTest::addColumn<QString>("move");

    QTest::newRow("tab") << "tab";
    QTest::newRow("label buddy mnemonic") << "alt p";
    QTest::newRow("click") << "click prefix";
}

// The prefix text keeps its blanks and digits; each way into the field selects all five characters
// from position 0.
void tst_FormBehaviour::selectsAllOnGainingFocus()
{
    QFETCH(QString, move);

    FakeUiServices services;
    TestForm form;
    QVERIFY(form.show());
    form.prefix->setText(QStringLiteral(" A12 "));
    form.focus(form.name, QStringLiteral("Bob"));

    makeMove(form, move);

    QCOMPARE(form.window.focusWidget(), form.prefix);
    // Compared in a retry loop, giving the selection time to appear after the move is handled.
    QTRY_COMPARE(form.prefix->selectedText(), QStringLiteral(" A12 "));
    QCOMPARE(form.prefix->selectionStart(), 0);
    QVERIFY(services.messages.isEmpty());
}

// Counts focus gains of the check box. Tab twice from the prefix passes the count and reaches the
// check box, one gain; Shift+Tab twice returns to the prefix, and the caret at 1 clears its
// selection.
void tst_FormBehaviour::reactivationDoesNotReselect()
{
    FakeUiServices services;
    TestForm form;
    int gains = 0;
    form.behaviour->onFocusGained(form.boss, [&gains] { ++gains; });
    QVERIFY(form.show());
    form.focus(form.prefix, QStringLiteral("AB"));
    key(form.prefix, Qt::Key_Tab);
    key(form.prefix, Qt::Key_Tab);
    QCOMPARE(form.window.focusWidget(), form.boss);
    QCOMPARE(gains, 1);
    key(form.prefix, Qt::Key_Backtab, Qt::ShiftModifier);
    key(form.prefix, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(form.window.focusWidget(), form.prefix);
    form.prefix->setCursorPosition(1);

    // Switching to another window and back returns the focus to the prefix without selecting all
    // again: the caret stays at 1.
    QWidget other;
    other.setGeometry(400, 10, 100, 100);
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    form.window.activateWindow();
    QTRY_VERIFY(form.window.isActiveWindow());

    QVERIFY(form.prefix->hasFocus());
    QVERIFY(!form.prefix->hasSelectedText());
    QCOMPARE(form.prefix->cursorPosition(), 1);

    // Switching away and back with the focus in the check box counts no new gain.
    form.boss->setFocus(Qt::TabFocusReason);
    QCOMPARE(gains, 2);
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    form.window.activateWindow();
    QTRY_VERIFY(form.window.isActiveWindow());
    QVERIFY(form.boss->hasFocus());
    QCOMPARE(gains, 2);
    QVERIFY(services.messages.isEmpty());
}

// No leave rules here: the list's gain handler resets the row to 0, yet the click that gives the
// list the focus still ends on row 2, and the handler runs once.
void tst_FormBehaviour::clickedListKeepsTheClickedRow()
{
    QWidget form;
    form.resize(200, 200);
    auto *field = new QLineEdit(&form);
    field->setGeometry(10, 10, 180, 24);
    auto *list = new QListWidget(&form);
    list->setGeometry(10, 40, 180, 150);
    list->addItems({QStringLiteral("A0"), QStringLiteral("A1"), QStringLiteral("A2")});
    auto *behaviour = new FormBehaviour(&form);
    int gains = 0;
    behaviour->onFocusGained(list, [&] {
        ++gains;
        list->setCurrentRow(0);
    });
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.focusWidget(), field);

    clickRow(list, 2);
    // Lets queued events finish before the focus and row are read.
    QCoreApplication::processEvents();

    QCOMPARE(form.focusWidget(), list);
    QCOMPARE(gains, 1);
    QCOMPARE(list->currentRow(), 2);
}

void tst_FormBehaviour::realMessageBoxes()
{
    // Every real message box is noted and answered with OK.
    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QList<QMessageBox::StandardButton> buttons;
        QWidget *parent;
    };
    QList<Seen> seen;
    ModalAnswerer<QMessageBox> answerer(
            [&](QMessageBox *box) {
                QList<QMessageBox::StandardButton> buttons;
                for (QAbstractButton *button : box->buttons())
                    buttons << box->standardButton(button);
                seen << Seen{box->windowTitle(), box->text(), box->icon(), buttons, box->parentWidget()};
                box->button(QMessageBox::Ok)->click();
            },
            ModalAnswerer<QMessageBox>::Times::Every);
    // No FakeUiServices here, so the refusals show real message boxes for the answerer.
    TestForm form;
    QVERIFY(form.show());
    QSignalSpy clicked(form.done, &QPushButton::clicked);
    form.focus(form.name, QStringLiteral("Bob"));

    type(form.name, QStringLiteral(";"));
    QCOMPARE(form.name->text(), QStringLiteral("Try Again"));
    QCOMPARE(form.name->selectedText(), QStringLiteral("Try Again"));

    click(form.done);

    // Two boxes: the refused semicolon, then the retry text refused on Done; each has the same
    // title, no icon, only an OK button and the form window as parent.
    QCOMPARE(seen.size(), 2);
    const QStringList expected{QStringLiteral("No ';' allowed in the Name box."),
                               QStringLiteral("You gotta fill in the name.")};
    for (int i = 0; i < 2; ++i) {
        const Seen &box = seen.at(i);
        QCOMPARE(box.title, QStringLiteral("CindralSpeechEditor"));
        QCOMPARE(box.text, expected.at(i));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(box.parent, &form.window);
    }
    QCOMPARE(clicked.count(), 0);
    // Activation returns to the form after the modal box closes, so it is waited for.
    QTRY_COMPARE(QApplication::activeWindow(), &form.window);
    QCOMPARE(form.window.focusWidget(), form.name);
    QTRY_VERIFY(form.name->hasFocus());
    QCOMPARE(form.name->selectedText(), QStringLiteral("Try Again"));

    // The field is usable again at once.
    type(form.name, QStringLiteral("Al"));
    QCOMPARE(form.name->text(), QStringLiteral("Al"));
    // With a valid name Done clicks once and no third box appears.
    click(form.done);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(seen.size(), 2);
}

// Three rows only: the line edit is tried with an enabled action alone.
void tst_FormBehaviour::windowShortcutsWin_data()
{
    QTest::addColumn<bool>("plainTextEdit");
    QTest::addColumn<bool>("actionEnabled");

    QTest::newRow("text box, enabled action") << true << true;
    QTest::newRow("line edit, enabled action") << false << true;
    QTest::newRow("text box, disabled action") << true << false;
}

// With the action enabled Ctrl+A runs it and the editor does not select all, so c is appended to
// ab. With it disabled Ctrl+A falls back to the editor's select-all and c replaces ab. In both
// cases nothing ends selected.
void tst_FormBehaviour::windowShortcutsWin()
{
    QFETCH(bool, plainTextEdit);
    QFETCH(bool, actionEnabled);

    QWidget form;
    form.resize(300, 200);
    auto *bar = new QMenuBar(&form);
    bar->setGeometry(0, 0, 300, 24);
    QMenu *edit = bar->addMenu(QStringLiteral("Edit"));
    QAction *addText = edit->addAction(QStringLiteral("Add Text to Selected"));
    addText->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    addText->setEnabled(actionEnabled);
    QWidget *editor = plainTextEdit ? static_cast<QWidget *>(new QPlainTextEdit(&form))
                                    : static_cast<QWidget *>(new QLineEdit(&form));
    editor->setGeometry(10, 40, 280, 100);
    const auto text = [&] {
        auto *plain = qobject_cast<QPlainTextEdit *>(editor);
        return plain ? plain->toPlainText() : static_cast<QLineEdit *>(editor)->text();
    };
    const auto hasSelection = [&] {
        auto *plain = qobject_cast<QPlainTextEdit *>(editor);
        return plain ? plain->textCursor().hasSelection()
                     : static_cast<QLineEdit *>(editor)->hasSelectedText();
    };
    auto *behaviour = new FormBehaviour(&form);
    behaviour->letWindowShortcutsWin();
    QSignalSpy triggered(addText, &QAction::triggered);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    editor->setFocus();

    type(editor, QStringLiteral("ab"));
    QTest::keyClick(form.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    type(editor, QStringLiteral("c"));

    if (actionEnabled) {
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(text(), QStringLiteral("abc"));
    } else {
        QCOMPARE(triggered.count(), 0);
        QCOMPARE(text(), QStringLiteral("c"));
    }
    QVERIFY(!hasSelection());
}

// About sits on the bar itself with no menu, while File and Contact are menus; the bar's commands
// are set up before the window shows.
void tst_FormBehaviour::barCommandFiresWhileAMenuIsOpen()
{
    QWidget form;
    form.resize(300, 200);
    auto *bar = new QMenuBar(&form);
    bar->setGeometry(0, 0, 300, 24);
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    QAction *newNodes = file->addAction(QStringLiteral("New"));
    QMenu *contact = bar->addMenu(QStringLiteral("Contact"));
    contact->addAction(QStringLiteral("Email Author"));
    QAction *about = bar->addAction(QStringLiteral("About"));
    auto *behaviour = new FormBehaviour(&form);
    behaviour->fixBarCommands(bar);
    QSignalSpy aboutTriggered(about, &QAction::triggered);
    QSignalSpy newTriggered(newNodes, &QAction::triggered);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The centre of an action on the bar, in window coordinates, for mouse events sent to the
    // form's window.
    const auto onBar = [bar](QAction *action) {
        return bar->mapTo(bar->window(), bar->actionGeometry(action).center());
    };

    // Closed menus: a plain click on the command.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, onBar(about));
    QTRY_COMPARE(aboutTriggered.count(), 1);

    // Under X11 the open menu grabs the mouse: a press over the bar reaches the menu's
    // window, and the menu may keep the release that the bar waits for. Here the pointer
    // already rests over the command when File opens from the keyboard, so the press
    // arrives without a hover first; the press alone must run the command, once.
    const auto pressThroughOpenMenu = [&](QAction *onBarAction) {
        QTest::mouseMove(form.windowHandle(), onBar(onBarAction));
        QTest::keyClick(form.windowHandle(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(file->isVisible());
        const QPoint global = bar->mapToGlobal(bar->actionGeometry(onBarAction).center());
        // The press goes to the open File menu's window, at the menu-local point that lies over
        // the bar target, as a grabbing menu would receive it.
        QTest::mousePress(file->windowHandle(), Qt::LeftButton, {}, file->mapFromGlobal(global));
    };
    pressThroughOpenMenu(about);
    QTRY_COMPARE(aboutTriggered.count(), 2);
    // The press alone ran About and closed File; the later release over About on the bar does not
    // run it a second time.
    QVERIFY(!file->isVisible());
    QVERIFY(!QApplication::activePopupWidget());
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, onBar(about));
    QCoreApplication::processEvents();
    QCOMPARE(aboutTriggered.count(), 2);

    // A press on another menu's title is left to the bar, which opens that menu.
    pressThroughOpenMenu(contact->menuAction());
    QTRY_VERIFY(contact->isVisible());
    QVERIFY(!file->isVisible());
    contact->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(aboutTriggered.count(), 2);
    // Neither press ran New from the File menu that was open.
    QCOMPARE(newTriggered.count(), 0);
}

// Runs the test functions of tst_FormBehaviour under a Qt application object.
QTEST_MAIN(tst_FormBehaviour)
#include "tst_formbehaviour.moc"
