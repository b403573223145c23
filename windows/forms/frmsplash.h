#pragma once

#include <QPointer>
#include <QWidget>

class QTimer;

// The splash window: the program's picture without a frame. Making it shows
// the character window (unless the run starts with a speech file); its timer
// hides it every two seconds for the whole run. A click on it, or any key or
// click in the program while it shows, hides it at once.
class frmSplash final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmSplash)

public:
    frmSplash();

    QTimer *Timer1() const { return m_timer; }

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Timer1_Timer();

    QTimer *m_timer = nullptr;
    // The window that was active when the splash came up, active again when it goes.
    QPointer<QWidget> m_cameFrom;
};
