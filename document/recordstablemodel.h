#pragma once

#include "records/textmeasure.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class SpeechDocument;

// The records as one table for the records table window: key, text, shown
// characters and status (EMPTY, or the check's problems with the text, those
// over the speech box's limits included). It reads the store directly and
// follows the document row by row, as the editor's lists do; only a
// replacement of every record resets it. What the filters and the status
// need of every row (characters, status, the key's character and situation)
// is worked out once per change of that row, so that a filter change over
// 32767 records is one pass over small numbers and the strings themselves.
class RecordsTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordsTableModel)

public:
    enum Column { KeyColumn, TextColumn, CharactersColumn, StatusColumn, ColumnCount };

    // The row's exact key or text, line breaks included; the characters as a number.
    static constexpr int RecordRole = Qt::UserRole;

    // Why a text was not stored under a record's key.
    struct StoreResult
    {
        enum class Status {
            Stored,
            Unchanged,       // the record holds that text already: no step
            Gone,            // the record is no longer there
            Unrepresentable, // Windows-1252 cannot store a character of the text
            Ambiguous,       // the record would read back from the file as something else
        };
        Status status = Status::Stored;
        QString key;
        QString reason; // for Ambiguous: why

        bool refused() const { return status == Status::Unrepresentable || status == Status::Ambiguous; }
    };

    explicit RecordsTableModel(SpeechDocument &document, QObject *parent = nullptr);

    const SpeechDocument &document() const { return m_document; }

    // The speech box's size: texts over it show it in their status.
    records::BoxLimits limits() const { return m_limits; }
    void setLimits(const records::BoxLimits &limits);

    // What storing `text` under the record of `row` would meet, without storing it.
    StoreResult checkText(int row, const QString &text) const;
    // Stores `text` under the record of `row` as one step of the document's
    // history, unless the speech file could not hold it.
    StoreResult storeText(int row, const QString &text);

    // The row's facts, for the filters and sorting.
    bool isEmptyText(int row) const { return m_facts[std::size_t(row)].status == EmptyStatus; }
    bool hasProblems(int row) const { return m_facts[std::size_t(row)].status == ProblemStatus; }
    int characters(int row) const { return m_facts[std::size_t(row)].characters; }
    // An index into characterNames(), or -1 for a key that names no character.
    int characterOf(int row) const { return m_facts[std::size_t(row)].character; }
    // An index into records::SituationWords, or -1.
    int situationOf(int row) const { return m_facts[std::size_t(row)].situation; }
    // Every character name that a key has named, in the order first met.
    const QStringList &characterNames() const { return m_characterNames; }
    // The status as shown: "EMPTY", the problems, or nothing.
    QString statusText(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The text column only; false when the text was refused or the record is gone.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    // A character name that no key had named before appeared.
    void characterNamesChanged();

private:
    enum Status : quint8 { NoStatus, EmptyStatus, ProblemStatus };

    struct RowFacts
    {
        int characters = 0;
        qint16 character = -1;
        qint8 situation = -1;
        Status status = NoStatus;
    };

    // The character and situation of the row's key.
    RowFacts keyFactsOf(int row);
    // The characters and status of the row's text.
    void updateText(int row);
    void resetAll();

    SpeechDocument &m_document;
    records::BoxLimits m_limits;
    std::vector<RowFacts> m_facts;
    QStringList m_characterNames;
};
