/*
 * Gives the optional questions and dialogs their fallback behaviour, implements every call with
 * Qt, and lets callers reach whichever service is active. The fallbacks route each question
 * through askYesNoCancel and answer each optional dialog with nullopt, so a service that overrides
 * only the pure methods still answers every call. QtUiServices builds each box on the stack and
 * runs it modally, with a KeyboardReturn living across the call. uiServices() returns the
 * installed service when one is set, or else a Qt instance made on first use.
 */
#include "windows/services/uiservices.h"

#include "windows/services/importreview.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

UiServices::~UiServices() = default;

// Cancel counts as No, so a caller that tests only for Yes acts the same either way.
UiServices::Answer UiServices::askYesNo(QWidget *parent, const QString &text)
{
    const Answer answer = askYesNoCancel(parent, text);
    return answer == Answer::Cancel ? Answer::No : answer;
}

// The captions are ignored here: the standard Yes, No and Cancel buttons stand for the three
// captioned answers, in that order.
UiServices::Answer UiServices::askChoice(QWidget *parent, const QString &text, const QString &,
                                         const QString &, const QString &)
{
    return askYesNoCancel(parent, text);
}

// No becomes Cancel, so only Yes means go on. A caller never gets No from here, which matches the
// Qt version.
UiServices::Answer UiServices::askGoOnOrStay(QWidget *parent, const QString &text, const QString &,
                                            const QString &)
{
    const Answer answer = askYesNoCancel(parent, text);
    return answer == Answer::No ? Answer::Cancel : answer;
}

// With no dialog to show, the caller sees the same result as a cancel, so callers need no extra
// branch for this case.
std::optional<QString> UiServices::openFileName(QWidget *, const QString &, const QString &,
                                                const QString &)
{
    return std::nullopt;
}

std::optional<QString> UiServices::askText(QWidget *, const QString &, const QString &)
{
    return std::nullopt;
}

std::optional<std::vector<int>> UiServices::reviewImport(QWidget *, const ImportReview &)
{
    return std::nullopt;
}

// Compares the platform plugin name. For example, "offscreen" gives false and "windows" gives
// true. Only these three names turn the native dialogs off.
bool useNativeFileDialogs(QStringView platformName)
{
    return platformName != u"offscreen" && platformName != u"minimal"
            && platformName != u"minimalegl";
}

