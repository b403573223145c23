#include "windows/tools/frmstatistics.h"

#include "document/speechdocument.h"
#include "windows/forms/frmselect.h"
#include "windows/tools/previewlimits.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The last column is there only with limits: a column that is not shown is
// not there at all, so assistive technologies meet none either.
const QStringList Headings{u"Group"_qs, u"Records"_qs, u"\"EMPTY\""_qs, u"Filled"_qs,
                           u"Words"_qs, u"Characters"_qs, u"Over limits"_qs};

QTreeWidgetItem *addRow(QTreeWidgetItem *parent, const QString &title)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, title);
    // Set once: each setting is one more change that the view takes in.
    for (int column = 1; column < Headings.size(); ++column)
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Writes only the figures that differ: each written one is a change that the
// view redraws. True when one of them got longer or shorter.
bool showCounts(QTreeWidgetItem *item, const records::SpeechCounts &counts, int columns)
{
    const qint64 values[]{counts.records, counts.empty, counts.filled, counts.words, counts.characters,
                          counts.overLimits};
    bool resized = false;
    for (int column = 1; column < columns; ++column) {
        const QString figure = QString::number(values[column - 1]);
        const QString shown = item->text(column);
        if (shown == figure)
            continue;
        resized |= shown.size() != figure.size();
        item->setText(column, figure);
    }
    return resized;
}

// True when rows came or went, or a text got longer or shorter.
bool showGroups(QTreeWidgetItem *heading, const std::vector<records::SpeechStats::Group> &groups, int columns)
{
    bool resized = heading->childCount() != int(groups.size());
    while (heading->childCount() > int(groups.size()))
        delete heading->takeChild(heading->childCount() - 1);
    while (heading->childCount() < int(groups.size()))
        addRow(heading, QString());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        QTreeWidgetItem *item = heading->child(int(i));
        if (item->text(0) != groups[i].title) {
            resized = true;
            item->setText(0, groups[i].title);
        }
        resized |= showCounts(item, groups[i].counts, columns);
    }
    return resized;
}

// A tree view draws each row it repaints across all its columns, though after
// a store only a few figures changed: it remembers what its repaint covers,
// and the cells outside it are left as they are instead of laying out their
// text again.
class FiguresTree final : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

    const QRegion &repainting() const { return m_repainting; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        m_repainting = event->region();
        QTreeWidget::paintEvent(event);
        m_repainting = QRegion();
    }

private:
    QRegion m_repainting;
};

class RepaintedCellsDelegate final : public QStyledItemDelegate
{
public:
    explicit RepaintedCellsDelegate(FiguresTree *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRegion &repainting = m_tree->repainting();
        if (!repainting.isEmpty() && !repainting.intersects(option.rect))
            return;
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    const FiguresTree *m_tree;
};

} // namespace

frmStatistics::frmStatistics(frmSelect *editor) : QWidget(editor, Qt::Window), m_editor(editor)
{
    setObjectName(u"frmStatistics"_qs);
    setWindowTitle(u"Statistics"_qs);
    // Beside the editor: shown again with it without taking the activation; Escape closes it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    auto *table = new FiguresTree(this);
    table->setItemDelegate(new RepaintedCellsDelegate(table));
    m_table = table;
    m_table->setAccessibleName(u"Statistics"_qs);
    m_table->setObjectName(u"lstStatistics"_qs);
    m_table->setHeaderLabels(Headings.first(Headings.size() - 1));
    m_table->setUniformRowHeights(true);
    QTreeWidgetItem *root = m_table->invisibleRootItem();
    // The group rows are headings: their own counts would repeat the totals.
    m_all = addRow(root, u"All records"_qs);
    m_characters = addRow(root, u"By character"_qs);
    m_situations = addRow(root, u"By situation"_qs);
    m_otherKeys = addRow(root, u"Other keys"_qs);
    m_lblLimits = new QLabel(
        u"Words and characters are those of the filled texts, as the speech box shows them."_qs, this);
    m_lblLimits->setObjectName(u"lblStatisticsNote"_qs);
    m_lblLimits->setWordWrap(true);
    // The preview's limits are kept outside the records: after they change, count again.
    auto *cmdRefresh = new QPushButton(u"Refresh"_qs, this);
    cmdRefresh->setObjectName(u"cmdStatisticsRefresh"_qs);
    auto *row = new QHBoxLayout;
    row->addWidget(m_lblLimits, 1);
    row->addWidget(cmdRefresh);
    layout->addWidget(m_table, 1);
    layout->addLayout(row);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmStatistics::refresh);
    followChanges(this, editor->document(), this);
    // The limits change in the preview's modal dialog; when it closes, another
    // window takes the focus, and the limits are read again (reading them
    // after each change of the records would cost more than the change).
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (isVisible() && followLimits())
            showFigures();
    });
    resize(640, 420);
}

void frmStatistics::refresh()
{
    followLimits();
    showFigures();
}

void frmStatistics::resetRecords()
{
    m_stats.reset(m_editor->mMyDictionary(), loadBoxLimits());
}

void frmStatistics::textChanged(int row)
{
    m_stats.textChanged(m_editor->mMyDictionary(), row);
}

void frmStatistics::rowsInserted(int first, int last)
{
    m_stats.inserted(m_editor->mMyDictionary(), first, last);
}

void frmStatistics::rowsRemoved(int first, int last)
{
    m_stats.removed(first, last);
}

void frmStatistics::changesDone()
{
    showFigures();
}

bool frmStatistics::followLimits()
{
    if (loadBoxLimits() == m_stats.limits())
        return false;
    resetRecords();
    return true;
}

void frmStatistics::showFigures()
{
    const int columns = int(Headings.size()) - (m_stats.limits().any() ? 0 : 1);
    bool resized = m_table->columnCount() != columns;
    if (resized) {
        m_table->setColumnCount(columns);
        m_table->setHeaderLabels(Headings.first(columns));
    }
    const records::SpeechStats stats = m_stats.stats();
    resized |= showCounts(m_all, stats.total, columns);
    const int rows = m_characters->childCount() + m_situations->childCount();
    resized |= showGroups(m_characters, stats.characters, columns);
    resized |= showGroups(m_situations, stats.situations, columns);
    resized |= showCounts(m_otherKeys, stats.otherKeys, columns);
    if (m_characters->childCount() + m_situations->childCount() != rows)
        m_table->expandAll();
    // Fitted to the figures only when one changed its length: fitting the
    // columns after every change would cost more than the change.
    if (resized) {
        for (int column = 0; column < columns; ++column)
            m_table->resizeColumnToContents(column);
    }
}
