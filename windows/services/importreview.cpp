/*
 * Builds the import review dialog from an ImportReview: a summary, a read-only four-column table
 * with one row per reviewed change, a count of ticked rows and an accept button. Only rows without
 * a refusal get a check box, ticked at the start, and m_changes counts them. tickedRows() reads
 * the check states back row by row.
 */
#include "windows/services/importreview.h"

#include "windows/forms/forms.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One line a row: a typed line break shows as a mark of its own, "\n" markers as typed.
QString shown(QString text)
{
    // The two-character break is replaced first, so "\r\n" becomes one mark and not two.
    return text.replace(u"\r\n"_qs, u"\u21b5"_qs).replace(u'\n', u'\u21b5').replace(u'\r', u'\u21b5');
}

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(shown(text));
    // The tooltip carries the full text with its line breaks.
    item->setToolTip(text);
    // Cells can be selected but not edited; the key cell gets a check box on top of these flags.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

dlgImportReview::dlgImportReview(const ImportReview &review, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"dlgImportReview"_qs);
    setWindowTitle(u"Review Import"_qs);
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    auto *summary = new QLabel(review.summary, this);
    summary->setObjectName(u"lblImportSummary"_qs);
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);

    m_table = new QTableWidget(int(review.rows.size()), 4, this);
    m_table->setObjectName(u"tblImportReview"_qs);
    m_table->setAccessibleName(u"Texts that will change"_qs);
    m_table->setHorizontalHeaderLabels({u"Key"_qs, u"Text now"_qs, u"Text in the file"_qs, u"Refused"_qs});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    for (int row = 0; row < int(review.rows.size()); ++row) {
        const ImportReview::Row &change = review.rows[std::size_t(row)];
        QTableWidgetItem *key = cell(change.key);
        // A refused row gets no check box, so it can be neither ticked nor counted.
        if (change.refusal.isEmpty()) {
            key->setFlags(key->flags() | Qt::ItemIsUserCheckable);
            key->setCheckState(Qt::Checked);
            ++m_changes;
        }
        m_table->setItem(row, KeyColumn, key);
        m_table->setItem(row, TextNowColumn, cell(change.textNow));
        m_table->setItem(row, FileTextColumn, cell(change.fileText));
        QTableWidgetItem *refusal = cell(change.refusal);
        refusal->setForeground(Qt::darkRed);
        m_table->setItem(row, RefusalColumn, refusal);
    }
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    const QFontMetrics metrics = fontMetrics();
    // The key column fits a sample long key plus 30 pixels for the check box and margins. Each
    // text column gets 36 widths of "x". The refusal column takes whatever is left.
    header->resizeSection(KeyColumn, metrics.horizontalAdvance(u"A00_CHARACTER_BOSS_ATTACK__BAD_W"_qs) + 30);
    header->resizeSection(TextNowColumn, metrics.horizontalAdvance(u'x') * 36);
    header->resizeSection(FileTextColumn, metrics.horizontalAdvance(u'x') * 36);

    m_lblTicked = new QLabel(this);
    m_lblTicked->setObjectName(u"lblImportTicked"_qs);
    auto *buttons = new QDialogButtonBox(this);
    m_accept = buttons->addButton(u"Change Ticked Texts"_qs, QDialogButtonBox::AcceptRole);
    m_accept->setObjectName(u"cmdImportTicked"_qs);
    m_accept->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_lblTicked, 1);
    bottom->addWidget(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // itemChanged also fires when a tick is set or cleared, which keeps the count current. It is
    // connected after the rows are filled, so filling the table does not recount.
    connect(m_table, &QTableWidget::itemChanged, this, &dlgImportReview::showTicked);
    showTicked();
    // The width is all columns plus 20 "x" widths. The height is the row count plus 12 lines,
    // capped at 30 lines: 5 rows give 17 lines, while 40 rows are held to 30.
    Forms::resizeWithinScreen(this, {header->length() + metrics.horizontalAdvance(u'x') * 20,
                                     std::min(metrics.height() * 30,
                                              metrics.height() * (int(review.rows.size()) + 12))});
}

std::vector<int> dlgImportReview::tickedRows() const
{
    std::vector<int> ticked;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *key = m_table->item(row, KeyColumn);
        // The flag test keeps refused rows out, whatever their check state reads.
        if ((key->flags() & Qt::ItemIsUserCheckable) && key->checkState() == Qt::Checked)
            ticked.push_back(row);
    }
    return ticked;
}

void dlgImportReview::showTicked()
{
    const int ticked = int(tickedRows().size());
    // With 5 tickable rows and one unticked by the user, this shows "4 of 5 ticked"; refused rows
    // are counted in neither number.
    m_lblTicked->setText(u"%1 of %2 ticked"_qs.arg(ticked).arg(m_changes));
}
