#pragma once

#include <QTableView>

// A single-selection list box: one column of rows of one fixed height, no
// headers, no grid. It is a table underneath because a list view lays out
// every row again on each change of its model, which at 32767 rows costs
// more than painting what is visible; a table with fixed row heights does not.
class ListBox final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListBox)

public:
    explicit ListBox(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
};
