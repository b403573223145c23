/*
 * Shows one text as the game's speech box would: the selected record's, or the one being typed in
 * the editor's value box. Box draws its lines in a fixed-pitch font, frames the limits and paints
 * the overflow red. The constructor connects the key list's selection, the document's changes, the
 * application's focus changes and the value box's edits to refresh. refresh picks the typed or the
 * stored text from where the editor's focus is and keeps that choice in m_typing. The focus and
 * edit handlers compare against it, so only a switch, or an edit while typing, refreshes again.
 */
#include "windows/tools/frmpreview.h"

#include "document/speechdocument.h"
#include "records/speechcheck.h"
#include "records/spelling.h"
#include "windows/classic/accessibility.h"
#include "windows/classic/listbox.h"
#include "windows/forms/frmselect.h"
#include "windows/tools/previewlimits.h"
#include "windows/tools/spellingsupport.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

// Draws the shown lines in a fixed-pitch font, so that the frame of the box's
// limits stands where the characters run out; what lies outside is red.
class frmPreview::Box final : public QWidget
{
public:
    explicit Box(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"picPreview"_qs);
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        setMinimumSize(240, 120);
    }

    // sizeHint depends on the lines and the limits, so the layout is told to ask again before the
    // repaint.
    void show(const QStringList &lines, const records::BoxLimits &limits)
    {
        m_lines = lines;
        m_limits = limits;
        updateGeometry();
        update();
    }

    QStringList lines() const { return m_lines; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Room for the box and what runs over it, within reason.
        qsizetype longest = m_limits.charactersPerLine;
        for (const QString &line : m_lines)
            longest = std::max(longest, line.size());
        // Example: a limit of 40 and a longest line of 120 asks for 100 + 2 columns of 'M'; rows
        // are the larger of the line count and linesPerBox, at most 30.
        longest = std::min<qsizetype>(longest, 100);
        const qsizetype rows = std::min<qsizetype>(std::max<qsizetype>(m_lines.size(), m_limits.linesPerBox), 30);
        return {int(longest + 2) * metrics.horizontalAdvance(u'M') + 2 * Margin,
                int(rows) * metrics.lineSpacing() + 2 * Margin};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        const QFontMetrics metrics(font());
        const int advance = metrics.horizontalAdvance(u'M');
        const int lineHeight = metrics.lineSpacing();
        const QColor over(Qt::red);
        // Only what the widget can show is laid out: a pasted novel stays quick to paint.
        const qsizetype columns = std::max(0, width() - Margin) / std::max(1, advance) + 1;
        for (qsizetype row = 0; row < m_lines.size(); ++row) {
            const int y = Margin + int(row) * lineHeight + metrics.ascent();
            // The next row would start below the widget, and every later row too.
            if (y - metrics.ascent() > height())
                break;
            const QStringView line = QStringView(m_lines[row]).first(std::min(m_lines[row].size(), columns));
            // A zero linesPerBox means no limit. With 3, rows 0 to 2 use the text colour and every
            // row from index 3 on is red throughout.
            const bool rowOver = m_limits.linesPerBox > 0 && row >= m_limits.linesPerBox;
            // Example: with 10 characters per line, a 14-character line draws 10 in the row's
            // colour and the last 4 in red from Margin + 10 advances.
            const qsizetype fits = m_limits.charactersPerLine > 0
                ? std::min<qsizetype>(line.size(), m_limits.charactersPerLine)
                : line.size();
            painter.setPen(rowOver ? over : palette().text().color());
            painter.drawText(Margin, y, line.first(fits).toString());
            painter.setPen(over);
            painter.drawText(Margin + int(fits) * advance, y, line.sliced(fits).toString());
            // Positions come from the cut line, so a word past the shown columns gets no mark.
            if (const records::SpellChecker *spelling = Spelling::activeChecker()) {
                for (const records::Misspelling &word : spelling->misspellings(line))
                    drawWavyLine(painter, Margin + int(word.start) * advance, y + metrics.descent() / 2 + 1,
                                 int(word.length) * advance);
            }
        }
        // Without any limit there is no frame to draw.
        if (!m_limits.any())
            return;
        // A zero limit lets that side of the frame run to the widget's edge.
        const int width = m_limits.charactersPerLine > 0 ? m_limits.charactersPerLine * advance
                                                         : this->width() - 2 * Margin - 1;
        const int height = m_limits.linesPerBox > 0 ? m_limits.linesPerBox * lineHeight
                                                    : this->height() - 2 * Margin - 1;
        painter.setPen(QPen(palette().highlight().color(), 1, Qt::DashLine));
        // One pixel outside the text area on each side, so the frame does not cover the first
        // column or row.
        painter.drawRect(Margin - 1, Margin - 1, width + 1, height + 1);
    }

