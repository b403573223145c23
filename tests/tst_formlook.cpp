// How the windows look whatever the desktop: every caption fits its control
// and every help line takes one row at the desktop's font sizes 9, 11 and 13
// points (set as the application font before the windows exist, as a platform
// theme sets it) and at the scale of the run (CTest runs this program with
// QT_SCALE_FACTOR 1, 1.5 and 2). The frames' captions sit on their top border
// clear of their children, and the splash and the icon come in sharp versions
// for the scale.

#include "windows/classic/appearance.h"
#include "windows/classic/framebox.h"
#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmhelp.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"
#include "windows/services/importreview.h"
#include "windows/tools/frmrecordstable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Builds a failure label from the window's object name and the control's object name. The
// control's "index" property is added in brackets when set, so controls that share a name can be
// told apart, for example "… opt[2]".
QString describe(const QWidget *control)
{
    const QVariant index = control->property("index");
    return control->window()->objectName() + u' ' + control->objectName()
        + (index.isValid() ? QStringLiteral("[%1]").arg(index.toInt()) : QString());
}

// Formats the sizes for a failure message, for example "needs 60x16, has 56x20".
QString sizeText(QSize need, QRect room)
{
    return QStringLiteral("needs %1x%2, has %3x%4")
        .arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height());
}

// The room a control gives its caption, as its style lays it out, and the
// caption's extent there in the control's own font.
void checkCaption(QWidget *control, QStringList &problems)
{
    // The control's own font metrics are used, so the check measures whatever font the control
    // ended up with, not the application font.
    const QFontMetrics metrics = control->fontMetrics();
    QRect room;
    QRect need;
    QString text;
    if (auto *label = qobject_cast<QLabel *>(control)) {
        // A label that shows a picture has no caption to measure.
        if (!label->pixmap().isNull())
            return;
        text = label->text();
        room = label->contentsRect();
        // With word wrap, the text wraps within the room's width, so in practice only its height
        // can overflow.
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        need = metrics.boundingRect(room, flags, text);
    } else if (auto *button = qobject_cast<QPushButton *>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        text = option.text;
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // TextShowMnemonic leaves the '&' of a shortcut out of the measured width. The needed rect
        // starts at the room's top-left corner, so only the width and height decide the check.
        need = QRect(room.topLeft(), metrics.size(Qt::TextShowMnemonic, text));
    } else if (qobject_cast<QCheckBox *>(control) || qobject_cast<QRadioButton *>(control)) {
        auto *button = static_cast<QAbstractButton *>(control);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        text = option.text;
        const bool check = qobject_cast<QCheckBox *>(control);
        room = button->style()->subElementRect(check ? QStyle::SE_CheckBoxContents
                                                     : QStyle::SE_RadioButtonContents,
                                               &option, button);
        need = QRect(room.topLeft(), metrics.size(Qt::TextShowMnemonic, text));
    } else if (auto *field = qobject_cast<QLineEdit *>(control)) {
        QStyleOptionFrame option;
        option.initFrom(field);
        // The option is filled in the same way the line edit fills it for its own painting, so the
        // style returns the contents rect the field actually uses.
        option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
        option.features = QStyleOptionFrame::None;
        text = field->text();
        // A line edit keeps two pixels of margin on either side of its text.
        room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).adjusted(2, 0, -2, 0);
        need = QRect(room.topLeft(), QSize(metrics.horizontalAdvance(text), metrics.height()));
    } else if (auto *frame = qobject_cast<FrameBox *>(control)) {
        text = frame->title();
        room = frame->rect();
        // A frame's caption must lie inside the frame, and it must not overlap any direct child.
        need = frame->captionRect();
        for (const QWidget *child : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->geometry().intersects(need)) {
                problems << describe(frame) + u": caption over "_qs + child->objectName();
            }
        }
    } else {
        return;
    }
    // For example, a caption needing 60x16 in a 56x20 room fails on width alone.
    if (!room.contains(need))
        problems << describe(control) + u" \""_qs + text + u"\": "_qs + sizeText(need.size(), room);
}

} // namespace

// Every test function that shows forms depends on cleanup() to leave no top-level widget behind
// for the next one.
class tst_FormLook final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captionsFit_data();
    void captionsFit();
    void helpLinesTakeOneRowEach_data();
    void helpLinesTakeOneRowEach();
    void contentSizedWindowsFitTheScreen_data();
    void contentSizedWindowsFitTheScreen();
    void framesCaptionOnTopBorder();
    void splashSharpAtScale();
    void iconInEverySize();
    void cleanup();

