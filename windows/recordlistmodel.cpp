/*
 * Shows one column of the record store, either keys or texts, as a flat list model. The store is
 * fetched through a function on every call. The row count is cached and changes only when redraw()
 * resets the model, so the list follows the store only after a redraw.
 */
#include "recordlistmodel.h"

#include "speechdictionary.h"

RecordListModel::RecordListModel(std::function<const records::SpeechDictionary &()> store,
                                 Column column, QObject *parent)
    : QAbstractListModel(parent), m_store(std::move(store)), m_column(column)
{
}

void RecordListModel::redraw()
{
    beginResetModel();
    m_rows = m_store().Count();
    endResetModel();
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    const records::SpeechDictionary &store = m_store();
    // The store may have shrunk since the last redraw, so a row past its end shows nothing.
    if (!index.isValid() || index.row() >= store.Count())
        return {};
    const QString &value = m_column == Column::Keys ? store.keyAt(index.row())
                                                    : store.itemAt(index.row());
    if (role == RecordRole)
        return value;
    if (role != Qt::DisplayRole)
        return {};
    if (!value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    // A list row has one line: typed line breaks show as a visible mark.
    QString shown = value;
    return shown.replace(u"\r\n"_qs, u"\u21b5"_qs).replace(u'\n', u'\u21b5').replace(u'\r', u'\u21b5');
}
