/*
 * Gives assistive tools Qt accessibility interfaces for four kinds of widget: ListBox widgets,
 * captioned labels, widgets whose painted text is registered through showsText, and the known form
 * windows. A factory installed once by install() picks the interface for each queried object in
 * that order of checks. A list box is offered as a one-column table. Its row interfaces are made
 * only when asked for, registered with QAccessible and cached by row number. They are renumbered,
 * deleted or dropped as the model reports inserted or removed rows or a reset. showsText and
 * nameByCaption record what the factory needs and delete any interface already made, so that the
 * next query is answered through the factory.
 */
#include "windows/classic/accessibility.h"

#include "windows/classic/listbox.h"

#include <QAbstractItemModel>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cstring>

namespace {

// One row of a list box: a list item named by its text, selectable and focusable,
// whose Press selects it and gives the list the focus, as a click on it does.
class ListRowAccessible final : public QAccessibleInterface,
                                public QAccessibleTableCellInterface,
                                public QAccessibleActionInterface
{
public:
    // m_list is a QPointer, so it turns null when the list box is destroyed, and isValid then
    // fails for every query.
    ListRowAccessible(ListBox *list, int row) : m_list(list), m_row(row) {}

    // Called from ListAccessible::moveRows so that this interface keeps following its record when
    // rows above it are inserted or removed.
    void setRow(int row) { m_row = row; }

    bool isValid() const override
    {
        // This is checked on every call because a cached row interface can outlive its row.
        return m_list && m_list->model() && m_row >= 0 && m_row < m_list->model()->rowCount();
    }
    // A row is not a QObject of its own; its place in the tree comes from parent().
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_list ? m_list->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_list.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return QString();
        // The row's name is the text its model shows for it.
        return index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // visualRect is in viewport coordinates, and accessibility rectangles are global, so only
        // the top-left corner is mapped and the size kept.
        const QRect inView = m_list->visualRect(index());
        return QRect(m_list->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        // A row counts as focused only when the list has focus and this row is the list's current
        // one.
        state.focused = m_list->hasFocus() && m_list->currentIndex().row() == m_row;
        const QRect inView = m_list->visualRect(index());
        state.invisible = !m_list->isVisible();
        // A row scrolled out of the viewport reports offscreen while still valid.
        state.offscreen = !m_list->viewport()->rect().intersects(inView);
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // A cell of a table of one column.
    bool isSelected() const override
    {
        // Selection is looked up under the list's root index, the same parent that index() uses.
        return isValid() && m_list->selectionModel()->isRowSelected(m_row, m_list->rootIndex());
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    QStringList actionNames() const override
    {
        return {pressAction(), setFocusAction()};
    }
    void doAction(const QString &action) override
    {
        // Any other action name, or a row that no longer exists, does nothing; both known actions
        // focus the list first and then choose the row.
        if (!isValid() || (action != pressAction() && action != setFocusAction()))
            return;
        m_list->setFocus(Qt::OtherFocusReason);
        m_list->chooseRow(m_row);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Column 0 under the root index, since the list is treated as one column.
    QModelIndex index() const { return m_list->model()->index(m_row, 0, m_list->rootIndex()); }

    QPointer<ListBox> m_list;
    int m_row;
};

// A list box: a list whose rows are its children, offered to assistive tools as a
// table of one column so that they can read and set its one selected row.
class ListAccessible final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit ListAccessible(ListBox *list) : QAccessibleWidget(list, QAccessible::List) {}

    // Row interfaces registered by child() are deleted with the list's interface.
    ~ListAccessible() override { forgetRows(); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return rowCount(); }

    // Rows are made on first request and their ids cached, so asking twice for a row returns the
    // same interface until the cache is renumbered or dropped.
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (const auto found = m_rows.constFind(index); found != m_rows.cend())
            return QAccessible::accessibleInterface(*found);
        auto *row = new ListRowAccessible(list(), index);
        m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    // Only cached rows can be found; an interface that was never handed out by child() gives -1.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }

    // Screen coordinates are mapped into the viewport, and a point over no row gives no child.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint inView = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list()->indexAt(inView);
        return index.isValid() ? child(index.row()) : nullptr;
    }

    // No child has focus unless the list itself has focus and has a current row.
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = list()->currentIndex();
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

    // The table of one column.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        // Any column but 0 has no cell.
        return column == 0 ? child(row) : nullptr;
    }
    int selectedCellCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        // Rows for which child() gives nothing are skipped.
        for (const int row : selectedRows()) {
            if (QAccessibleInterface *cell = child(row))
                cells << cell;
        }
        return cells;
    }
    QString columnDescription(int) const override { return QString(); }
    QString rowDescription(int) const override { return QString(); }
    int columnCount() const override { return 1; }
    int rowCount() const override
    {
        const QAbstractItemModel *model = list()->model();
        // Without a model the table has no rows.
        return model ? model->rowCount(list()->rootIndex()) : 0;
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        // A list with no selection model reports no selected rows.
        if (!list()->selectionModel())
            return rows;
        for (const QModelIndex &index : list()->selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    // Selecting a row is what a click on it does, but the focus stays where it is.
    bool selectRow(int row) override
    {
        // Out-of-range rows and a disabled list refuse the selection and return false.
        if (row < 0 || row >= rowCount() || !list()->isEnabled())
            return false;
        list()->chooseRow(row);
        return true;
    }
    // A list box cannot be emptied of its selection by the user.
    bool unselectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    // Row interfaces stay with their records when rows come and go above them.
    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        // Inserting rows 2 to 3 gives count 2, and a cached row 5 becomes 7; removing them deletes
        // cached rows 2 and 3 and turns 5 into 3, while row 1 is untouched either way. A reset or
        // a column change drops the whole cache, so child() makes fresh rows. DataChanged keeps
        // the cache, since row text is read when asked.
        switch (event->modelChangeType()) {
        case QAccessibleTableModelChangeEvent::RowsInserted:
            moveRows(event->firstRow(), event->lastRow() - event->firstRow() + 1, false);
            break;
        case QAccessibleTableModelChangeEvent::RowsRemoved:
            moveRows(event->firstRow(), event->lastRow() - event->firstRow() + 1, true);
            break;
        case QAccessibleTableModelChangeEvent::ModelReset:
        case QAccessibleTableModelChangeEvent::ColumnsInserted:
        case QAccessibleTableModelChangeEvent::ColumnsRemoved:
            forgetRows();
            break;
        case QAccessibleTableModelChangeEvent::DataChanged:
            break;
        }
    }

private:
    // The widget is always the ListBox passed to the constructor.
    ListBox *list() const { return static_cast<ListBox *>(widget()); }

    void forgetRows()
    {
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
        m_rows.clear();
    }

    void moveRows(int first, int count, bool removed)
    {
        // A new hash is built rather than rekeying in place, because a shifted key could collide
        // with an entry not yet visited.
        QHash<int, QAccessible::Id> moved;
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            int row = it.key();
            if (removed && row >= first && row < first + count) {
                QAccessible::deleteAccessibleInterface(it.value());
                continue;
            }
            // Inserted rows push every row at or after first down by count; removed rows pull only
            // those after the removed block up by count.
            if (row >= first)
                row += removed ? (row >= first + count ? -count : 0) : count;
            // Every id in m_rows was registered from a ListRowAccessible in child(), which is what
            // makes this cast hold.
            static_cast<ListRowAccessible *>(QAccessible::accessibleInterface(it.value()))->setRow(row);
            moved.insert(row, it.value());
        }
        m_rows = moved;
    }

