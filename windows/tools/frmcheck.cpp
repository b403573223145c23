#include "windows/tools/frmcheck.h"

#include "records/speechcheck.h"
#include "windows/classic/listbox.h"
#include "windows/forms/frmselect.h"
#include "windows/tools/previewlimits.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

frmCheck::frmCheck(frmSelect *editor) : QWidget(editor, Qt::Window), m_editor(editor)
{
    setObjectName(u"frmCheck"_qs);
    setWindowTitle(u"Check Records"_qs);
    // Beside the editor: shown again with it without taking the activation; Escape closes it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    m_problems = new QTreeWidget(this);
    m_problems->setAccessibleName(u"Problems"_qs);
    m_problems->setObjectName(u"lstProblems"_qs);
    m_problems->setRootIsDecorated(false);
    m_problems->setUniformRowHeights(true);
    m_problems->setHeaderLabels({u"Line"_qs, u"Key"_qs, u"Problem"_qs});
    m_problems->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_lblSummary = new QLabel(this);
    m_lblSummary->setObjectName(u"lblCheckSummary"_qs);
    auto *cmdAgain = new QPushButton(u"Check Again"_qs, this);
    cmdAgain->setObjectName(u"cmdCheckAgain"_qs);
    auto *row = new QHBoxLayout;
    row->addWidget(m_lblSummary, 1);
    row->addWidget(cmdAgain);
    layout->addWidget(m_problems, 1);
    layout->addLayout(row);
    connect(cmdAgain, &QPushButton::clicked, this, &frmCheck::refresh);
    connect(m_problems, &QTreeWidget::itemActivated, this, &frmCheck::selectRecordOf);
    resize(640, 360);
}

void frmCheck::refresh()
{
    const std::vector<records::CheckProblem> found =
        records::CheckStore(m_editor->mMyDictionary(), loadBoxLimits());
    m_problems->clear();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(qsizetype(found.size()));
    for (const records::CheckProblem &problem : found) {
        auto *item = new QTreeWidgetItem({QString::number(problem.line), problem.key, problem.problem});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        rows << item;
    }
    m_problems->addTopLevelItems(rows);
    const int records = m_editor->mMyDictionary().Count();
    const QString problems = found.size() == 1 ? u"1 problem"_qs : u"%1 problems"_qs.arg(found.size());
    m_lblSummary->setText(u"%1 in %2 records."_qs.arg(found.empty() ? u"No problems"_qs : problems).arg(records));
}

void frmCheck::selectRecordOf(QTreeWidgetItem *item)
{
    const int row = m_editor->mMyDictionary().indexOf(item->text(1));
    // The record may have gone since the check ran.
    if (row < 0)
        return;
    ListBox *keys = m_editor->lstKeys();
    const QModelIndex index = keys->model()->index(row, 0);
    keys->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    keys->scrollTo(index);
    m_editor->activateWindow();
    m_editor->raise();
}
