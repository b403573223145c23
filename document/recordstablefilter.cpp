/*
 * Shows the table model's rows filtered and sorted through three vectors: m_sorted holds every
 * store row in sort order, m_shown the accepted ones in that same order, and m_shownRowOf maps
 * each store row back to its shown row. sortAll must run before filterAll, which walks m_sorted,
 * and indexShownRows must follow every change of m_shown. Filter setters and source resets rebuild
 * m_shown under a model reset. A sort moves the persistent indexes under a layout change. A single
 * source row inserted or removed is patched in place, while a range of rows sorts and filters
 * everything again.
 */
#include "document/recordstablefilter.h"

#include "document/recordstablemodel.h"
#include "document/speechdocument.h"

#include <algorithm>

RecordsTableFilter::RecordsTableFilter(RecordsTableModel *records, QObject *parent)
    : QAbstractProxyModel(parent), m_records(records)
{
    // The base class's setter, since this class's own override ignores every model.
    QAbstractProxyModel::setSourceModel(records);
    sortAll();
    filterAll();
    // A source reset may change every row, so it sorts again as well as filtering.
    connect(records, &QAbstractItemModel::modelReset, this, [this] { refilter(true); });
    connect(records, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { insertStoreRows(first, last); });
    connect(records, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { removeStoreRows(first, last); });
    connect(records, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // One stored text, or every status after the limits changed.
                if (bottomRight.row() - topLeft.row() > 64) {
                    if (!m_shown.empty())
                        emit dataChanged(index(0, topLeft.column()),
                                         index(int(m_shown.size()) - 1, bottomRight.column()), roles);
                    return;
                }
                // Filtered-out rows map to -1 and are skipped; a changed row keeps its shown place
                // even if it no longer sorts or filters that way.
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                    if (const int shown = rowOfStoreRow(row); shown >= 0)
                        emit dataChanged(index(shown, topLeft.column()), index(shown, bottomRight.column()), roles);
                }
            });
}

void RecordsTableFilter::setSourceModel(QAbstractItemModel *)
{
    // The records it was made over are its only source.
}

void RecordsTableFilter::setText(const QString &text)
{
    // An unchanged value returns early, so no reset reaches the views.
    if (text == m_text)
        return;
    m_text = text;
    refilter();
}

void RecordsTableFilter::setCharacter(int character)
{
    if (character == m_character)
        return;
    m_character = character;
    refilter();
}

void RecordsTableFilter::setSituation(int situation)
{
    if (situation == m_situation)
        return;
    m_situation = situation;
    refilter();
}

void RecordsTableFilter::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    refilter();
}

