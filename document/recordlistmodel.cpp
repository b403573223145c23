#include "document/recordlistmodel.h"

#include "document/speechdocument.h"

RecordListModel::RecordListModel(const SpeechDocument &document, Column column, QObject *parent)
    : QAbstractListModel(parent), m_document(document), m_column(column), m_rows(document.count())
{
    connect(&document, &SpeechDocument::textChanged, this, [this](int row) {
        // A key never changes in place: only the texts' rows are redrawn.
        if (m_column == Column::Items && row < m_rows)
            emit dataChanged(index(row), index(row));
    });
    // The store has changed already: the rows counted here are the view's until the end.
    connect(&document, &SpeechDocument::rowsInserted, this, [this](int first, int last) {
        beginInsertRows({}, first, last);
        m_rows += last - first + 1;
        endInsertRows();
    });
    connect(&document, &SpeechDocument::rowsRemoved, this, [this](int first, int last) {
        beginRemoveRows({}, first, last);
        m_rows -= last - first + 1;
        endRemoveRows();
    });
    connect(&document, &SpeechDocument::allReplaced, this, &RecordListModel::redraw);
}

void RecordListModel::redraw()
{
    beginResetModel();
    m_rows = m_document.count();
    endResetModel();
}

QModelIndex RecordListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= m_rows)
        return {};
    return createIndex(row, column);
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    const records::SpeechDictionary &store = m_document.records();
    if (!index.isValid() || index.row() >= store.Count())
        return {};
    const QString &value = m_column == Column::Keys ? store.keyAt(index.row()) : store.itemAt(index.row());
    if (role == RecordRole)
        return value;
    if (role == Qt::ToolTipRole) {
        // The whole key or text, for a row too long for its list, with its line
        // breaks as such; only a text longer than any screen shows is cut.
        constexpr qsizetype TipLength = 4096;
        QString whole = value.size() > TipLength ? value.first(TipLength) + u'\u2026' : value;
        return whole.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n');
    }
    if (role != Qt::DisplayRole)
        return {};
    // A row shows one line of what fits on a screen: laying out a pasted
    // novel for every repaint would stall the list.
    constexpr qsizetype ShownLength = 512;
    const bool cut = value.size() > ShownLength;
    if (!cut && !value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    QString shown = cut ? value.first(ShownLength) + u'\u2026' : value;
    // Typed line breaks show as a visible mark.
    return shown.replace(u"\r\n"_qs, u"\u21b5"_qs).replace(u'\n', u'\u21b5').replace(u'\r', u'\u21b5');
}
