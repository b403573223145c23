#pragma once

#include <QGroupBox>

// A frame as a classic form draws it: the caption sits on the top border, its
// text breaking the line, and the children keep the places the layout gives
// them from the frame's outer top-left corner. The look does not depend on the
// style's idea of where a group box title goes, which varies with the style
// and the font and would put the caption over the children.
class FrameBox final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameBox)

public:
    explicit FrameBox(const QString &caption, QWidget *parent = nullptr);

    // Where the caption's text is drawn, in the frame's coordinates.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
