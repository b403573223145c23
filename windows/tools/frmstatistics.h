#pragma once

#include <QWidget>

class QLabel;
class QTreeWidget;
class frmSelect;

// How far a campaign's speech has come: records, texts still "EMPTY", filled
// texts, their words and characters, for all records and for each character
// and situation. Non-modal; counted afresh when it is opened, soon after every
// change of the records while it is shown, and when refreshed.
class frmStatistics final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmStatistics)

public:
    explicit frmStatistics(frmSelect *editor);

    void refresh();
    QTreeWidget *table() const { return m_table; }

private:
    frmSelect *m_editor;
    QTreeWidget *m_table = nullptr;
    QLabel *m_lblLimits = nullptr;
};
