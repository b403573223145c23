#include "appearance.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>

namespace {

constexpr int FormFontPixels = 11;
// Liberation Sans set a little narrower takes the widths of the classic dialog
// font that the layouts were measured with (MS Sans Serif 8 at 96 dpi) to
// within two per cent: "Number to add of this type:" fits its label on one line.
constexpr int FormFontStretch = 96;

QString formFontFamily()
{
    // Registered from the resource once: the family then exists whatever the
    // desktop has installed.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(u":/fonts/LiberationSans-Regular.ttf"_qs);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? u"Liberation Sans"_qs : families.first();
    }();
    return family;
}

} // namespace

namespace Appearance {

QFont formFont()
{
    QFont font(formFontFamily());
    font.setPixelSize(FormFontPixels);
    font.setStretch(FormFontStretch);
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/images/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

void apply()
{
    QApplication::setFont(formFont());
    QApplication::setWindowIcon(programIcon());
}

} // namespace Appearance
