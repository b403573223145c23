#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The character window: the user names the character, picks its encounter type
// and says whether it is a level boss. Done writes the profile into the labels
// of the add-node and editor windows and moves on to the add-node window.
class frmWho final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmWho)

public:
    frmWho();

    QLineEdit *txtName() const { return m_txtName; }
    QCheckBox *chkBoss() const { return m_chkBoss; }
    QRadioButton *Option1(int index) const;
    QPushButton *cmdDone() const { return m_cmdDone; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdDone_Click();

    QLineEdit *m_txtName = nullptr;
    QCheckBox *m_chkBoss = nullptr;
    QPushButton *m_cmdDone = nullptr;
};