namespace {

// Gives the keyboard back, when a box closes, to the window and the control it
// was opened from. Left to itself, the window manager may hand the activation
// to any window of the program, a tool window beside the editor as well.
class KeyboardReturn final
{
    Q_DISABLE_COPY_MOVE(KeyboardReturn)

public:
    // Both are captured at construction, while the caller's window is still active, so the object
    // must exist before the box opens.
    KeyboardReturn() : m_window(QApplication::activeWindow()), m_focus(QApplication::focusWidget()) {}
    ~KeyboardReturn()
    {
        // QPointer turns null if the window was destroyed while the box was open. A window hidden
        // in the meantime is left hidden.
        if (!m_window || !m_window->isVisible())
            return;
        // The control gets the focus back only if it still exists, still sits in the same window
        // and is visible. Otherwise the window keeps its own focus widget.
        if (m_focus && m_focus->window() == m_window && m_focus->isVisible())
            m_focus->setFocus(Qt::ActiveWindowFocusReason);
        // Activating after setFocus lets the window open with the restored control already
        // focused.
        m_window->activateWindow();
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

// Shared by save and open. The mode chooses AnyFile for saving, because the name need not exist
// yet, and ExistingFile for opening.
std::optional<QString> runFileDialog(QWidget *parent, const QString &title, const QString &initialPath,
                                     const QString &filter, QFileDialog::AcceptMode mode)
{
    // Declared before the dialog, so it captures the focus first and is destroyed after the dialog
    // has closed.
    const KeyboardReturn keyboardReturn;
    QFileDialog dialog(parent, title);
    // Without a native one on offer, QFileDialog shows Qt's own anyway.
    if (!useNativeFileDialogs(QGuiApplication::platformName()))
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    // Preselects the folder and the name that the path gives.
    dialog.selectFile(initialPath);
    // A reject, or a close with no choice, gives nullopt, as an empty selection does below.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    // Only the first path is returned; both file modes let the user pick one file.
    return chosen.first();
}

// Plain Qt message boxes, so they look and behave alike on every desktop; the
// file dialogs are the desktop's own where it has them.
class QtUiServices final : public UiServices
{
public:
    void message(QWidget *parent, const QString &text) override
    {
        const KeyboardReturn keyboardReturn;
        QMessageBox box(QMessageBox::NoIcon, ApplicationTitle.toString(), text, QMessageBox::Ok,
                        parent);
        box.exec();
    }

    Answer askYesNoCancel(QWidget *parent, const QString &text) override
    {
        const KeyboardReturn keyboardReturn;
        QMessageBox box(QMessageBox::NoIcon, ApplicationTitle.toString(), text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
        // Escape picks Cancel, and any result other than Yes or No, such as a close, also maps to
        // Cancel.
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
        }
    }

    Answer askYesNo(QWidget *parent, const QString &text) override
    {
        const KeyboardReturn keyboardReturn;
        QMessageBox box(QMessageBox::NoIcon, ApplicationTitle.toString(), text,
                        QMessageBox::Yes | QMessageBox::No, parent);
        // Anything but Yes counts as No.
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }

    Answer askChoice(QWidget *parent, const QString &text, const QString &yesText,
                     const QString &noText, const QString &cancelText) override
    {
        const KeyboardReturn keyboardReturn;
        QMessageBox box(QMessageBox::NoIcon, ApplicationTitle.toString(), text, QMessageBox::NoButton,
                        parent);
        // The roles let the style place the buttons in the desktop's order. The answer comes from
        // which button object was clicked, because exec() does not return a standard button for
        // custom ones.
        QPushButton *yes = box.addButton(yesText, QMessageBox::AcceptRole);
        QPushButton *no = box.addButton(noText, QMessageBox::DestructiveRole);
        QPushButton *cancel = box.addButton(cancelText, QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == yes)
            return Answer::Yes;
        if (box.clickedButton() == no)
            return Answer::No;
        return Answer::Cancel;
    }

    Answer askGoOnOrStay(QWidget *parent, const QString &text, const QString &goOnText,
                         const QString &stayText) override
    {
        const KeyboardReturn keyboardReturn;
        QMessageBox box(QMessageBox::NoIcon, ApplicationTitle.toString(), text, QMessageBox::NoButton,
                        parent);
        QPushButton *goOn = box.addButton(goOnText, QMessageBox::DestructiveRole);
        QPushButton *stay = box.addButton(stayText, QMessageBox::RejectRole);
        // Stay is both the default and the escape button, so Enter or Escape never goes on by
        // accident.
        box.setDefaultButton(stay);
        box.setEscapeButton(stay);
        box.exec();
        // Only a click on goOn gives Yes; every other way out gives Cancel.
        return box.clickedButton() == goOn ? Answer::Yes : Answer::Cancel;
    }

    std::optional<QString> saveFileName(QWidget *parent, const QString &title,
                                        const QString &initialPath,
                                        const QString &filter) override
    {
        return runFileDialog(parent, title, initialPath, filter, QFileDialog::AcceptSave);
    }

    std::optional<QString> openFileName(QWidget *parent, const QString &title,
                                        const QString &initialPath,
                                        const QString &filter) override
    {
        return runFileDialog(parent, title, initialPath, filter, QFileDialog::AcceptOpen);
    }

    std::optional<QString> askText(QWidget *parent, const QString &label,
                                   const QString &initialText) override
    {
        const KeyboardReturn keyboardReturn;
        bool accepted = false;
        const QString text = QInputDialog::getText(parent, ApplicationTitle.toString(), label,
                                                   QLineEdit::Normal, initialText, &accepted);
        // An accepted empty text still comes back as a value; only Cancel gives nullopt.
        return accepted ? std::optional(text) : std::nullopt;
    }

    std::optional<std::vector<int>> reviewImport(QWidget *parent, const ImportReview &review) override
    {
        const KeyboardReturn keyboardReturn;
        dlgImportReview dialog(review, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.tickedRows();
    }

    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

// Not owned; setUiServices changes it, and null means the Qt service.
UiServices *installedServices = nullptr;

UiServices &qtServices()
{
    // Made on the first call and kept until the program ends. It is never built while a service
    // stays installed from the start.
    static QtUiServices services;
    return services;
}

} // namespace

UiServices &uiServices()
{
    return installedServices ? *installedServices : qtServices();
}

void setUiServices(UiServices *services)
{
    installedServices = services;
}

void UserMessage(const QString &text)
{
    // Prefers the active window, then the window of the focused widget. Both may be null, which
    // gives a box with no parent.
    QWidget *parent = QApplication::activeWindow();
    if (!parent) {
        if (QWidget *focus = QApplication::focusWidget())
            parent = focus->window();
    }
    uiServices().message(parent, text);
}
