#pragma once

#include <QAbstractProxyModel>
#include <QString>

#include <vector>

class RecordsTableModel;

// The records table's rows as the author filters and sorts them: a text that
// the key or the text holds (as typed, case ignored), a character, a
// situation and a status, all combined; sorted by a column, or in store order.
//
// Not a QSortFilterProxyModel: that one tells a filter change as one removal
// or insertion per run of rows, each moving its whole mapping, so a filter
// that keeps every other record of 32767 took 120 to 240 ms (measured with no
// view at all), far past one frame. Here a filter change is one pass over the
// rows in their sorted order and one reset: about as long as one plain pass
// over the keys and texts (bench_records, "records table filter change").
// A stored text keeps its row where it stands until the next filter or sort,
// so that the row the author works on does not jump away; a record that comes
// or goes is inserted or removed as a row, a batch of them sorts and filters
// everything again.
class RecordsTableFilter final : public QAbstractProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordsTableFilter)

public:
    enum class Status { All, Empty, Filled, WithProblems };

    explicit RecordsTableFilter(RecordsTableModel *records, QObject *parent = nullptr);

    RecordsTableModel *records() const { return m_records; }

    // Each narrows the rows at once; an empty text, -1 and Status::All let all through.
    void setText(const QString &text);
    // An index into RecordsTableModel::characterNames().
    void setCharacter(int character);
    // An index into records::SituationWords.
    void setSituation(int situation);
    void setStatus(Status status);
    QString text() const { return m_text; }
    int character() const { return m_character; }
    int situation() const { return m_situation; }
    Status status() const { return m_status; }

    // By a column; column -1 is store order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The store row of a shown row, and the shown row of a store row (-1 when filtered out).
    int storeRow(int row) const;
    int rowOfStoreRow(int storeRow) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    void setSourceModel(QAbstractItemModel *) override;

private:
    bool accepts(int storeRow) const;
    // Whether store row a comes before store row b in the sorted order.
    bool before(int a, int b) const;
    // The same, with the rows' comparison by the sort column already made
    // (below zero: a's value comes first).
    bool before(int order, int a, int b) const;
    void sortAll();
    void filterAll();
    void refilter(bool sortAgain = false);
    void indexShownRows();
    void insertStoreRows(int first, int last);
    void removeStoreRows(int first, int last);

    RecordsTableModel *m_records;
    QString m_text;
    int m_character = -1;
    int m_situation = -1;
    Status m_status = Status::All;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // Every store row in the sorted order; the shown ones among them; and each
    // store row's shown row or -1.
    std::vector<int> m_sorted;
    std::vector<int> m_shown;
    std::vector<int> m_shownRowOf;
};
