#include "windows/tools/frmstatistics.h"

#include "document/speechdocument.h"
#include "records/speechstats.h"
#include "windows/forms/frmselect.h"
#include "windows/tools/followchanges.h"
#include "windows/tools/previewlimits.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidgetItem *addRow(QTreeWidgetItem *parent, const QString &title, const records::SpeechCounts &counts)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, title);
    const QList<qint64> values{counts.records, counts.empty, counts.filled, counts.words, counts.characters,
                               counts.overLimits};
    for (qsizetype column = 0; column < values.size(); ++column) {
        item->setText(int(column) + 1, QString::number(values[column]));
        item->setTextAlignment(int(column) + 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    return item;
}

} // namespace

frmStatistics::frmStatistics(frmSelect *editor) : QWidget(editor, Qt::Window), m_editor(editor)
{
    setObjectName(u"frmStatistics"_qs);
    setWindowTitle(u"Statistics"_qs);
    // Beside the editor: shown again with it without taking the activation; Escape closes it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    m_table = new QTreeWidget(this);
    m_table->setAccessibleName(u"Statistics"_qs);
    m_table->setObjectName(u"lstStatistics"_qs);
    m_table->setHeaderLabels({u"Group"_qs, u"Records"_qs, u"\"EMPTY\""_qs, u"Filled"_qs, u"Words"_qs,
                              u"Characters"_qs, u"Over limits"_qs});
    m_table->setUniformRowHeights(true);
    m_table->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_lblLimits = new QLabel(this);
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
    followChanges(this, editor->document(), [this] { refresh(); });
    resize(640, 420);
}

void frmStatistics::refresh()
{
    const records::BoxLimits limits = loadBoxLimits();
    const records::SpeechStats stats = records::ComputeSpeechStats(m_editor->mMyDictionary(), limits);

    m_table->clear();
    QTreeWidgetItem *root = m_table->invisibleRootItem();
    addRow(root, u"All records"_qs, stats.total);
    QTreeWidgetItem *characters = addRow(root, u"By character"_qs, {});
    for (const auto &group : stats.characters)
        addRow(characters, group.title, group.counts);
    QTreeWidgetItem *situations = addRow(root, u"By situation"_qs, {});
    for (const auto &group : stats.situations)
        addRow(situations, group.title, group.counts);
    // The group rows are headings: their own counts would repeat the totals.
    for (QTreeWidgetItem *heading : {characters, situations}) {
        for (int column = 1; column < m_table->columnCount(); ++column)
            heading->setText(column, QString());
    }
    addRow(root, u"Other keys"_qs, stats.otherKeys);
    m_table->expandAll();
    m_table->setColumnHidden(6, !limits.any());
    m_lblLimits->setText(u"Words and characters are those of the filled texts, as the speech box shows them."_qs);
}
