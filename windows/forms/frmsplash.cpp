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
    qApp->installEventFilter(this);
    QWidget::showEvent(event);
}

void frmSplash::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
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
