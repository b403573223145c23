#include "windows/classic/listbox.h"

#include <QAccessible>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

ListBox::ListBox(QWidget *parent)
    : QTableView(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    fitRowHeight();
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next control, as it leaves a list box.
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ListBox::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void ListBox::chooseRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex()))
        return;
    const QModelIndex index = model()->index(row, 0, rootIndex());
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void ListBox::fitRowHeight()
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
}

void ListBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        fitRowHeight();
    QTableView::changeEvent(event);
}

void ListBox::keyPressEvent(QKeyEvent *event)
{
    const int rows = model() ? model()->rowCount() : 0;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (rows == 0 || !plain || selectionModel()->hasSelection()) {
        QTableView::keyPressEvent(event);
        return;
    }
    // The focus made row 0 current without selecting it; the first movement key
    // selects a row rather than moving on from that unselected one.
    int row = -1;
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        row = 0;
        break;
    case Qt::Key_End:
        row = rows - 1;
        break;
    case Qt::Key_PageDown:
        // The last row of the first page.
        row = std::min(rows, std::max(1, viewport()->height() / std::max(1, rowHeight(0)))) - 1;
        break;
    default:
        QTableView::keyPressEvent(event);
        return;
    }
    const QModelIndex target = model()->index(row, 0, rootIndex());
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect
                                                  | QItemSelectionModel::Rows);
    scrollTo(target);
    event->accept();
}

bool ListBox::belowRows(const QMouseEvent *event) const
{
    return !indexAt(event->position().toPoint()).isValid();
}

// The space below the last row holds nothing to select: a press there keeps
// the selection (it still gives the list the focus).
void ListBox::mousePressEvent(QMouseEvent *event)
{
    m_pressBelowRows = belowRows(event);
    if (m_pressBelowRows) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void ListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressBelowRows || (event->buttons() != Qt::NoButton && belowRows(event))) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (std::exchange(m_pressBelowRows, false) || belowRows(event)) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (belowRows(event)) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

// The table's own notifications number its cells as a table's, headers
// included; a list's name its rows.
void ListBox::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
    announceSelectedRow();
}

void ListBox::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    if (QAccessible::isActive() && !selected.isEmpty() && !selected.indexes().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::Selection);
        event.setChild(selected.indexes().first().row());
        QAccessible::updateAccessibility(&event);
    }
    announceSelectedRow();
}

// Qt reports the focus of the list itself after this event, which a screen reader
// reads as the list; the selected row follows it.
void ListBox::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    announceSelectedRow();
}

// Once the command that moved the selection is through (a click moves the current row
// and the selection in two steps, a redraw empties the list before the row comes back),
// the selected row, if the list still has the focus, takes the accessibility focus.
void ListBox::announceSelectedRow()
{
    if (!QAccessible::isActive() || m_announcing)
        return;
    m_announcing = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_announcing = false;
            const QModelIndex current = currentIndex();
            if (!hasFocus() || !current.isValid() || !selectionModel()->isSelected(current))
                return;
            QAccessibleEvent event(this, QAccessible::Focus);
            event.setChild(current.row());
            QAccessible::updateAccessibility(&event);
        },
        Qt::QueuedConnection);
}
