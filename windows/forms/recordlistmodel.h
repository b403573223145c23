#pragma once

#include <QAbstractListModel>

namespace records {
class SpeechDictionary;
}

// One column of the record store, keys or texts, for a list view. It reads the
// store directly, so a redraw of 32767 rows copies nothing; the rows change
// only when the owner redraws, as a list box's rows do.
class RecordListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordListModel)

public:
    enum class Column { Keys, Items };

    RecordListModel(const records::SpeechDictionary &store, Column column,
                    QObject *parent = nullptr);

    // Removes every row and adds one row per record of the store.
    void redraw();

    // The view asks for the index of every row each time it lays the list out:
    // answered without the base class's rowCount and columnCount calls.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The row's exact key or text, line breaks included.
    static constexpr int RecordRole = Qt::UserRole;

private:
    const records::SpeechDictionary &m_store;
    Column m_column;
    int m_rows = 0;
};
