#include "windows/tools/frmcheck.h"

#include "records/speechcheck.h"
#include "windows/forms/frmselect.h"
#include "windows/tools/previewlimits.h"
#include "windows/tools/spellingsupport.h"

#include <QAbstractTableModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

// The live check as rows of a table, one per problem, each read from the
// check when a view asks for it: no copy of the list is kept. rowCount() is
// what the views have been told of, so that they hear of rows before they
// meet them.
class CheckProblemsModel final : public QAbstractTableModel
{
public:
    CheckProblemsModel(const records::SpeechDictionary &store, QObject *parent)
        : QAbstractTableModel(parent), m_store(store)
    {
    }

    const records::LiveStoreCheck &check() const { return m_check; }

    void reset(const records::BoxLimits &limits)
    {
        beginResetModel();
        m_check.reset(m_store, limits, Spelling::activeChecker());
        m_rows = m_check.problemCount();
        endResetModel();
    }

    void textChanged(int row)
    {
        const int at = m_check.firstProblemOf(row);
        const int before = int(m_check.problemsOf(row).size());
        const int lines = linesOf(row);
        m_check.textChanged(m_store, row);
        const int after = int(m_check.problemsOf(row).size());
        if (after < before) {
            beginRemoveRows({}, at + after, at + before - 1);
            m_rows -= before - after;
            endRemoveRows();
        } else if (after > before) {
            beginInsertRows({}, at + before, at + after - 1);
            m_rows += after - before;
            endInsertRows();
        }
        if (std::min(before, after) > 0)
            emit dataChanged(index(at, 0), index(at + std::min(before, after) - 1, ColumnCount - 1));
        if (linesOf(row) != lines)
            renumberFrom(at + after);
    }

    void inserted(int first, int last)
    {
        m_check.inserted(m_store, first, last);
        const int at = m_check.firstProblemOf(first);
        const int end = m_check.firstProblemOf(last + 1);
        if (end > at) {
            beginInsertRows({}, at, end - 1);
            m_rows += end - at;
            endInsertRows();
        }
        renumberFrom(end);
    }

    void removed(int first, int last)
    {
        const int at = m_check.firstProblemOf(first);
        const int end = m_check.firstProblemOf(last + 1);
        if (end > at)
            beginRemoveRows({}, at, end - 1);
        m_check.removed(first, last);
        if (end > at) {
            m_rows -= end - at;
            endRemoveRows();
        }
        renumberFrom(at);
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_check.problemCount())
            return {};
        if (role == Qt::TextAlignmentRole && index.column() == 0)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const records::CheckProblem problem = m_check.problem(m_store, index.row());
        switch (index.column()) {
        case 0:
            return QString::number(problem.line);
        case 1:
            return problem.key;
        default:
            return problem.problem;
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        static const QStringList titles{u"Line"_qs, u"Key"_qs, u"Problem"_qs};
        return titles.value(section);
    }

private:
    static constexpr int ColumnCount = 3;

    int linesOf(int row) const { return m_check.lineOf(row + 1) - m_check.lineOf(row); }

    // The records after a change start on other lines: their problems' line numbers.
    void renumberFrom(int at)
    {
        if (at < m_rows)
            emit dataChanged(index(at, 0), index(m_rows - 1, 0), {Qt::DisplayRole});
    }

    const records::SpeechDictionary &m_store;
    records::LiveStoreCheck m_check;
    int m_rows = 0;
};

frmCheck::frmCheck(frmSelect *editor) : QWidget(editor, Qt::Window), m_editor(editor)
{
    setObjectName(u"frmCheck"_qs);
    setWindowTitle(u"Check Records"_qs);
    // Beside the editor: shown again with it without taking the activation; Escape closes it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    m_model = new CheckProblemsModel(editor->mMyDictionary(), this);
    m_problems = new QTableView(this);
    m_problems->setAccessibleName(u"Problems"_qs);
    m_problems->setObjectName(u"lstProblems"_qs);
    m_problems->setModel(m_model);
    m_problems->setShowGrid(false);
    m_problems->setWordWrap(false);
    m_problems->setTabKeyNavigation(false);
    m_problems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_problems->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_problems->setSelectionMode(QAbstractItemView::SingleSelection);
    // A flat table of rows of one height: a row that comes or goes lays out
    // only the rows in sight, however long the list.
    m_problems->verticalHeader()->hide();
    m_problems->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_problems->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView *header = m_problems->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Fitted to the rows in sight when everything was checked again: fitting
    // after each change of a long list would cost more than the change.
    header->setResizeContentsPrecision(0);
    header->setStretchLastSection(true);
    m_lblSummary = new QLabel(this);
    m_lblSummary->setObjectName(u"lblCheckSummary"_qs);
    // The preview's limits are kept outside the records: after they change, check again.
    auto *cmdAgain = new QPushButton(u"Check Again"_qs, this);
    cmdAgain->setObjectName(u"cmdCheckAgain"_qs);
    auto *row = new QHBoxLayout;
    row->addWidget(m_lblSummary, 1);
    row->addWidget(cmdAgain);
    layout->addWidget(m_problems, 1);
    layout->addLayout(row);
    connect(cmdAgain, &QPushButton::clicked, this, &frmCheck::refresh);
    connect(m_problems, &QTableView::activated, this, &frmCheck::selectRecordOf);
    followChanges(this, editor->document(), this);
    // The limits change in the preview's modal dialog; when it closes, another
    // window takes the focus, and the limits are read again (reading them
    // after each change of the records would cost more than the change).
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (isVisible() && followLimits())
            changesDone();
    });
    resize(640, 360);
}

// Everything checked again: besides the limits, the spelling settings and the
// word list may have changed since, and the check holds the problems it found.
void frmCheck::refresh()
{
    resetRecords();
    changesDone();
}

bool frmCheck::followLimits()
{
    if (loadBoxLimits() == m_model->check().limits())
        return false;
    resetRecords();
    return true;
}

void frmCheck::resetRecords()
{
    m_model->reset(loadBoxLimits());
    m_problems->resizeColumnsToContents();
}

void frmCheck::textChanged(int row)
{
    m_model->textChanged(row);
}

void frmCheck::rowsInserted(int first, int last)
{
    m_model->inserted(first, last);
}

void frmCheck::rowsRemoved(int first, int last)
{
    m_model->removed(first, last);
}

void frmCheck::changesDone()
{
    const int found = m_model->check().problemCount();
    const QString problems = found == 1 ? u"1 problem"_qs : u"%1 problems"_qs.arg(found);
    m_lblSummary->setText(
        u"%1 in %2 records."_qs.arg(found == 0 ? u"No problems"_qs : problems).arg(m_model->check().records()));
}

void frmCheck::selectRecordOf(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_editor->selectKeyRow(m_model->check().rowOfProblem(index.row()));
    m_editor->activateWindow();
    m_editor->raise();
}
