#include "windows/tools/frmcheck.h"

#include "document/speechdocument.h"
#include "records/speechcheck.h"
#include "windows/forms/frmselect.h"
#include "windows/tools/followchanges.h"
#include "windows/tools/previewlimits.h"
#include "windows/tools/spellingsupport.h"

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
    // The preview's limits are kept outside the records: after they change, check again.
    auto *cmdAgain = new QPushButton(u"Check Again"_qs, this);
    cmdAgain->setObjectName(u"cmdCheckAgain"_qs);
    auto *row = new QHBoxLayout;
    row->addWidget(m_lblSummary, 1);
    row->addWidget(cmdAgain);
    layout->addWidget(m_problems, 1);
    layout->addLayout(row);
    connect(cmdAgain, &QPushButton::clicked, this, &frmCheck::refresh);
    connect(m_problems, &QTreeWidget::itemActivated, this, &frmCheck::selectRecordOf);
    followChanges(this, editor->document(), [this] { refresh(); });
    resize(640, 360);
}

void frmCheck::refresh()
{
    std::vector<records::CheckProblem> found =
        records::CheckStore(m_editor->mMyDictionary(), loadBoxLimits(), Spelling::activeChecker());
    // One change of the records changes a few rows: those before and after
    // the first and last difference stay, with their selection and place.
    const std::size_t shown = m_shown.size();
    std::size_t same = 0;
    while (same < shown && same < found.size() && m_shown[same] == found[same])
        ++same;
    std::size_t sameAtEnd = 0;
    while (sameAtEnd < shown - same && sameAtEnd < found.size() - same
           && m_shown[shown - 1 - sameAtEnd] == found[found.size() - 1 - sameAtEnd])
        ++sameAtEnd;
    for (std::size_t row = shown - sameAtEnd; row > same; --row)
        delete m_problems->takeTopLevelItem(int(row - 1));
    QList<QTreeWidgetItem *> rows;
    rows.reserve(qsizetype(found.size() - sameAtEnd - same));
    for (std::size_t i = same; i < found.size() - sameAtEnd; ++i) {
        const records::CheckProblem &problem = found[i];
        auto *item = new QTreeWidgetItem({QString::number(problem.line), problem.key, problem.problem});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        rows << item;
    }
    m_problems->insertTopLevelItems(int(same), rows);
    m_shown = std::move(found);
    const int records = m_editor->mMyDictionary().Count();
    const QString problems = m_shown.size() == 1 ? u"1 problem"_qs : u"%1 problems"_qs.arg(m_shown.size());
    m_lblSummary->setText(u"%1 in %2 records."_qs.arg(m_shown.empty() ? u"No problems"_qs : problems).arg(records));
}

void frmCheck::selectRecordOf(QTreeWidgetItem *item)
{
    const int row = m_editor->mMyDictionary().indexOf(item->text(1));
    // The record may have gone since the check ran.
    if (row < 0)
        return;
    m_editor->selectKeyRow(row);
    m_editor->activateWindow();
    m_editor->raise();
}
