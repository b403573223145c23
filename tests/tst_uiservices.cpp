/*
 * Checks that the program's dialog services show Qt boxes and dialogs the way the editor expects,
 * and turn the user's key, click or close into the answer they return. Each test shows an owner
 * window and lets a ModalAnswerer hand the modal to a lambda, which records what the box shows and
 * answers it; the test then compares those records and the call's result. The services are reached
 * through uiServices(), which gives Qt's own implementation until setUiServices installs another,
 * and cleanup puts Qt's back after every test.
 */
#include "windows/services/uiservices.h"

#include "guitest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>

using GuiTest::ModalAnswerer;

// Receives the addresses that the desktop would open.
class UrlCatcher final : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this slot, by the name given to setUrlHandler, with the address it
    // was asked to open.
    void open(const QUrl &url) { urls << url; }

public:
    QList<QUrl> urls;
};

class tst_UiServices : public QObject
{
    Q_OBJECT

private slots:
    // Qt's file dialog keeps its history in the user's settings: a private folder takes it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Puts Qt's services back and waits, retrying, until every top-level widget is gone, so no box
    // or window carries over into the next test.
    void cleanup();

    void userMessageIsAPlainModalBox();
    void askYesNoCancel_data();
    void askYesNoCancel();
    void askChoice_data();
    void askChoice();
    void askGoOnOrStay_data();
    void askGoOnOrStay();
    void saveFileName_data();
    void saveFileName();
    void nativeFileDialogs_data();
    void nativeFileDialogs();
    void askTextReturnsTheTypedLine_data();
    void askTextReturnsTheTypedLine();
    void closedBoxGivesTheKeyboardBack_data();
    void closedBoxGivesTheKeyboardBack();
    void openUrlHandsTheAddressOver();
    void installedServiceReplacesQtsUntilReset();
};

void tst_UiServices::cleanup()
{
    setUiServices(nullptr);
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// UserMessage gets no owner, yet the box must take the active window as its parent, carry the
// program's title, have no icon and offer only OK.
void tst_UiServices::userMessageIsAPlainModalBox()
{
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowActive(&owner));

    QString title, text;
    QWidget *parent = nullptr;
    // Starts at Critical so a box that never reached the lambda can't pass the NoIcon check.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QList<QMessageBox::StandardButton> buttons;
    ModalAnswerer<QMessageBox> answerer([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        parent = box->parentWidget();
        icon = box->icon();
        for (QAbstractButton *button : box->buttons())
            buttons << box->standardButton(button);
        // Return presses the box's only button and closes it, which lets UserMessage return.
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });

    UserMessage(QStringLiteral("Name may not be blank!"));

    // answered shows the lambda ran; without it the comparisons below would only test the initial
    // values.
    QVERIFY(answerer.answered);
    QCOMPARE(title, QStringLiteral("CindralSpeechEditor"));
    QCOMPARE(text, QStringLiteral("Name may not be blank!"));
    QCOMPARE(parent, &owner);
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
}

void tst_UiServices::askYesNoCancel_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<UiServices::Answer>("expected");

    // Y and N reach the Yes and No buttons by key; Escape answers Cancel.
    QTest::newRow("Y") << int(Qt::Key_Y) << UiServices::Answer::Yes;
    QTest::newRow("N") << int(Qt::Key_N) << UiServices::Answer::No;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << UiServices::Answer::Cancel;
}

void tst_UiServices::askYesNoCancel()
{
    QFETCH(int, key);
    QFETCH(UiServices::Answer, expected);

    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowActive(&owner));

    QString title;
    QMessageBox::Icon icon = QMessageBox::Critical;
    QList<QMessageBox::StandardButton> buttons;
    ModalAnswerer<QMessageBox> answerer([&](QMessageBox *box) {
        title = box->windowTitle();
        icon = box->icon();
        for (QAbstractButton *button : box->buttons())
            buttons << box->standardButton(button);
        QTest::keyClick(box->windowHandle(), Qt::Key(key));
    });

    // The call blocks while the box is modal, so the values the lambda captures are filled in by
    // the time it returns.
    const UiServices::Answer answer =
        uiServices().askYesNoCancel(&owner, QStringLiteral("Save the speech records?"));

    QVERIFY(answerer.answered);
    QCOMPARE(answer, expected);
    QCOMPARE(title, QStringLiteral("CindralSpeechEditor"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    // Button order in a box depends on the platform, so the list is sorted by enum value: Yes
    // (0x4000), No (0x10000) and Cancel (0x400000) then stand in that order.
    std::sort(buttons.begin(), buttons.end());
    QCOMPARE(buttons, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No,
                                                          QMessageBox::Cancel}));
}

