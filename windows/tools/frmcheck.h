#pragma once

#include "windows/tools/followchanges.h"

#include <QWidget>

class QLabel;
class QModelIndex;
class QTableView;
class CheckProblemsModel;
class frmSelect;

// The check's problems with the editor's records, one row each: the line where
// the record would start in the saved file, its key and what is wrong.
// Double-clicking a row selects that record in the editor. Non-modal; checked
// afresh when it is opened; after that each change of the records checks only
// the changed records again, and the list gains, loses or rewrites only their
// rows. New preview limits check everything again.
class frmCheck final : public QWidget, private RecordsFollower
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCheck)

public:
    explicit frmCheck(frmSelect *editor);

    // Checks everything again, with the preview's limits and the spelling as they are now.
    void refresh();
    QTableView *problems() const { return m_problems; }

private:
    void resetRecords() override;
    void textChanged(int row) override;
    void rowsInserted(int first, int last) override;
    void rowsRemoved(int first, int last) override;
    void changesDone() override;
    // Whether the limits changed since the last check; then checks afresh.
    bool followLimits();
    void selectRecordOf(const QModelIndex &index);

    frmSelect *m_editor;
    CheckProblemsModel *m_model = nullptr;
    QTableView *m_problems = nullptr;
    QLabel *m_lblSummary = nullptr;
};
