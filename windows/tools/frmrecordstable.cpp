#include "windows/tools/frmrecordstable.h"

#include "document/recordstablefilter.h"
#include "document/recordstablemodel.h"
#include "document/speechdocument.h"
#include "records/nodekeys.h"
#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmselect.h"
#include "windows/services/uiservices.h"
#include "windows/tools/previewlimits.h"
#include "windows/tools/spellingsupport.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

// Edits a text in a box of several lines, so that line breaks can be typed.
// Before the text goes to the table, the window may refuse it: the refusal is
// shown and the text stays in the cell to be mended, whether Enter was pressed
// (the box stays open) or the author left the cell (it opens again).
class frmRecordsTable::TextDelegate final : public QStyledItemDelegate
{
public:
    // The refusal of a text for a shown row, or an empty string.
    using Judge = std::function<QString(int row, const QString &text)>;

    TextDelegate(Judge judge, QObject *parent) : QStyledItemDelegate(parent), m_judge(std::move(judge)) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *box = new QPlainTextEdit(parent);
        box->setObjectName(u"txtTableEditor"_qs);
        box->setAccessibleName(u"Text of the record"_qs);
        box->setTabChangesFocus(true);
        box->setProperty("record", QVariant::fromValue(QPersistentModelIndex(index)));
        Spelling::install(box);
        m_lastBox = box;
        return box;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QPlainTextEdit *>(editor);
        box->setPlainText(boxText(index.data(Qt::EditRole).toString()));
        // As the editor's value box does on the focus: what is typed next replaces it.
        box->selectAll();
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString text = textOf(editor);
        const QString refusal = m_judge(index.row(), text);
        if (refusal.isEmpty())
            model->setData(index, text, Qt::EditRole);
        else
            reopen(QPersistentModelIndex(index), text, refusal);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Room for a few lines, kept inside the table.
        const QWidget *viewport = editor->parentWidget();
        QRect area = option.rect;
        area.setHeight(std::max(area.height(), 4 * editor->fontMetrics().lineSpacing() + 12));
        if (viewport && area.bottom() > viewport->height())
            area.moveBottom(std::max(area.height() - 1, viewport->height() - 1));
        editor->setGeometry(area);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *box = qobject_cast<QPlainTextEdit *>(object);
        if (!box)
            return QStyledItemDelegate::eventFilter(object, event);
        if (m_refusing)
            return event->type() == QEvent::FocusOut || QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
                if (!refused(box)) {
                    emit commitData(box);
                    emit closeEditor(box, QAbstractItemDelegate::NoHint);
                }
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static QString textOf(const QWidget *editor)
    {
        // The raw text keeps a non-breaking space; the box's line breaks become
        // the record's CR LF, as the editor's value box stores them.
        QString text = static_cast<const QPlainTextEdit *>(editor)->document()->toRawText();
        for (QChar &c : text) {
            if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
                c = u'\n';
        }
        return text.replace(u'\n', u"\r\n"_qs);
    }

    static QString boxText(QString text)
    {
        return text.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n');
    }

    // Tells a refusal with the focus, and the box, kept from going.
    void tell(const QString &refusal) const
    {
        m_refusing = true;
        UserMessage(refusal);
        m_refusing = false;
    }

    // The cell was left with a text that was refused: once the box is gone,
    // the refusal is told and the cell opens again with the text.
    void reopen(const QPersistentModelIndex &index, const QString &text, const QString &refusal) const
    {
        auto *view = static_cast<QAbstractItemView *>(parent());
        QTimer::singleShot(0, view, [this, view, index, text, refusal] {
            tell(refusal);
            if (!index.isValid())
                return;
            view->window()->activateWindow();
            view->setCurrentIndex(index);
            view->edit(index);
            if (m_lastBox) {
                m_lastBox->setPlainText(boxText(text));
                m_lastBox->moveCursor(QTextCursor::End);
                m_lastBox->setFocus(Qt::OtherFocusReason);
            }
        });
    }

    // Tells the refusal, if any, and gives the box the focus back to mend the text.
    bool refused(QPlainTextEdit *box)
    {
        const QString refusal = m_judge(box->property("record").value<QPersistentModelIndex>().row(), textOf(box));
        if (refusal.isEmpty())
            return false;
        // The box is shown once the focus change that led here is over.
        QTimer::singleShot(0, box, [this, box = QPointer<QPlainTextEdit>(box), refusal] {
            tell(refusal);
            if (!box)
                return;
            box->window()->activateWindow();
            box->setFocus(Qt::OtherFocusReason);
        });
        return true;
    }

