#include "windows/forms/frmsplash.h"

#include "windows/classic/formlayout.h"
#include "windows/forms/forms.h"

#include <QApplication>
#include <QWindow>
#include <QTimer>

frmSplash::frmSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"frmSplash"_qs);
    const FormLayout layout = buildFormControls(u"frmSplash"_qs, this);
    Forms::applyWindowLayout(this, layout);

    m_timer = findChild<QTimer *>(u"Timer1"_qs);
    connect(m_timer, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    m_timer->start();

    Forms::showStartWindow();
    Forms::centreOnScreen(this);
}

void frmSplash::Timer1_Timer()
{
    Forms::hide(this);
}

// Watching the whole program only while the splash shows: the key or click that
// hides it still goes where it was meant to go, except a click on the picture.
void frmSplash::showEvent(QShowEvent *event)
{
    if (QWidget *active = QApplication::activeWindow(); active && active != this)
        m_cameFrom = active;
    qApp->installEventFilter(this);
    QWidget::showEvent(event);
}

// A platform that gave the splash the activation (or none at all) leaves no
// window active once it goes; the keys go on to the window they were meant for.
void frmSplash::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QWidget *active = QApplication::activeWindow();
    if ((!active || active == this) && m_cameFrom && m_cameFrom->isVisible())
        m_cameFrom->activateWindow();
    QWidget::hideEvent(event);
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::MouseButtonPress)
        return false;
    const bool onPicture = watched == windowHandle() || (watched->isWidgetType()
                                                         && static_cast<QWidget *>(watched)->window() == this);
    Forms::hide(this);
    return onPicture;
}
