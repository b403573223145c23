#include "windows/forms/frmhelp.h"

#include "windows/classic/formlayout.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmselect.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QWindow>

frmHelp::frmHelp()
{
    setObjectName(u"frmHelp"_qs);
    setAttribute(Qt::WA_DeleteOnClose);
    const FormLayout layout = buildFormControls(u"frmHelp"_qs, this);
    Forms::applyWindowLayout(this, layout);

    m_txtHelp = findChild<QPlainTextEdit *>(u"txtHelp"_qs);
    m_cmdOk = findChild<QPushButton *>(u"cmdOk"_qs);

    m_txtHelp->setReadOnly(true);
    // The help's line breaks are hard breaks; the box shows each line as one row.
    m_txtHelp->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtHelp->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    connect(m_cmdOk, &QPushButton::clicked, this, [this] { returnToEditor(Forms::returnTo); });
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, m_cmdOk, &QPushButton::click);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &frmHelp::focusWindowChanged);

    Forms::centreOnScreen(this);
}

void frmHelp::closeEvent(QCloseEvent *event)
{
    event->accept();
    returnToEditor(Forms::returnTo);
}

void frmHelp::returnToEditor(void (*bringBack)(QWidget *))
{
    Forms::hide(this);
    bringBack(Forms::editor());
}

void frmHelp::focusWindowChanged(QWindow *window)
{
    // Another program (no window) or a message box does not count, only
    // another window of this program becoming active.
    if (window && window->isVisible() && isVisible() && window != windowHandle()
        && Forms::isFormWindow(window))
        // The user went on to that window: the editor comes back behind it.
        returnToEditor(Forms::show);
}