private:
    static void desktopFontData();
    // This is the scale the run was started with, read from QT_SCALE_FACTOR. It is used to turn
    // logical coordinates into grabbed-image pixels and to pick the expected pixmap ratio.
    qreal m_scale = 1.0;
};

void tst_FormLook::initTestCase()
{
    m_scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                                           : 1.0;
    // This confirms that the requested scale, for example 1.5, really reached the application.
    QCOMPARE(qApp->devicePixelRatio(), m_scale);
}

void tst_FormLook::cleanup()
{
    // The check after reset() requires that no top-level widget survives, so one test's windows
    // cannot affect the next.
    Forms::reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_FormLook::desktopFontData()
{
    QTest::addColumn<int>("points");
    // Gives three rows, named for example "desktop font 9 pt", which three data functions share.
    for (const int points : {9, 11, 13})
        QTest::addRow("desktop font %d pt", points) << points;
}

void tst_FormLook::captionsFit_data()
{
    desktopFontData();
}

void tst_FormLook::captionsFit()
{
    QFETCH(int, points);
    // The desktop font is saved so it can be restored before the verdict, and a failure does not
    // leave the themed font behind.
    const QFont desktop = QApplication::font();
    QFont themed(u"DejaVu Sans"_qs);
    themed.setPointSize(points);
    QApplication::setFont(themed);

    const QList<QWidget *> forms = { Forms::splash(), Forms::who(), Forms::addnode(), Forms::editor(),
                                     Forms::help() };
    QStringList problems;
    for (QWidget *form : forms) {
        form->show();
        // Waiting for exposure makes sure the style and the layouts have given every control its
        // final geometry before anything is measured.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->devicePixelRatio(), m_scale);
        for (QWidget *control : form->findChildren<QWidget *>()) {
            // Every control must keep the forms' font even after the application font has changed,
            // so the desktop's point size cannot reach any caption.
            if (control->font() != Appearance::formFont())
                problems << describe(control) + u' ' + QString::fromLatin1(control->metaObject()->className()) + u" in "_qs + QString::fromLatin1(control->parent()->metaObject()->className()) + control->parent()->objectName()
                        + u": not in the forms' font"_qs;
            checkCaption(control, problems);
        }
    }
    // A row must be at least as tall as one line of the list's own font.
    for (ListBox *list : {Forms::editor()->lstKeys(), Forms::editor()->lstItems()}) {
        if (list->verticalHeader()->defaultSectionSize() < list->fontMetrics().height())
            problems << describe(list) + u": rows lower than their text"_qs;
    }
    QApplication::setFont(desktop);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"\n"_qs)));
}

void tst_FormLook::contentSizedWindowsFitTheScreen_data()
{
    desktopFontData();
}

// The windows that size themselves by their columns and the desktop's font
// stay within the screen, so that their buttons are in reach.
void tst_FormLook::contentSizedWindowsFitTheScreen()
{
    QFETCH(int, points);
    const QFont desktop = QApplication::font();
    QFont themed(u"DejaVu Sans"_qs);
    themed.setPointSize(points);
    QApplication::setFont(themed);

    // A review with one row is enough for the window to size itself from its columns.
    ImportReview review;
    review.summary = u"records.csv: 1 text will change"_qs;
    review.rows = {{u"A0_BOB_BOSS_GREET__BAD_F"_qs, u"Hello there."_qs, u"Well met, traveller."_qs, {}}};
    dlgImportReview importReview(review);
    frmRecordsTable recordsTable(Forms::editor());
    // Both windows are checked right after construction, without being shown. availableGeometry
    // leaves out the parts of the screen the desktop reserves.
    for (QWidget *window : std::initializer_list<QWidget *>{&importReview, &recordsTable}) {
        const QRect available = window->screen()->availableGeometry();
        QVERIFY2(window->width() <= available.width() && window->height() <= available.height(),
                 qPrintable(u"%1 is %2x%3 on a screen of %4x%5"_qs.arg(window->windowTitle())
                                    .arg(window->width()).arg(window->height())
                                    .arg(available.width()).arg(available.height())));
    }
    QApplication::setFont(desktop);
}

void tst_FormLook::helpLinesTakeOneRowEach_data()
{
    desktopFontData();
}

