#pragma once

#include "records/speechcheck.h"

#include <QWidget>

#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class frmSelect;

// The check's problems with the editor's records, one row each: the line where
// the record would start in the saved file, its key and what is wrong.
// Double-clicking a row selects that record in the editor. Non-modal; checked
// afresh when it is opened and soon after every change of the records while
// it is shown.
class frmCheck final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCheck)

public:
    explicit frmCheck(frmSelect *editor);

    void refresh();
    QTreeWidget *problems() const { return m_problems; }

private:
    void selectRecordOf(QTreeWidgetItem *item);

    frmSelect *m_editor;
    QTreeWidget *m_problems = nullptr;
    QLabel *m_lblSummary = nullptr;
    // The problems that the list shows, row by row.
    std::vector<records::CheckProblem> m_shown;
};
