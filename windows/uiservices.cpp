/*
 * Gives the program its message boxes, questions, file choosers and URL opening through the
 * UiServices interface. uiServices() hands out the implementation set by setUiServices, or else
 * plain Qt widgets built on first use. UserMessage finds a parent window itself, so callers with
 * no widget at hand can still report.
 */
#include "uiservices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

UiServices::~UiServices() = default;

namespace {

// Plain Qt widgets, so the boxes and the dialog look and behave alike on every desktop.
class QtUiServices final : public UiServices
{
public:
    void message(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, ApplicationTitle.toString(), text, QMessageBox::Ok,
                        parent);
        box.exec();
    }

    Answer askYesNoCancel(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, ApplicationTitle.toString(), text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
        // Escape answers Cancel; any result other than Yes or No also counts as Cancel.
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

    std::optional<QString> saveFileName(QWidget *parent, const QString &title,
                                        const QString &initialPath,
                                        const QString &filter) override
    {
        QFileDialog dialog(parent, title);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(filter);
        dialog.selectFile(initialPath);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        // An accepted dialog with no file chosen is treated like a cancel.
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen.first();
    }

    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

// Not owned here; setUiServices(nullptr) brings back the Qt widgets.
UiServices *installedServices = nullptr;

UiServices &qtServices()
{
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
    // The parent is the active window, else the focus widget's window, else none.
    QWidget *parent = QApplication::activeWindow();
    if (!parent) {
        if (QWidget *focus = QApplication::focusWidget())
            parent = focus->window();
    }
    uiServices().message(parent, text);
}