    Judge m_judge;
    // While a refusal is told, its message box takes the focus: that is not leaving the cell.
    mutable bool m_refusing = false;
    // The box made last: the one a reopened cell gets.
    mutable QPointer<QPlainTextEdit> m_lastBox;
};

namespace {

QLabel *captionFor(QWidget *control, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(control);
    control->setAccessibleName(QString(text).remove(u'&').remove(u':'));
    return label;
}

QComboBox *choice(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

} // namespace

frmRecordsTable::frmRecordsTable(frmSelect *editor) : QWidget(editor, Qt::Window), m_editor(editor)
{
    setObjectName(u"frmRecordsTable"_qs);
    setWindowTitle(u"Records Table"_qs);
    setAccessibleName(u"Records Table"_qs);
    // Laid out by its layouts, not drawn to the forms' measure: the desktop's own font and size.
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    m_model = new RecordsTableModel(*editor->document(), this);
    m_model->setLimits(loadBoxLimits());
    m_filter = new RecordsTableFilter(m_model, this);

    m_txtFilter = new QLineEdit(this);
    m_txtFilter->setObjectName(u"txtTableFilter"_qs);
    m_txtFilter->setPlaceholderText(u"Key or text"_qs);
    m_txtFilter->setClearButtonEnabled(true);
    m_cboCharacter = choice(u"cboTableCharacter"_qs, this);
    m_cboSituation = choice(u"cboTableSituation"_qs, this);
    m_cboSituation->addItem(u"All situations"_qs, -1);
    for (qsizetype i = 0; i < qsizetype(records::SituationWords.size()); ++i) {
        const QStringView word = records::SituationWords[std::size_t(i)];
        m_cboSituation->addItem(word.first(1).toString() + word.sliced(1).toString().toLower(), int(i));
    }
    m_cboStatus = choice(u"cboTableStatus"_qs, this);
    m_cboStatus->addItem(u"All"_qs, int(RecordsTableFilter::Status::All));
    m_cboStatus->addItem(u"EMPTY"_qs, int(RecordsTableFilter::Status::Empty));
    m_cboStatus->addItem(u"Filled"_qs, int(RecordsTableFilter::Status::Filled));
    m_cboStatus->addItem(u"With problems"_qs, int(RecordsTableFilter::Status::WithProblems));
    fillCharacters();

    auto *filters = new QHBoxLayout;
    filters->addWidget(captionFor(m_txtFilter, u"&Filter:"_qs, this));
    filters->addWidget(m_txtFilter, 1);
    filters->addWidget(captionFor(m_cboCharacter, u"&Character:"_qs, this));
    filters->addWidget(m_cboCharacter);
    filters->addWidget(captionFor(m_cboSituation, u"S&ituation:"_qs, this));
    filters->addWidget(m_cboSituation);
    filters->addWidget(captionFor(m_cboStatus, u"&Status:"_qs, this));
    filters->addWidget(m_cboStatus);

    m_table = new QTableView(this);
    m_table->setObjectName(u"tblRecords"_qs);
    m_table->setAccessibleName(u"Records"_qs);
    m_table->setModel(m_filter);
    m_table->setItemDelegateForColumn(
        RecordsTableModel::TextColumn,
        new TextDelegate([this](int row, const QString &text) { return refusal(row, text); }, m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    m_table->setWordWrap(false);
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    // Rows of one height: the view lays out only the rows in sight, however many there are.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSortIndicatorClearable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    const QFontMetrics metrics = fontMetrics();
    header->resizeSection(RecordsTableModel::KeyColumn, metrics.horizontalAdvance(u"A00_CHARACTER_BOSS_ATTACK__BAD_W"_qs));
    header->resizeSection(RecordsTableModel::TextColumn, metrics.horizontalAdvance(u'x') * 48);
    header->resizeSection(RecordsTableModel::CharactersColumn,
                          metrics.horizontalAdvance(u"Characters"_qs) + 3 * metrics.horizontalAdvance(u'x'));

    m_lblCount = new QLabel(this);
    m_lblCount->setObjectName(u"lblTableCount"_qs);
    auto *hint = new QLabel(u"Enter stores a text, Shift+Enter types a line break, Escape cancels."_qs, this);
    hint->setObjectName(u"lblTableHint"_qs);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_lblCount);
    bottom->addStretch(1);
    bottom->addWidget(hint);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);

    connect(m_txtFilter, &QLineEdit::textChanged, m_filter, &RecordsTableFilter::setText);
    connect(m_cboCharacter, &QComboBox::currentIndexChanged, this,
            [this] { m_filter->setCharacter(m_cboCharacter->currentData().toInt()); });
    connect(m_cboSituation, &QComboBox::currentIndexChanged, this,
            [this] { m_filter->setSituation(m_cboSituation->currentData().toInt()); });
    connect(m_cboStatus, &QComboBox::currentIndexChanged, this, [this] {
        m_filter->setStatus(RecordsTableFilter::Status(m_cboStatus->currentData().toInt()));
    });
    connect(m_model, &RecordsTableModel::characterNamesChanged, this, &frmRecordsTable::fillCharacters);

    // A key's cell is never edited: the row's text is what F2, typing and a double-click reach.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (current.isValid() && current.column() != RecordsTableModel::TextColumn)
            m_table->selectionModel()->setCurrentIndex(current.siblingAtColumn(RecordsTableModel::TextColumn),
                                                       QItemSelectionModel::NoUpdate);
    });
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() != RecordsTableModel::TextColumn)
            m_table->edit(index.siblingAtColumn(RecordsTableModel::TextColumn));
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &frmRecordsTable::selectInEditor);
    connect(m_editor->lstKeys()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmRecordsTable::followEditor);
    // A filter or a sort starts the rows afresh: the editor's record is found again.
    connect(m_filter, &QAbstractItemModel::modelReset, this, &frmRecordsTable::followEditor);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &frmRecordsTable::followEditor);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &frmRecordsTable::showCount);
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &frmRecordsTable::showCount);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &frmRecordsTable::showCount);
    showCount();
    followEditor();

    const int width = header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2)
        + metrics.horizontalAdvance(u'x') * 30;
    Forms::resizeWithinScreen(this, {std::max(width, sizeHint().width()), metrics.height() * 30});
}

