#pragma once

#include "records/speechstats.h"
#include "windows/tools/followchanges.h"

#include <QWidget>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class frmSelect;

// How far a campaign's speech has come: records, texts still "EMPTY", filled
// texts, their words and characters, for all records and for each character
// and situation. Non-modal; counted afresh when it is opened, kept current by
// each change of the records while it is shown (only the changed records are
// counted again), and counted afresh when the preview's limits changed.
class frmStatistics final : public QWidget, private RecordsFollower
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmStatistics)

public:
    explicit frmStatistics(frmSelect *editor);

    // Brings the figures up to the preview's limits, as they are now.
    void refresh();
    QTreeWidget *table() const { return m_table; }

private:
    void resetRecords() override;
    void textChanged(int row) override;
    void rowsInserted(int first, int last) override;
    void rowsRemoved(int first, int last) override;
    void changesDone() override;
    // Whether the limits changed since the last count; then counts afresh.
    bool followLimits();
    void showFigures();

    frmSelect *m_editor;
    records::LiveSpeechStats m_stats;
    QTreeWidget *m_table = nullptr;
    QTreeWidgetItem *m_all = nullptr;
    QTreeWidgetItem *m_characters = nullptr;
    QTreeWidgetItem *m_situations = nullptr;
    QTreeWidgetItem *m_otherKeys = nullptr;
    QLabel *m_lblLimits = nullptr;
};
