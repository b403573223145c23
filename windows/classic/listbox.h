#pragma once

#include <QTableView>

// A single-selection list box: one column of rows of one fixed height, no
// headers, no grid. It is a table underneath because a list view lays out
// every row again on each change of its model, which at 32767 rows costs
// more than painting what is visible; a table with fixed row heights does not.
//
// It answers as a list box does: a click below the last row changes nothing,
// and while no row is selected the movement keys select one (Down, Up, Home
// and Page Up the first, End the last, Page Down the last of the first page). Assistive
// technology sees a list of rows, not a table; whenever the selected row changes
// while the list has the focus, and when the list gains the focus, that row takes
// the accessibility focus, so that a screen reader speaks it whatever command moved it.
class ListBox final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListBox)

public:
    explicit ListBox(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // Makes `row` the current and only selected row, as a click on it does.
    void chooseRow(int row);
    // The selected row takes the accessibility focus again (while the list has
    // the focus): for a command that changed the row but left the selection.
    void announceSelectedRow();

protected:
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void fitRowHeight();
    bool belowRows(const QMouseEvent *event) const;

    bool m_announcing = false;
    bool m_pressBelowRows = false;
};