private:
    // Under a misspelt word, as the text boxes mark it.
    static void drawWavyLine(QPainter &painter, int x, int y, int width)
    {
        QPolygon wave;
        // A zigzag with a point every 2 pixels, alternating between y and y + 2.
        for (int i = 0; i <= width; i += 2)
            wave << QPoint(x + i, y + ((i / 2) % 2 == 0 ? 0 : 2));
        painter.setPen(QPen(Qt::red, 1));
        painter.drawPolyline(wave);
    }

    static constexpr int Margin = 6;
    QStringList m_lines;
    records::BoxLimits m_limits;
};

frmPreview::frmPreview(frmSelect *editor) : QWidget(editor, Qt::Window), m_editor(editor)
{
    setObjectName(u"frmPreview"_qs);
    setWindowTitle(u"Preview"_qs);
    // Beside the editor: shown again with it without taking the activation; Escape closes it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    m_lblKey = new QLabel(this);
    m_lblKey->setObjectName(u"lblPreviewKey"_qs);
    m_lblKey->setTextFormat(Qt::PlainText);
    m_box = new Box(this);
    // Assistive tools read the shown lines joined by line breaks.
    Accessibility::showsText(m_box, u"Speech box"_qs, [this] { return m_box->lines().join(u'\n'); });
    m_lblCounts = new QLabel(this);
    m_lblCounts->setObjectName(u"lblPreviewCounts"_qs);
    m_lblLimits = new QLabel(this);
    m_lblLimits->setObjectName(u"lblPreviewLimits"_qs);
    m_lblOver = new QLabel(this);
    m_lblOver->setObjectName(u"lblPreviewOver"_qs);
    m_lblOver->setStyleSheet(u"color: red"_qs);
    m_lblProblems = new QLabel(this);
    m_lblProblems->setObjectName(u"lblPreviewProblems"_qs);
    m_lblProblems->setTextFormat(Qt::PlainText);
    m_lblProblems->setWordWrap(true);
    auto *cmdLimits = new QPushButton(u"Limits..."_qs, this);
    cmdLimits->setObjectName(u"cmdPreviewLimits"_qs);
    auto *row = new QHBoxLayout;
    row->addWidget(m_lblLimits, 1);
    row->addWidget(cmdLimits);
    layout->addWidget(m_lblKey);
    layout->addWidget(m_box, 1);
    layout->addWidget(m_lblCounts);
    layout->addWidget(m_lblOver);
    layout->addWidget(m_lblProblems);
    layout->addLayout(row);

    connect(cmdLimits, &QPushButton::clicked, this, [this] {
        // The box is redrawn only when editBoxLimits returns true.
        if (editBoxLimits(this))
            refresh();
    });
    // Follows the key list's selection and every change of the records.
    ListBox *keys = m_editor->lstKeys();
    connect(keys->selectionModel(), &QItemSelectionModel::selectionChanged, this, &frmPreview::refresh);
    const SpeechDocument *document = m_editor->document();
    connect(document, &SpeechDocument::textChanged, this, [this](int row) {
        // Text changes of other records leave the preview as it is.
        if (row == m_editor->selectedKeyRow())
            refresh();
    });
    for (auto rowsChanged : {&SpeechDocument::rowsInserted, &SpeechDocument::rowsRemoved})
        connect(document, rowsChanged, this, &frmPreview::refresh);
    connect(document, &SpeechDocument::allReplaced, this, &frmPreview::refresh);
    // The value box is the editor's focus also while another window is active:
    // the author may look here without leaving what they type.
    QPlainTextEdit *value = m_editor->txtValue();
    connect(qApp, &QApplication::focusChanged, this, [this, value] {
        // Only entering or leaving the value box changes what is shown; other focus moves do
        // nothing.
        if ((m_editor->focusWidget() == value) != m_typing)
            refresh();
    });
    connect(value->document(), &QTextDocument::contentsChanged, this, [this] {
        // Edits made while the value box lacks the focus are ignored; the stored text follows
        // through the document's signals.
        if (m_typing)
            refresh();
    });
}