void RecordsTableFilter::sort(int column, Qt::SortOrder order)
{
    // Any out-of-range column means store order, whose direction does not matter, so a repeated
    // store order returns early.
    if (column < 0 || column >= RecordsTableModel::ColumnCount)
        column = -1;
    if (column == m_sortColumn && (column < 0 || order == m_sortOrder))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as a view's selection, are remembered by store row and found again
    // after sorting; the filter itself is unchanged, so the same rows stay shown.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> storeRows;
    storeRows.reserve(std::size_t(before.size()));
    for (const QModelIndex &index : before)
        storeRows.push_back(storeRow(index.row()));
    m_sortColumn = column;
    m_sortOrder = order;
    sortAll();
    // m_shown follows m_sorted's order, so it must be rebuilt after every sort.
    filterAll();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(rowOfStoreRow(storeRows[std::size_t(i)]), before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int RecordsTableFilter::storeRow(int row) const
{
    // Out of range gives -1, which index() and the source's index() turn into an invalid index.
    return row >= 0 && row < int(m_shown.size()) ? m_shown[std::size_t(row)] : -1;
}

int RecordsTableFilter::rowOfStoreRow(int storeRow) const
{
    return storeRow >= 0 && storeRow < int(m_shownRowOf.size()) ? m_shownRowOf[std::size_t(storeRow)] : -1;
}

bool RecordsTableFilter::accepts(int storeRow) const
{
    // Status, character and situation are read from the model's precomputed facts; the
    // case-insensitive substring search over key and text comes last, reached only by rows that
    // passed them.
    switch (m_status) {
    case Status::All:
        break;
    case Status::Empty:
        if (!m_records->isEmptyText(storeRow))
            return false;
        break;
    case Status::Filled:
        if (m_records->isEmptyText(storeRow))
            return false;
        break;
    case Status::WithProblems:
        if (!m_records->hasProblems(storeRow))
            return false;
        break;
    }
    // -1 for character or situation accepts any.
    if (m_character >= 0 && m_records->characterOf(storeRow) != m_character)
        return false;
    if (m_situation >= 0 && m_records->situationOf(storeRow) != m_situation)
        return false;
    if (m_text.isEmpty())
        return true;
    const records::SpeechDictionary &store = m_records->document().records();
    return store.keyAt(storeRow).contains(m_text, Qt::CaseInsensitive)
        || store.itemAt(storeRow).contains(m_text, Qt::CaseInsensitive);
}

bool RecordsTableFilter::before(int a, int b) const
{
    const records::SpeechDictionary &store = m_records->document().records();
    int order = 0;
    switch (m_sortColumn) {
    case RecordsTableModel::KeyColumn:
        // For any other column, including -1, order stays 0, so the tie rule leaves store order.
        order = store.keyAt(a).compare(store.keyAt(b), Qt::CaseInsensitive);
        break;
    case RecordsTableModel::TextColumn:
        order = store.itemAt(a).compare(store.itemAt(b), Qt::CaseInsensitive);
        break;
    case RecordsTableModel::CharactersColumn:
        // Only the sign is used: a positive difference puts a after b.
        order = m_records->characters(a) - m_records->characters(b);
        break;
    case RecordsTableModel::StatusColumn:
        order = m_records->statusText(a).compare(m_records->statusText(b), Qt::CaseInsensitive);
        break;
    default:
        break;
    }
    return before(order, a, b);
}

bool RecordsTableFilter::before(int order, int a, int b) const
{
    // For example, a compare result of 3 in descending order becomes -3, so a comes first.
    if (m_sortOrder == Qt::DescendingOrder)
        order = -order;
    // Equal rows keep their store order, whichever way the column runs.
    return order != 0 ? order < 0 : a < b;
}

void RecordsTableFilter::sortAll()
{
    const int count = m_records->rowCount();
    m_sorted.resize(std::size_t(count));
    // Store order is the identity, kept when there is no sort column.
    for (int row = 0; row < count; ++row)
        m_sorted[std::size_t(row)] = row;
    if (m_sortColumn < 0)
        return;
    if (m_sortColumn == RecordsTableModel::StatusColumn) {
        // Each status is worked out once, not at every comparison.
        std::vector<QString> statuses(m_sorted.size());
        for (int row = 0; row < count; ++row)
            statuses[std::size_t(row)] = m_records->statusText(row);
        std::sort(m_sorted.begin(), m_sorted.end(), [&](int a, int b) {
            return before(statuses[std::size_t(a)].compare(statuses[std::size_t(b)], Qt::CaseInsensitive), a, b);
        });
        return;
    }
    std::sort(m_sorted.begin(), m_sorted.end(), [this](int a, int b) { return before(a, b); });
}

void RecordsTableFilter::filterAll()
{
    m_shown.clear();
    m_shown.reserve(m_sorted.size());
    for (const int row : m_sorted) {
        if (accepts(row))
            m_shown.push_back(row);
    }
    indexShownRows();
}

void RecordsTableFilter::indexShownRows()
{
    // Sized to every store row; rows not in m_shown stay -1.
    m_shownRowOf.assign(m_sorted.size(), -1);
    for (std::size_t row = 0; row < m_shown.size(); ++row)
        m_shownRowOf[std::size_t(m_shown[row])] = int(row);
}

void RecordsTableFilter::refilter(bool sortAgain)
{
    // One reset covers any change in which rows are shown, however many that is.
    beginResetModel();
    if (sortAgain)
        sortAll();
    filterAll();
    endResetModel();
}

void RecordsTableFilter::insertStoreRows(int first, int last)
{
    // A batch, or an undo that brings many back: one pass over everything.
    if (last > first) {
        // The source has already inserted the rows, so a full re-sort reads consistent facts.
        refilter(true);
        return;
    }
    const int row = first;
    // Store rows at or past the insertion point move down by one. For example, inserting at row 5
    // turns 5 into 6 and 7 into 8, which frees 5 for the new record.
    for (std::vector<int> *rows : {&m_sorted, &m_shown}) {
        for (int &at : *rows) {
            if (at >= row)
                ++at;
        }
    }
    // A linear search: a stored text may have left the sorted order where it
    // stood. The new row's status is worked out once, not at every comparison.
    const bool byStatus = m_sortColumn == RecordsTableModel::StatusColumn;
    const QString status = byStatus ? m_records->statusText(row) : QString();
    // The first existing row that the new row sorts before; end() appends.
    const auto place = [&](std::vector<int> &rows) {
        return std::find_if(rows.begin(), rows.end(), [&](int other) {
            return byStatus ? before(status.compare(m_records->statusText(other), Qt::CaseInsensitive), row, other)
                            : before(row, other);
        });
    };
    // Every store row enters m_sorted, accepted or not, so a later filter change can show it.
    m_sorted.insert(place(m_sorted), row);
    if (accepts(row)) {
        const auto at = place(m_shown);
        const int shown = int(at - m_shown.begin());
        // begin is called before m_shown changes, and the mapping is rebuilt before endInsertRows,
        // so views that react see a consistent mapping.
        beginInsertRows({}, shown, shown);
        m_shown.insert(at, row);
        indexShownRows();
        endInsertRows();
    } else {
        // Nothing new is shown, but the shifted store rows still need their mapping rebuilt.
        indexShownRows();
    }
}

void RecordsTableFilter::removeStoreRows(int first, int last)
{
    if (last > first) {
        refilter(true);
        return;
    }
    const int row = first;
    // The old mapping is still in place here, so it finds the removed row's shown position.
    if (const int shown = rowOfStoreRow(row); shown >= 0) {
        beginRemoveRows({}, shown, shown);
        m_shown.erase(m_shown.begin() + shown);
        endRemoveRows();
    }
    std::erase(m_sorted, row);
    // Store rows past the removed one move up by one, matching the source's new numbering.
    for (std::vector<int> *rows : {&m_sorted, &m_shown}) {
        for (int &at : *rows) {
            if (at > row)
                --at;
        }
    }
    indexShownRows();
}

QModelIndex RecordsTableFilter::index(int row, int column, const QModelIndex &parent) const
{
    // Only shown rows and real columns give an index; the tree is flat.
    if (parent.isValid() || row < 0 || row >= int(m_shown.size()) || column < 0
        || column >= RecordsTableModel::ColumnCount)
        return {};
    return createIndex(row, column);
}

QModelIndex RecordsTableFilter::parent(const QModelIndex &) const
{
    return {};
}

int RecordsTableFilter::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int RecordsTableFilter::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RecordsTableModel::ColumnCount;
}

QModelIndex RecordsTableFilter::mapToSource(const QModelIndex &proxyIndex) const
{
    // An index of another model maps to nothing.
    if (!proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    return m_records->index(storeRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex RecordsTableFilter::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // A source row that is filtered out maps to row -1, which gives an invalid index.
    return index(rowOfStoreRow(sourceIndex.row()), sourceIndex.column());
}
