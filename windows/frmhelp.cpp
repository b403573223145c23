#include "frmhelp.h"

#include "formlayout.h"
#include "forms.h"
#include "frmselect.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

frmHelp::frmHelp()
{
    setObjectName(u"frmHelp"_qs);
    setAttribute(Qt::WA_DeleteOnClose);
    const FormLayout layout = buildFormControls(u"frmHelp"_qs, this);
    Forms::applyWindowLayout(this, layout);

    m_txtHelp = findChild<QPlainTextEdit *>(u"txtHelp"_qs);
    m_cmdOk = findChild<QPushButton *>(u"cmdOk"_qs);

    // The box shows lines; CR LF is how the text is kept, not what is shown.
    QString shown = helpText();
    m_txtHelp->setPlainText(shown.replace(u"\r\n"_qs, u"\n"_qs));
    m_txtHelp->setReadOnly(true);
    m_txtHelp->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    connect(m_cmdOk, &QPushButton::clicked, this, &frmHelp::returnToEditor);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &frmHelp::focusWindowChanged);

    Forms::centreOnScreen(this);
}

// Closing has already brought the editor back; the deferred destruction that
// follows must not show it again after the user moved on.
frmHelp::~frmHelp() = default;

QString frmHelp::helpText()
{
    QFile file(u":/help/help.txt"_qs);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void frmHelp::closeEvent(QCloseEvent *event)
{
    event->accept();
    returnToEditor();
}

void frmHelp::returnToEditor()
{
    Forms::hide(this);
    Forms::show(Forms::editor());
}

void frmHelp::focusWindowChanged(QWindow *window)
{
    // Another program (no window) or a message box does not count, only
    // another window of this program becoming active.
    if (window && window->isVisible() && isVisible() && window != windowHandle()
        && Forms::isFormWindow(window))
        returnToEditor();
}