frmRecordsTable::~frmRecordsTable()
{
    // Going with the editor, at the end of the run: a cell still open is not
    // stored into records whose windows are being taken down.
    QObject::disconnect(m_table->itemDelegateForColumn(RecordsTableModel::TextColumn),
                        &QAbstractItemDelegate::commitData, m_table, nullptr);
}

bool frmRecordsTable::event(QEvent *event)
{
    // The preview's limits are kept outside the records: the statuses follow them.
    if (event->type() == QEvent::WindowActivate)
        m_model->setLimits(loadBoxLimits());
    return QWidget::event(event);
}

void frmRecordsTable::fillCharacters()
{
    const QString chosen = m_cboCharacter->currentIndex() > 0 ? m_cboCharacter->currentText() : QString();
    const QSignalBlocker quiet(m_cboCharacter);
    m_cboCharacter->clear();
    m_cboCharacter->addItem(u"All characters"_qs, -1);
    const QStringList &names = m_model->characterNames();
    for (qsizetype i = 0; i < names.size(); ++i)
        m_cboCharacter->addItem(names[i], int(i));
    // The names are counted afresh when every record is replaced: the chosen one keeps its place if it is still there.
    const int kept = std::max(0, m_cboCharacter->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_cboCharacter->setCurrentIndex(chosen.isEmpty() ? 0 : kept);
    m_filter->setCharacter(m_cboCharacter->currentData().toInt());
}

void frmRecordsTable::showCount()
{
    m_lblCount->setText(u"%1 of %2 records"_qs.arg(m_filter->rowCount()).arg(m_model->rowCount()));
}

void frmRecordsTable::selectInEditor()
{
    if (m_following)
        return;
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const int storeRow = m_filter->storeRow(rows.first().row());
    if (storeRow < 0 || storeRow == m_editor->selectedKeyRow())
        return;
    m_following = true;
    m_editor->selectKeyRow(storeRow);
    m_following = false;
}

void frmRecordsTable::followEditor()
{
    if (m_following)
        return;
    const int shown = m_filter->rowOfStoreRow(m_editor->selectedKeyRow());
    QItemSelectionModel *selection = m_table->selectionModel();
    m_following = true;
    if (shown < 0) {
        selection->clearSelection();
    } else {
        const QModelIndex text = m_filter->index(shown, RecordsTableModel::TextColumn);
        if (!selection->isRowSelected(shown) || selection->currentIndex() != text)
            selection->setCurrentIndex(text, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_table->scrollTo(text);
    }
    m_following = false;
}

QString frmRecordsTable::refusal(int row, const QString &text) const
{
    const RecordsTableModel::StoreResult check = m_model->checkText(m_filter->storeRow(row), text);
    using Status = RecordsTableModel::StoreResult::Status;
    switch (check.status) {
    case Status::Unrepresentable:
        return u"The text of %1 was not stored: it holds characters that the speech file cannot store."_qs.arg(
            check.key);
    case Status::Ambiguous:
        return u"The text of %1 was not stored: the record would not read back as it is: %2."_qs.arg(check.key,
                                                                                                    check.reason);
    case Status::Stored:
    case Status::Unchanged:
    case Status::Gone:
        break;
    }
    return {};
}
