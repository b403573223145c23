#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The help window: the program's help text. Every way out of it (OK, another
// window of this program becoming active, closing) brings the editor back.
// Closing destroys it; the next "About" makes it afresh.
class frmHelp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmHelp)

public:
    frmHelp();

    QPlainTextEdit *txtHelp() const { return m_txtHelp; }
    QPushButton *cmdOk() const { return m_cmdOk; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Hides the help and brings the editor back with `bringBack`: as the
    // active window (OK, closing), or only shown (another window became active).
    void returnToEditor(void (*bringBack)(QWidget *));
    void focusWindowChanged(QWindow *window);

    QPlainTextEdit *m_txtHelp = nullptr;
    QPushButton *m_cmdOk = nullptr;
};