void tst_UiServices::askChoice_data()
{
    QTest::addColumn<QString>("press"); // a caption to click, or empty for a key
    QTest::addColumn<int>("key");
    QTest::addColumn<UiServices::Answer>("expected");

    // The three captions map in order onto Yes, No and Cancel; Return takes the first as the
    // default, and closing the box counts as Cancel.
    QTest::newRow("Recover") << u"Recover"_qs << 0 << UiServices::Answer::Yes;
    QTest::newRow("Discard") << u"Discard"_qs << 0 << UiServices::Answer::No;
    QTest::newRow("Later") << u"Later"_qs << 0 << UiServices::Answer::Cancel;
    QTest::newRow("Escape") << QString() << int(Qt::Key_Escape) << UiServices::Answer::Cancel;
    QTest::newRow("Enter takes the first") << QString() << int(Qt::Key_Return) << UiServices::Answer::Yes;
    QTest::newRow("close button") << QString() << 0 << UiServices::Answer::Cancel;
}

void tst_UiServices::askChoice()
{
    QFETCH(QString, press);
    QFETCH(int, key);
    QFETCH(UiServices::Answer, expected);

    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowActive(&owner));

    QString title;
    QStringList captions;
    ModalAnswerer<QMessageBox> answerer([&](QMessageBox *box) {
        title = box->windowTitle();
        for (QAbstractButton *button : box->buttons())
            captions << button->text();
        if (!press.isEmpty()) {
            for (QAbstractButton *button : box->buttons()) {
                // mouseClick works in the box window's coordinates, so the button's centre is
                // mapped from the button into the box.
                if (button->text() == press)
                    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                                      button->mapTo(box, button->rect().center()));
            }
        } else if (key) {
            QTest::keyClick(box->windowHandle(), Qt::Key(key));
        } else {
            // Closing the box, as its title-bar button does, must give Cancel.
            box->close();
        }
    });

    const UiServices::Answer answer = uiServices().askChoice(
        &owner, u"Recover 1 speech record?"_qs, u"Recover"_qs, u"Discard"_qs, u"Later"_qs);

    QVERIFY(answerer.answered);
    QCOMPARE(answer, expected);
    QCOMPARE(title, u"CindralSpeechEditor"_qs);
    // Sorted for the same platform-dependent order as the buttons above.
    captions.sort();
    QCOMPARE(captions, (QStringList{u"Discard"_qs, u"Later"_qs, u"Recover"_qs}));
}

void tst_UiServices::askGoOnOrStay_data()
{
    QTest::addColumn<QString>("press"); // a caption to click, or empty for a key
    QTest::addColumn<int>("key");
    QTest::addColumn<UiServices::Answer>("expected");

    // The captions carry "&" mnemonics: Alt+C presses the first button, while Return and Space
    // land on Stay, which answers Cancel just as Escape and closing do.
    QTest::newRow("Close Without It") << u"Close Without It"_qs << 0 << UiServices::Answer::Yes;
    QTest::newRow("its mnemonic") << QString() << int(Qt::Key_C) << UiServices::Answer::Yes;
    QTest::newRow("Stay") << u"Stay"_qs << 0 << UiServices::Answer::Cancel;
    QTest::newRow("Escape") << QString() << int(Qt::Key_Escape) << UiServices::Answer::Cancel;
    QTest::newRow("Enter stays") << QString() << int(Qt::Key_Return) << UiServices::Answer::Cancel;
    QTest::newRow("Space stays") << QString() << int(Qt::Key_Space) << UiServices::Answer::Cancel;
    QTest::newRow("close button") << QString() << 0 << UiServices::Answer::Cancel;
}

