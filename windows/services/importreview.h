#pragma once

#include "windows/services/uiservices.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

// The review before an import: the summary, then one row per text that would
// change (key, text now, text in the file) with a tick, all ticked, and the
// file's refused rows with their reason and no tick. Only ticked rows are
// taken.
class dlgImportReview final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(dlgImportReview)

public:
    enum Column { KeyColumn, TextNowColumn, FileTextColumn, RefusalColumn };

    explicit dlgImportReview(const ImportReview &review, QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    QPushButton *acceptButton() const { return m_accept; }
    // The review's rows that are ticked, in order.
    std::vector<int> tickedRows() const;

private:
    void showTicked();

    QTableWidget *m_table = nullptr;
    QLabel *m_lblTicked = nullptr;
    QPushButton *m_accept = nullptr;
    int m_changes = 0;
};
