/*
 * Keeps the preview's two box limits, characters per line and lines per box, in QSettings and
 * offers a modal dialog to change them. editBoxLimits loads the stored limits into the dialog,
 * runs it, and saves only on OK, so callers read the new values through loadBoxLimits afterwards.
 */
#include "windows/tools/previewlimits.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSettings>
#include <QSpinBox>

namespace {

constexpr QStringView PerLineKey = u"preview/charactersPerLine";
constexpr QStringView PerBoxKey = u"preview/linesPerBox";

QSpinBox *limitBox(QWidget *parent, const QString &name, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    // The minimum, 0, is shown as the special text, which matches the rule that 0 means no limit.
    box->setRange(0, maximum);
    box->setSpecialValueText(u"No limit"_qs);
    return box;
}

} // namespace

records::BoxLimits loadBoxLimits()
{
    const QSettings settings;
    const auto read = [&](QStringView key) {
        // A missing or non-numeric value reads as 0, and a negative one is raised to 0, so loaded
        // limits are never below zero.
        return std::max(0, settings.value(key.toString(), 0).toInt());
    };
    return {read(PerLineKey), read(PerBoxKey)};
}

void saveBoxLimits(const records::BoxLimits &limits)
{
    QSettings settings;
    settings.setValue(PerLineKey.toString(), limits.charactersPerLine);
    settings.setValue(PerBoxKey.toString(), limits.linesPerBox);
}

dlgPreviewLimits::dlgPreviewLimits(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"dlgPreviewLimits"_qs);
    setWindowTitle(u"Preview Limits"_qs);
    auto *form = new QFormLayout(this);
    m_perLine = limitBox(this, u"txtCharactersPerLine"_qs, 9999);
    m_perBox = limitBox(this, u"txtLinesPerBox"_qs, 999);
    form->addRow(u"Characters per line:"_qs, m_perLine);
    form->addRow(u"Lines per box:"_qs, m_perBox);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

records::BoxLimits dlgPreviewLimits::limits() const
{
    return {m_perLine->value(), m_perBox->value()};
}

void dlgPreviewLimits::setLimits(const records::BoxLimits &limits)
{
    m_perLine->setValue(limits.charactersPerLine);
    m_perBox->setValue(limits.linesPerBox);
}

bool editBoxLimits(QWidget *parent)
{
    dlgPreviewLimits dialog(parent);
    dialog.setLimits(loadBoxLimits());
    // Cancel leaves the settings untouched and returns false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    saveBoxLimits(dialog.limits());
    return true;
}
