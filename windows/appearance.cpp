#include "appearance.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>

#include <iterator>

namespace {

constexpr int FormFontPixels = 11;
// Liberation Sans set a little narrower takes the widths of the classic dialog
// font that the layouts were measured with (MS Sans Serif 8 at 96 dpi) to
// within two per cent: "Number to add of this type:" fits its label on one line.
constexpr int FormFontStretch = 96;

constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QString formFontFamily()
{
    // The installed font (Debian's fonts-liberation2) is in fontconfig's cache
    // already; the compiled-in copy, which must first be read and indexed, serves
    // where it is missing.
    static const QString family = [] {
        const QString installed = u"Liberation Sans"_qs;
        if (QFontDatabase::hasFamily(installed))
            return installed;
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
    // Reading the pictures decodes them all; once set, the application's icon is it.
    const QIcon set = QApplication::windowIcon();
    if (set.availableSizes().size() == int(std::size(IconSizes)))
        return set;
    QIcon icon;
    for (const int size : IconSizes)
        icon.addFile(QStringLiteral(":/images/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

void apply()
{
    QApplication::setFont(formFont());
    QApplication::setWindowIcon(programIcon());
}

} // namespace Appearance
