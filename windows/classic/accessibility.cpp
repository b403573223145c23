#include "windows/classic/accessibility.h"

#include "windows/classic/listbox.h"

#include <QAbstractItemModel>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <cstring>

namespace {

class ListRowAccessible final : public QAccessibleInterface
{
public:
    ListRowAccessible(ListBox *list, int row) : m_list(list), m_row(row) {}

    bool isValid() const override
    {
        return m_list && m_list->model() && m_row < m_list->model()->rowCount();
    }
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
        return index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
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
        state.selected = m_list->selectionModel()->isRowSelected(m_row, QModelIndex());
        state.focused = m_list->hasFocus() && m_list->currentIndex().row() == m_row;
        const QRect inView = m_list->visualRect(index());
        state.invisible = !m_list->isVisible();
        state.offscreen = !m_list->viewport()->rect().intersects(inView);
        return state;
    }

private:
    QModelIndex index() const { return m_list->model()->index(m_row, 0); }

    QPointer<ListBox> m_list;
    int m_row;
};

class ListAccessible final : public QAccessibleWidget
{
public:
    explicit ListAccessible(ListBox *list) : QAccessibleWidget(list, QAccessible::List) {}

    ~ListAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        const QAbstractItemModel *model = list()->model();
        return model ? model->rowCount() : 0;
    }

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

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint inView = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list()->indexAt(inView);
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = list()->currentIndex();
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    ListBox *list() const { return static_cast<ListBox *>(widget()); }

    mutable QHash<int, QAccessible::Id> m_rows;
};

// The five forms by class name; a message box or dialog has its own interface.
bool isForm(const QString &className)
{
    for (const char *form : {"frmSplash", "frmWho", "frmAddnode", "frmSelect", "frmHelp"}) {
        if (className == QLatin1StringView(form))
            return true;
    }
    return false;
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == u"ListBox")
        return new ListAccessible(static_cast<ListBox *>(object));
    if (isForm(className))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

namespace Accessibility {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace Accessibility
