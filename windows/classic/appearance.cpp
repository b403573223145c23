#include "windows/classic/appearance.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>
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

// The program icon in its drawn sizes, each read when first asked for: a
// window's icon is set at start-up, and which sizes the desktop takes (if any)
// is up to the platform.
class ProgramIconEngine final : public QIconEngine
{
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int wanted = std::max(size.width(), size.height());
        const auto fitting = std::find_if(std::begin(IconSizes), std::end(IconSizes),
                                          [wanted](int side) { return side >= wanted; });
        const int side = fitting == std::end(IconSizes) ? IconSizes[std::size(IconSizes) - 1] : *fitting;
        const QString key = QStringLiteral("cindral-icon-%1").arg(side);
        QPixmap drawn;
        if (!QPixmapCache::find(key, &drawn)) {
            drawn.load(QStringLiteral(":/images/icons/%1.png").arg(side));
            QPixmapCache::insert(key, drawn);
        }
        return drawn.size() == size ? drawn
                                    : drawn.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : IconSizes)
            sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine *clone() const override { return new ProgramIconEngine; }
    QString key() const override { return u"CindralProgramIcon"_qs; }
};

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
    return QIcon(new ProgramIconEngine);
}

// The forms set their own font (see buildFormControls); every other window, the
// tools beside the editor and the boxes and dialogs, keeps the desktop's, where
// a reader who chose a large font needs it and no fixed layout is in the way.
void apply()
{
    QApplication::setWindowIcon(programIcon());
}

} // namespace Appearance