void tst_UiServices::askGoOnOrStay()
{
    QFETCH(QString, press);
    QFETCH(int, key);
    QFETCH(UiServices::Answer, expected);

    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowActive(&owner));

    QString title;
    QStringList captions;
    ModalAnswerer<QMessageBox> answerer([&](QMessageBox *box) {
        title = box->windowTitle();
        for (QAbstractButton *button : box->buttons())
            captions << button->text().remove(u'&');
        if (!press.isEmpty()) {
            for (QAbstractButton *button : box->buttons()) {
                if (button->text().remove(u'&') == press)
                    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                                      button->mapTo(box, button->rect().center()));
            }
        } else if (key == Qt::Key_C) {
            // The mnemonic is pressed with Alt, as a user would press it.
            QTest::keyClick(box->windowHandle(), Qt::Key_C, Qt::AltModifier);
        } else if (key) {
            QTest::keyClick(box->windowHandle(), Qt::Key(key));
        } else {
            box->close();
        }
    });

    const UiServices::Answer answer = uiServices().askGoOnOrStay(
        &owner, u"Close without it?"_qs, u"&Close Without It"_qs, u"&Stay"_qs);

    QVERIFY(answerer.answered);
    QCOMPARE(answer, expected);
    QCOMPARE(title, u"CindralSpeechEditor"_qs);
    captions.sort();
    QCOMPARE(captions, (QStringList{u"Close Without It"_qs, u"Stay"_qs}));
}

void tst_UiServices::saveFileName_data()
{
    QTest::addColumn<bool>("accept");

    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

// Return accepts the save dialog with its preselected path; Escape cancels it, and the call then
// returns no value.
void tst_UiServices::saveFileName()
{
    QFETCH(bool, accept);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString initialPath = folder.filePath(QStringLiteral("speech.txt"));

    QString title;
    QStringList nameFilters;
    QStringList preselected;
    bool saving = false;
    bool plainQt = false;
    ModalAnswerer<QFileDialog> answerer([&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        nameFilters = dialog->nameFilters();
        preselected = dialog->selectedFiles();
        saving = dialog->acceptMode() == QFileDialog::AcceptSave;
        // The tests run on the offscreen platform, where nativeFileDialogs expects no native
        // dialog, so Qt's own dialog must be used.
        plainQt = dialog->testOption(QFileDialog::DontUseNativeDialog);
        if (accept)
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        else
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    });

    const std::optional<QString> chosen = uiServices().saveFileName(
        nullptr, QStringLiteral("Text File Name"), initialPath, QStringLiteral("Text Files (*.txt)"));

    QVERIFY(answerer.answered);
    QCOMPARE(title, QStringLiteral("Text File Name"));
    QCOMPARE(nameFilters, QStringList{QStringLiteral("Text Files (*.txt)")});
    // The initial path comes preselected, so accepting it unchanged returns exactly that path.
    QCOMPARE(preselected, QStringList{initialPath});
    QVERIFY(saving);
    QVERIFY(plainQt);
    QCOMPARE(chosen.has_value(), accept);
    if (accept)
        QCOMPARE(*chosen, initialPath);
}

void tst_UiServices::nativeFileDialogs_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("native");
    // Native dialogs are wanted on X11, Wayland and Windows; the offscreen and minimal platforms
    // have none to show.
    QTest::newRow("X11") << QStringLiteral("xcb") << true;
    QTest::newRow("Wayland") << QStringLiteral("wayland") << true;
    QTest::newRow("Windows") << QStringLiteral("windows") << true;
    QTest::newRow("offscreen, where the tests run") << QStringLiteral("offscreen") << false;
    QTest::newRow("minimal") << QStringLiteral("minimal") << false;
}

void tst_UiServices::nativeFileDialogs()
{
    QFETCH(QString, platform);
    QFETCH(bool, native);
    // useNativeFileDialogs decides from the platform name alone, so the table covers every
    // platform without starting it.
    QCOMPARE(useNativeFileDialogs(platform), native);
}

void tst_UiServices::askTextReturnsTheTypedLine_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// The dialog offers the initial text "bob" and the lambda replaces it with "wyrm": OK returns the
// typed text, while Cancel returns no value even though a text was entered.
void tst_UiServices::askTextReturnsTheTypedLine()
{
    QFETCH(bool, accept);
    QString title;
    QString offered;
    ModalAnswerer<QInputDialog> answerer([&](QInputDialog *dialog) {
        title = dialog->windowTitle();
        offered = dialog->textValue();
        dialog->setTextValue(QStringLiteral("wyrm"));
        QTest::keyClick(dialog->windowHandle(), accept ? Qt::Key_Return : Qt::Key_Escape);
    });
    const std::optional<QString> text = uiServices().askText(nullptr, QStringLiteral("Find:"), QStringLiteral("bob"));
    QVERIFY(answerer.answered);
    QCOMPARE(title, QStringLiteral("CindralSpeechEditor"));
    QCOMPARE(offered, QStringLiteral("bob"));
    QCOMPARE(text.has_value(), accept);
    if (accept)
        QCOMPARE(*text, QStringLiteral("wyrm"));
}

