#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The add-node window: one batch of speech nodes for the current character.
// Its three labels show the document's character; OK adds the batch to the
// records and moves on to the editor window.
class frmAddnode final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAddnode)

public:
    frmAddnode();

    QLabel *lblName() const { return m_lblName; }
    QLabel *lblBoss() const { return m_lblBoss; }
    QLabel *lblEnc() const { return m_lblEnc; }
    QRadioButton *Option1(int index) const;
    QCheckBox *chkWindowed() const { return m_chkWindowed; }
    QLineEdit *txtPrefix() const { return m_txtPrefix; }
    QLineEdit *txtNumAdd() const { return m_txtNumAdd; }
    QPushButton *cmdAddit() const { return m_cmdAddit; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showProfile();
    void cmdAddit_Click();

    QLabel *m_lblName = nullptr;
    QLabel *m_lblBoss = nullptr;
    QLabel *m_lblEnc = nullptr;
    QCheckBox *m_chkWindowed = nullptr;
    QLineEdit *m_txtPrefix = nullptr;
    QLineEdit *m_txtNumAdd = nullptr;
    QPushButton *m_cmdAddit = nullptr;
};