    // The cache is mutable because the const child() fills it.
    mutable QHash<int, QAccessible::Id> m_rows;
};

// A label that shows a value under a caption of its own ("Name" over the character's
// name): named by the caption, its text is the value.
class CaptionedValueAccessible final : public QAccessibleWidget
{
public:
    explicit CaptionedValueAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *label = static_cast<const QLabel *>(widget());
        // Both the value and the description give the label's text, while the name comes from the
        // base class, which reads the accessible name set by nameByCaption.
        if (t == QAccessible::Value || t == QAccessible::Description)
            return label->text();
        return QAccessibleWidget::text(t);
    }
};

// Text that a widget paints itself, offered read-only.
class ShownTextAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    // The callback is called on every text query, so the text offered is whatever the widget would
    // paint at that moment.
    ShownTextAccessible(QWidget *widget, std::function<QString()> text)
        : QAccessibleWidget(widget, QAccessible::StaticText), m_text(std::move(text))
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return m_text();
        return QAccessibleWidget::text(t);
    }

    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // With text "Hello", the range (1, -1) gives "ello" and (3, 10) gives "lo". The range (4, 2)
    // clamps the end up to 4 and gives "".
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = m_text();
        const qsizetype start = std::clamp<qsizetype>(startOffset, 0, all.size());
        const qsizetype end = endOffset < 0 ? all.size() : std::clamp<qsizetype>(endOffset, start, all.size());
        return all.sliced(start, end - start);
    }
    // The callback runs again here, so the count matches the current text.
    int characterCount() const override { return int(m_text().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    std::function<QString()> m_text;
};

QHash<const QObject *, std::function<QString()>> &shownTexts()
{
    // Keys are widget pointers, and each entry is removed when its widget is destroyed (see
    // showsText).
    static QHash<const QObject *, std::function<QString()>> texts;
    return texts;
}

// The five forms and the tool windows beside the editor, by class name; a message
// box or dialog has its own interface.
bool isForm(const QString &className)
{
    // Only exact class names match, so a subclass of one of these forms gets no Window interface
    // here.
    for (const char *form : {"frmSplash", "frmWho", "frmAddnode", "frmSelect", "frmHelp", "frmPreview",
                             "frmStatistics", "frmCheck"}) {
        if (className == QLatin1StringView(form))
            return true;
    }
    return false;
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Returning nullptr leaves the object to Qt's own interfaces.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == u"ListBox")
        return new ListAccessible(static_cast<ListBox *>(object));
    // A registered widget gets shown text whatever its class, ahead of the label check below.
    if (const auto shown = shownTexts().constFind(object); shown != shownTexts().cend())
        return new ShownTextAccessible(static_cast<QWidget *>(object), *shown);
    // Only a label that already has an accessible name is treated as captioned; other labels fall
    // through to Qt's own interface.
    if (className == u"QLabel" && !static_cast<QLabel *>(object)->accessibleName().isEmpty())
        return new CaptionedValueAccessible(static_cast<QLabel *>(object));
    if (isForm(className))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

namespace Accessibility {

void install()
{
    // The function-local static runs the lambda once, so repeated install() calls register the
    // factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void showsText(QWidget *widget, const QString &name, std::function<QString()> text)
{
    // The factory is installed first so that the interface made after this call comes from it.
    install();
    shownTexts().insert(widget, std::move(text));
    // The widget pointer is used only as a key here, never dereferenced.
    QObject::connect(widget, &QObject::destroyed, [widget] { shownTexts().remove(widget); });
    // An interface already made for this widget does not come from the shown-text branch, so it is
    // deleted to make the next query go through the factory.
    if (const QAccessible::Id id = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(widget)))
        QAccessible::deleteAccessibleInterface(id);
    widget->setAccessibleName(name);
}

void nameByCaption(QLabel *label, const QString &caption)
{
    install();
    // An interface made before the name was set is a plain label's.
    if (const QAccessible::Id id = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(label)))
        QAccessible::deleteAccessibleInterface(id);
    // The name is set after the old interface is deleted, so the factory sees a non-empty name and
    // makes a CaptionedValueAccessible.
    label->setAccessibleName(caption);
}

} // namespace Accessibility
