#include "windows/forms/frmsplash.h"

#include "windows/classic/formlayout.h"
#include "windows/forms/forms.h"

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