void tst_FormLook::helpLinesTakeOneRowEach()
{
    QFETCH(int, points);
    const QFont desktop = QApplication::font();
    QFont themed(u"DejaVu Sans"_qs);
    themed.setPointSize(points);
    QApplication::setFont(themed);

    frmHelp *help = Forms::help();
    help->show();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    auto *box = help->findChild<QPlainTextEdit *>(u"txtHelp"_qs);
    QVERIFY(box);
    const QTextDocument *document = box->document();
    // The help text must have exactly 63 blocks, one for each help line.
    QCOMPARE(document->blockCount(), 63);
    // The width a line can use is the viewport's width minus the document margin on both sides,
    // for example 500 - 2×4 = 492.
    const qreal room = box->viewport()->width() - 2 * document->documentMargin();
    QStringList problems;
    auto *blocks = qobject_cast<QPlainTextDocumentLayout *>(document->documentLayout());
    QVERIFY(blocks);
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        // The box lays out only what is in sight; the rest on demand.
        blocks->ensureBlockLayout(block);
        const QTextLayout *layout = block.layout();
        const QString where = QStringLiteral("line %1 \"%2\"").arg(block.blockNumber() + 1).arg(block.text());
        // A wrapped line shows up as more than one row. Only a one-row line has a width worth
        // comparing with the room.
        if (layout->lineCount() != 1)
            problems << where + QStringLiteral(": %1 rows").arg(layout->lineCount());
        else if (layout->lineAt(0).naturalTextWidth() > room)
            problems << where + QStringLiteral(": %1 px wide, room for %2").arg(layout->lineAt(0).naturalTextWidth()).arg(room);
    }
    QApplication::setFont(desktop);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"\n"_qs)));
    // Nothing to scroll sideways for.
    QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
}

void tst_FormLook::framesCaptionOnTopBorder()
{
    for (FrameBox *frame : Forms::who()->findChildren<FrameBox *>() + Forms::addnode()->findChildren<FrameBox *>()) {
        const QRect caption = frame->captionRect();
        // The caption must sit on the top edge and start right of the left edge, so the border is
        // visible to its left.
        QCOMPARE(caption.top(), 0);
        QVERIFY(caption.left() > 0);
        // The children start 240 twips (16 pixels) below the outer top, below the caption.
        int firstChildTop = frame->height();
        for (const QWidget *child : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            firstChildTop = std::min(firstChildTop, child->y());
        QCOMPARE(firstChildTop, 16);
        QVERIFY2(caption.bottom() < firstChildTop, qPrintable(frame->objectName()));

        // The border passes through the caption's line, broken where the text is.
        frame->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame->window()));
        const QImage picture = frame->grab().toImage();
        // The grabbed image is in device pixels, so logical coordinates are multiplied by the
        // scale: at 1.5, a caption centre at y 6 is row 9.
        const int y = qRound(caption.center().y() * m_scale);
        // A pixel just below and to the right of where the caption starts serves as the frame's
        // background colour.
        const QRgb inside = picture.pixel(qRound((caption.left() + 2) * m_scale), qRound((caption.bottom() + 3) * m_scale));
        int borderPixels = 0;
        // The scan stops three device pixels before the caption, so at scale 1.5 with the caption
        // at x 8 it covers x 0 to 8. Any pixel there that differs from the background counts as
        // border.
        for (int x = 0; x < qRound(caption.left() * m_scale) - 3; ++x)
            borderPixels += picture.pixel(x, y) != inside;
        QVERIFY2(borderPixels > 0, qPrintable(frame->objectName()));
    }
}

void tst_FormLook::splashSharpAtScale()
{
    auto *picture = Forms::splash()->findChild<QLabel *>(u"picSplash"_qs);
    QVERIFY(picture);
    const QPixmap pixmap = picture->pixmap();
    // The logical size is the same at every scale.
    QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(529, 432));
    // Both 1.5 and 2 use the double-resolution picture, so at scale 2 the pixmap is 1058x864
    // device pixels.
    const qreal expected = m_scale > 1.0 ? 2.0 : 1.0;
    QCOMPARE(pixmap.devicePixelRatio(), expected);
    QCOMPARE(pixmap.size(), QSize(529, 432) * expected);
}

void tst_FormLook::iconInEverySize()
{
    const QIcon icon = Forms::who()->windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        // Drawn at that size, not blank.
        const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // An opaque pixel near the top centre and a clear bottom-left corner show that the icon
        // was drawn, not filled.
        QVERIFY(qAlpha(image.pixel(size / 2, size / 4)) == 255);
        QVERIFY(qAlpha(image.pixel(0, size - 1)) == 0);
    }
    // These forms must offer exactly the same set of sizes as the who form.
    for (QWidget *form : {static_cast<QWidget *>(Forms::addnode()), static_cast<QWidget *>(Forms::editor()),
                          static_cast<QWidget *>(Forms::help())})
        QCOMPARE(form->windowIcon().availableSizes(), sizes);
    // The splash has none of its own.
    QVERIFY(Forms::splash()->windowIcon().cacheKey() != icon.cacheKey());
}

// A full QApplication is created because the forms are widgets.
QTEST_MAIN(tst_FormLook)
#include "tst_formlook.moc"