void frmPreview::showEvent(QShowEvent *event)
{
    // Refreshes while hidden return early, so the window catches up here before it appears.
    refresh();
    QWidget::showEvent(event);
}

void frmPreview::refresh()
{
    // Each keystroke in the value box comes here: a closed preview costs nothing.
    if (!isVisible())
        return;
    const records::SpeechDictionary &store = m_editor->mMyDictionary();
    const records::BoxLimits limits = loadBoxLimits();
    const int row = m_editor->selectedKeyRow();
    // The selected row may be -1 or past the store's end; both count as no record.
    const bool recordSelected = row >= 0 && row < store.Count();
    // Kept for the focus and edit handlers, which compare against it to decide whether to refresh.
    m_typing = m_editor->focusWidget() == m_editor->txtValue();
    // With nothing typed and nothing selected, the box gets no lines but keeps the limits' frame.
    if (!m_typing && !recordSelected) {
        m_lblKey->setText(u"No record selected"_qs);
        m_box->show({}, limits);
        m_lblCounts->clear();
        m_lblOver->clear();
        m_problems.clear();
    } else {
        // The typed text wins over the stored one, even when a record is selected.
        const QString text = m_typing ? m_editor->valueText() : store.itemAt(row);
        const records::TextMeasure measure = records::MeasureText(text);
        const records::LimitVerdict verdict = records::JudgeLimits(measure, limits);
        if (!m_typing)
            m_lblKey->setText(store.keyAt(row));
        else if (recordSelected)
            m_lblKey->setText(u"Being typed for %1"_qs.arg(store.keyAt(row)));
        else
            m_lblKey->setText(u"Being typed, no record selected"_qs);
        m_box->show(records::ShownLines(text), limits);
        m_problems = records::TextProblems(text, limits, Spelling::activeChecker());
        m_lblCounts->setText(u"Lines: %1    Characters: %2    Longest line: %3"_qs
                                 .arg(measure.lines)
                                 .arg(measure.characters)
                                 .arg(measure.longestLine));
        QStringList over;
        if (verdict.lineTooLong)
            over << u"a line is longer than the box"_qs;
        if (verdict.tooManyLines)
            over << u"more lines than the box holds"_qs;
        // The label stays empty within the limits; overLimits relies on that.
        m_lblOver->setText(over.isEmpty() ? QString() : u"Over the box limits: "_qs + over.join(u", "_qs));
    }
    // Both branches leave m_problems set, so the label is cleared whenever no record is shown.
    m_lblProblems->setText(m_problems.isEmpty() ? QString() : u"Check: "_qs + m_problems.join(u"; "_qs));
    const auto limitText = [](int value, const QString &unit) {
        // Any limit of zero or below reads as no limit.
        return value > 0 ? u"%1 %2"_qs.arg(value).arg(unit) : u"no limit of %1"_qs.arg(unit);
    };
    m_lblLimits->setText(u"Box: "_qs + limitText(limits.charactersPerLine, u"characters per line"_qs)
                         + u", "_qs + limitText(limits.linesPerBox, u"lines"_qs));
}

QString frmPreview::shownKey() const
{
    // The label's text, including its "Being typed" and "No record selected" forms, not just the
    // key.
    return m_lblKey->text();
}

QStringList frmPreview::shownLines() const
{
    return m_box->lines();
}

bool frmPreview::overLimits() const
{
    return !m_lblOver->text().isEmpty();
}
