#pragma once

#include <QAbstractListModel>

class SpeechDocument;

// One column of the records, keys or texts, for a list view. It reads the
// store directly, so 32767 rows copy nothing, and follows the document row by
// row: a stored text is a change of its row, a removed record a removed row, a
// batch inserted rows; only a replacement of every record resets the list.
class RecordListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordListModel)

public:
    enum class Column { Keys, Items };

    RecordListModel(const SpeechDocument &document, Column column, QObject *parent = nullptr);

    // Removes every row and adds one row per record.
    void redraw();

    // The view asks for the index of every row each time it lays the list out:
    // answered without the base class's rowCount and columnCount calls.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The row's exact key or text, line breaks included.
    static constexpr int RecordRole = Qt::UserRole;

private:
    const SpeechDocument &m_document;
    Column m_column;
    int m_rows = 0;
};