void tst_UiServices::closedBoxGivesTheKeyboardBack_data()
{
    QTest::addColumn<QString>("box");

    QTest::newRow("message") << QStringLiteral("message");
    QTest::newRow("question") << QStringLiteral("question");
    QTest::newRow("choice") << QStringLiteral("choice");
    QTest::newRow("save dialog") << QStringLiteral("save");
    QTest::newRow("open dialog") << QStringLiteral("open");
    QTest::newRow("text") << QStringLiteral("text");
}

// When a box closes, the window manager may hand the activation to any window
// of the program, a tool window beside the editor as well: the window and the
// control the box was opened from get the keyboard back.
void tst_UiServices::closedBoxGivesTheKeyboardBack()
{
    QFETCH(QString, box);

    QWidget tool;
    tool.setWindowTitle(QStringLiteral("Check Records"));
    tool.show();
    QWidget editor;
    new QLineEdit(&editor);
    // The editor gets two line edits, the second moved below the first, and focus goes to the
    // second so the check at the end can tell it from the first.
    auto *value = new QLineEdit(&editor);
    value->move(0, 40);
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    value->setFocus();
    QCOMPARE(QApplication::focusWidget(), value);

    // The answerer is typed on QDialog, the base of the message box, the file dialogs and the
    // input dialog, so one lambda serves every row: it activates the tool window, as a window
    // manager might, then rejects the modal.
    ModalAnswerer<QDialog> answerer([&](QDialog *modal) {
        tool.activateWindow();
        modal->reject();
    });
    // UserMessage has no owner argument; the editor reaches it as the active window.
    if (box == u"message")
        UserMessage(QStringLiteral("Name may not be blank!"));
    else if (box == u"question")
        uiServices().askYesNoCancel(&editor, QStringLiteral("Save?"));
    else if (box == u"choice")
        uiServices().askChoice(&editor, QStringLiteral("Changed"), QStringLiteral("Keep"),
                               QStringLiteral("Replace"), QStringLiteral("Cancel"));
    else if (box == u"save")
        uiServices().saveFileName(&editor, QStringLiteral("Text File Name"), QString(), QString());
    else if (box == u"open")
        uiServices().openFileName(&editor, QStringLiteral("Open Speech File"), QString(), QString());
    else
        uiServices().askText(&editor, QStringLiteral("Find:"), QString());

    QVERIFY(answerer.answered);
    // Activation goes through the window system, so the check retries until the editor is active
    // again.
    QTRY_COMPARE(QApplication::activeWindow(), &editor);
    QCOMPARE(QApplication::focusWidget(), value);
}

void tst_UiServices::openUrlHandsTheAddressOver()
{
    UrlCatcher catcher;
    // While the handler is set, opening any mailto address calls the catcher's open slot instead
    // of the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    const QUrl address(QStringLiteral("mailto:someone@example.org"));

    const bool handedOver = uiServices().openUrl(address);

    // The handler is removed before the checks, since a failing QVERIFY returns at once and would
    // leave it set for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QVERIFY(handedOver);
    QCOMPARE(catcher.urls, QList<QUrl>{address});
}

void tst_UiServices::installedServiceReplacesQtsUntilReset()
{
    // Keeps Qt's implementation to compare against after each reset.
    UiServices *qtServices = &uiServices();
    FakeUiServices services;
    // setUiServices(nullptr) goes back to Qt's implementation.
    setUiServices(nullptr);
    QCOMPARE(&uiServices(), qtServices);
    setUiServices(&services);
    QCOMPARE(&uiServices(), &services);

    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    // With the fake installed, UserMessage lands there, and the active owner window comes through
    // as the message's parent.
    UserMessage(QStringLiteral("Select a Node Name to edit!"));
    QCOMPARE(services.messages, QStringList{QStringLiteral("Select a Node Name to edit!")});
    QCOMPARE(services.messageParents, QList<QWidget *>{&owner});

    // Reset before services, a local, is destroyed at the end of the function.
    setUiServices(nullptr);
    QCOMPARE(&uiServices(), qtServices);
}

// QTEST_MAIN makes a QApplication, which these widget tests need.
QTEST_MAIN(tst_UiServices)
#include "tst_uiservices.moc"
