#pragma once

#include "records/textmeasure.h"

#include <QDialog>

class QSpinBox;

// The speech box's size, kept between runs in the user's settings. No limit
// until the author sets one.
records::BoxLimits loadBoxLimits();
void saveBoxLimits(const records::BoxLimits &limits);

// A small modal dialog that asks for the two limits; 0 is no limit.
class dlgPreviewLimits final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(dlgPreviewLimits)

public:
    explicit dlgPreviewLimits(QWidget *parent = nullptr);

    records::BoxLimits limits() const;
    void setLimits(const records::BoxLimits &limits);

private:
    QSpinBox *m_perLine = nullptr;
    QSpinBox *m_perBox = nullptr;
};

// Asks for new limits and keeps them; true when the author accepted.
bool editBoxLimits(QWidget *parent);
