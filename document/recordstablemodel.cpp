/*
 * Presents the document's records as a four-column table and keeps a RowFacts entry per store row
 * in m_facts: characters, status, and the key's character and situation. These follow the
 * document's signals row by row, so filters read numbers rather than strings. Character names are
 * collected in first-met order as keys are parsed. A problem status keeps only its kind, and the
 * problem text is rebuilt when asked for. An edit goes through setData, storeText and checkText to
 * the document, whose textChanged signal then refreshes the row's facts.
 */
#include "document/recordstablemodel.h"

#include "document/speechdocument.h"
#include "records/nodekeys.h"
#include "records/speechcheck.h"
#include "records/speechfile.h"
#include "records/windows1252.h"

#include <algorithm>

namespace {

// A row shows one line of what fits on a screen, as the editor's lists do.
constexpr qsizetype ShownLength = 512;

// For example, a 600-character text shows its first 512 characters and an ellipsis, and "a\r\nb"
// shows as "a↵b".
QString shownText(const QString &text)
{
    const bool cut = text.size() > ShownLength;
    if (!cut && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString shown = cut ? text.first(ShownLength) + u'\u2026' : text;
    // Typed line breaks show as a mark of their own; "\n" markers are shown as typed.
    return shown.replace(u"\r\n"_qs, u"\u21b5"_qs).replace(u'\n', u'\u21b5').replace(u'\r', u'\u21b5');
}

} // namespace

RecordsTableModel::RecordsTableModel(SpeechDocument &document, QObject *parent)
    : QAbstractTableModel(parent), m_document(document)
{
    resetAll();
    connect(&document, &SpeechDocument::textChanged, this, [this](int row) {
        if (row < 0 || row >= int(m_facts.size()))
            return;
        // The key is unchanged, so the character and situation are kept; characters and status
        // come from the text, hence the signal from TextColumn to StatusColumn.
        updateText(row);
        emit dataChanged(index(row, TextColumn), index(row, StatusColumn));
    });
    // The store has changed already when these come: the facts follow it first.
    connect(&document, &SpeechDocument::rowsInserted, this, [this](int first, int last) {
        beginInsertRows({}, first, last);
        // Placeholders shift later facts to their new rows first; keyFactsOf reads store rows that
        // already hold the new records.
        m_facts.insert(m_facts.begin() + first, std::size_t(last - first + 1), RowFacts());
        // The name count from before, so the signal fires only when a new name was added.
        const qsizetype names = m_characterNames.size();
        for (int row = first; row <= last; ++row) {
            m_facts[std::size_t(row)] = keyFactsOf(row);
            updateText(row);
        }
        endInsertRows();
        if (m_characterNames.size() != names)
            emit characterNamesChanged();
    });
    connect(&document, &SpeechDocument::rowsRemoved, this, [this](int first, int last) {
        beginRemoveRows({}, first, last);
        // last is inclusive, hence last + 1.
        m_facts.erase(m_facts.begin() + first, m_facts.begin() + last + 1);
        endRemoveRows();
    });
    connect(&document, &SpeechDocument::allReplaced, this, [this] {
        beginResetModel();
        resetAll();
        endResetModel();
        // The names are rebuilt from scratch, so this is signalled every time.
        emit characterNamesChanged();
    });
}

void RecordsTableModel::setLimits(const records::BoxLimits &limits)
{
    if (limits == m_limits)
        return;
    m_limits = limits;
    // With no rows there is nothing to signal, and index(-1, ...) would be meaningless.
    if (m_facts.empty())
        return;
    for (int row = 0; row < int(m_facts.size()); ++row)
        updateText(row);
    emit dataChanged(index(0, CharactersColumn), index(int(m_facts.size()) - 1, StatusColumn));
}

void RecordsTableModel::resetAll()
{
    // Cleared so that indices restart at 0 in this store's first-met order.
    m_characterNames.clear();
    const int count = m_document.count();
    m_facts.assign(std::size_t(count), RowFacts());
    for (int row = 0; row < count; ++row) {
        m_facts[std::size_t(row)] = keyFactsOf(row);
        updateText(row);
    }
}

RecordsTableModel::RowFacts RecordsTableModel::keyFactsOf(int row)
{
    RowFacts facts;
    // A key that ParseNodeKey rejects keeps -1 for both character and situation.
    if (const auto parts = records::ParseNodeKey(m_document.records().keyAt(row))) {
        const auto situation = std::find(records::SituationWords.begin(), records::SituationWords.end(),
                                         parts->situation);
        facts.situation = qint8(situation - records::SituationWords.begin());
        // Records of one character mostly stand together: the last name is the likeliest.
        qsizetype name = m_characterNames.isEmpty() || m_characterNames.last() != parts->name
            ? m_characterNames.indexOf(parts->name)
            : m_characterNames.size() - 1;
        if (name < 0) {
            m_characterNames << parts->name.toString();
            name = m_characterNames.size() - 1;
        }
        // The name count cannot exceed the row count, which fits qint16's range up to 32767.
        facts.character = qint16(name);
    }
    return facts;
}

void RecordsTableModel::updateText(int row)
{
    const QString &value = m_document.records().itemAt(row);
    RowFacts &facts = m_facts[std::size_t(row)];
    facts.characters = records::MeasureText(value).characters;
    // Exactly EmptyNodeText is EMPTY, no problems is no status, and anything else is a problem;
    // the problem list itself is not kept.
    facts.status = value == records::EmptyNodeText ? EmptyStatus
        : records::TextProblems(value, m_limits).isEmpty() ? NoStatus
                                                            : ProblemStatus;
}

QString RecordsTableModel::statusText(int row) const
{
    switch (m_facts[std::size_t(row)].status) {
    case NoStatus:
        return {};
    case EmptyStatus:
        return records::EmptyNodeText.toString();
    case ProblemStatus:
        break;
    }
    // Rebuilt at each call and joined with "; ", at the cost of running the check again.
    return records::TextProblems(m_document.records().itemAt(row), m_limits).join(u"; "_qs);
}

RecordsTableModel::StoreResult RecordsTableModel::checkText(int row, const QString &text) const
{
    const records::SpeechDictionary &store = m_document.records();
    // Checks run in this order, so an unrepresentable text is refused even when it equals the
    // stored one.
    if (row < 0 || row >= store.Count())
        return {StoreResult::Status::Gone, {}, {}};
    const QString &key = store.keyAt(row);
    if (!records::AllInWindows1252(text))
        return {StoreResult::Status::Unrepresentable, key, {}};
    if (const QString reason = records::MisreadReason(key, text); !reason.isNull())
        return {StoreResult::Status::Ambiguous, key, reason};
    if (store.itemAt(row) == text)
        return {StoreResult::Status::Unchanged, key, {}};
    return {StoreResult::Status::Stored, key, {}};
}

RecordsTableModel::StoreResult RecordsTableModel::storeText(int row, const QString &text)
{
    const StoreResult result = checkText(row, text);
    if (result.status == StoreResult::Status::Stored)
        m_document.storeText(result.key, text);
    return result;
}

int RecordsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_facts.size());
}

int RecordsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordsTableModel::data(const QModelIndex &index, int role) const
{
    const records::SpeechDictionary &store = m_document.records();
    // Both counts are checked, since the store changes before the signals bring m_facts up to
    // date.
    if (!index.isValid() || index.row() >= int(m_facts.size()) || index.row() >= store.Count())
        return {};
    const int row = index.row();
    switch (index.column()) {
    case KeyColumn:
        if (role == Qt::DisplayRole || role == RecordRole || role == Qt::ToolTipRole)
            return store.keyAt(row);
        break;
    case TextColumn:
        // Editing starts from the exact text, not the shortened display.
        if (role == RecordRole || role == Qt::EditRole)
            return store.itemAt(row);
        if (role == Qt::DisplayRole)
            return shownText(store.itemAt(row));
        break;
    case CharactersColumn:
        if (role == Qt::DisplayRole || role == RecordRole)
            return characters(row);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case StatusColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == RecordRole)
            return statusText(row);
        break;
    default:
        break;
    }
    return {};
}

QVariant RecordsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case KeyColumn:
        return u"Key"_qs;
    case TextColumn:
        return u"Text"_qs;
    case CharactersColumn:
        return u"Characters"_qs;
    case StatusColumn:
        return u"Status"_qs;
    default:
        return {};
    }
}

Qt::ItemFlags RecordsTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Keys are what the game looks texts up by: they are made, never typed here.
    if (index.isValid() && index.column() == TextColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool RecordsTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != TextColumn || role != Qt::EditRole)
        return false;
    const StoreResult result = storeText(index.row(), value.toString());
    // Unchanged counts as accepted; a gone record or a refused text returns false.
    return result.status == StoreResult::Status::Stored || result.status == StoreResult::Status::Unchanged;
}
