#include "windows/classic/framebox.h"

#include <QPainter>
#include <qdrawutil.h>

namespace {

// The caption starts this far from the frame's left edge, with a pixel's
// gap on either side where the border line stops.
constexpr int CaptionIndent = 8;
constexpr int CaptionGap = 2;

} // namespace

FrameBox::FrameBox(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent)
{
}

QRect FrameBox::captionRect() const
{
    if (title().isEmpty())
        return {};
    const QFontMetrics metrics = fontMetrics();
    return QRect(CaptionIndent, 0, metrics.horizontalAdvance(title()), metrics.height());
}

void FrameBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect caption = captionRect();
    // The border runs through the middle of the caption's line.
    const int borderTop = caption.isValid() ? caption.center().y() : 0;

    if (caption.isValid())
        painter.setClipRegion(QRegion(rect()).subtracted(caption.adjusted(-CaptionGap, 0, CaptionGap, 0)));
    // An etched line, drawn here rather than by the style: styles place a group
    // box's border below a title row of their own making.
    qDrawShadeRect(&painter, rect().adjusted(0, borderTop, 0, 0), palette(), true, 1, 0);
    painter.setClipping(false);

    if (caption.isValid()) {
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText));
        painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
    }
}
