// Draws the program's pictures: the splash picture (also at twice the size for
// screens with two device pixels per point), the icon (four images, written as a
// classic BMP-in-ICO file because Qt's ico writer can write neither palette
// images nor several images in one file), and the icon as PNGs in every size a
// desktop asks for plus an SVG. The output is committed; run this only when
// the art changes:  makeart <images folder>

#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtEndian>

#include <cstdio>

namespace {

constexpr QSize SplashSize(529, 432);

// The emblem's outline: a speech bubble with its tail, filling `box`.
QPainterPath bubblePath(const QRectF &box)
{
    const qreal w = box.width();
    const qreal h = box.height();
    const QRectF bubble(box.left() + w * 0.06, box.top() + h * 0.08, w * 0.88, h * 0.62);

    // One outline around bubble and tail, so the stroke has no seam.
    const qreal r = qMin(w, h) * 0.16;
    const QPointF tailRight(bubble.left() + w * 0.46, bubble.bottom());
    const QPointF tailTip(bubble.left() + w * 0.08, box.top() + h * 0.94);
    const QPointF tailLeft(bubble.left() + w * 0.20, bubble.bottom());
    QPainterPath path(QPointF(bubble.left() + r, bubble.top()));
    path.lineTo(bubble.right() - r, bubble.top());
    path.arcTo(QRectF(bubble.right() - 2 * r, bubble.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(bubble.right(), bubble.bottom() - r);
    path.arcTo(QRectF(bubble.right() - 2 * r, bubble.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(tailRight);
    path.lineTo(tailTip);
    path.lineTo(tailLeft);
    path.lineTo(bubble.left() + r, bubble.bottom());
    path.arcTo(QRectF(bubble.left(), bubble.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    path.lineTo(bubble.left(), bubble.top() + r);
    path.arcTo(QRectF(bubble.left(), bubble.top(), 2 * r, 2 * r), 180, -90);
    path.closeSubpath();
    return path;
}

// The three lines of "text" in the bubble, as (start, end) pairs.
QList<QLineF> textLines(const QRectF &box)
{
    const qreal w = box.width();
    const qreal h = box.height();
    const QRectF bubble(box.left() + w * 0.06, box.top() + h * 0.08, w * 0.88, h * 0.62);
    const qreal x0 = bubble.left() + w * 0.18;
    const qreal lengths[] = { 0.56, 0.44, 0.30 };
    QList<QLineF> lines;
    for (int i = 0; i < 3; ++i) {
        const qreal y = bubble.top() + bubble.height() * (0.28 + 0.22 * i);
        lines.append(QLineF(QPointF(x0, y), QPointF(x0 + w * lengths[i], y)));
    }
    return lines;
}

qreal textLineWidth(const QRectF &box)
{
    return qMax(1.0, box.height() * 0.075);
}

// The emblem: a speech bubble with three lines of "text", filling `box`.
void drawEmblem(QPainter &p, const QRectF &box, const QColor &fill, const QColor &ink, qreal outline)
{
    p.setPen(QPen(ink, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(bubblePath(box));

    p.setPen(QPen(ink, textLineWidth(box), Qt::SolidLine, Qt::RoundCap));
    for (const QLineF &line : textLines(box))
        p.drawLine(line);
}

// The splash picture at `scale` times its size, drawn at that resolution
// rather than enlarged, for screens with more pixels per point.
QImage drawSplash(int scale)
{
    QImage image(SplashSize * scale, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const qreal w = SplashSize.width();
    const qreal h = SplashSize.height();

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(0x1b, 0x1f, 0x4a));
    sky.setColorAt(0.45, QColor(0x5a, 0x3b, 0x78));
    sky.setColorAt(0.72, QColor(0xd9, 0x73, 0x5b));
    sky.setColorAt(1.0, QColor(0xf6, 0xc1, 0x6e));
    p.fillRect(QRectF(0, 0, w, h), sky);

    // Fixed seed: the same picture on every run.
    QRandomGenerator stars(1101);
    for (int i = 0; i < 90; ++i) {
        const QPointF at(stars.bounded(w), stars.bounded(h * 0.45));
        const int alpha = 90 + stars.bounded(150);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 250, 235, alpha));
        p.drawEllipse(at, 0.6 + stars.bounded(1.0), 0.6 + stars.bounded(1.0));
    }

    QRadialGradient sun(QPointF(w * 0.72, h * 0.74), h * 0.36);
    sun.setColorAt(0.0, QColor(255, 236, 180, 230));
    sun.setColorAt(0.25, QColor(255, 200, 120, 120));
    sun.setColorAt(1.0, QColor(255, 180, 100, 0));
    p.fillRect(QRectF(0, 0, w, h), sun);

    const QColor hills[] = { QColor(0x4a, 0x2c, 0x4f), QColor(0x33, 0x20, 0x3d), QColor(0x1e, 0x15, 0x29) };
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath ridge;
        const qreal base = h * (0.70 + 0.09 * layer);
        ridge.moveTo(0, h);
        ridge.lineTo(0, base);
        for (int x = 0; x <= 8; ++x) {
            const qreal px = w * x / 8.0;
            const qreal py = base - h * 0.05 * ((x + layer) % 3 == 0 ? 1.3 : (x % 2 ? 0.5 : 0.9));
            ridge.quadTo(QPointF(px - w / 16.0, py - h * 0.03), QPointF(px, py));
        }
        ridge.lineTo(w, h);
        ridge.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(hills[layer]);
        p.drawPath(ridge);
    }

    drawEmblem(p, QRectF(w * 0.5 - 56, h * 0.08, 112, 100), QColor(0xfb, 0xf3, 0xe4),
               QColor(0x2a, 0x1f, 0x44), 4.0);

    QFont title(QStringLiteral("DejaVu Serif"));
    title.setPixelSize(38);
    title.setBold(true);
    p.setFont(title);
    const QRectF titleBox(0, h * 0.36, w, 56);
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(titleBox.translated(2, 2), Qt::AlignCenter, QStringLiteral("Cindral Speech Editor"));
    p.setPen(QColor(0xfd, 0xf6, 0xe3));
    p.drawText(titleBox, Qt::AlignCenter, QStringLiteral("Cindral Speech Editor"));

    QFont version(QStringLiteral("DejaVu Serif"));
    version.setPixelSize(20);
    version.setItalic(true);
    p.setFont(version);
    p.setPen(QColor(0xf3, 0xdc, 0xb0));
    p.drawText(QRectF(0, h * 0.36 + 58, w, 30), Qt::AlignCenter, QStringLiteral("Version Beta 1.01"));
    return image;
}

QImage drawIcon(int size, const QColor &fill)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Small palette images read better with hard edges.
    p.setRenderHint(QPainter::Antialiasing, size > 16);
    drawEmblem(p, QRectF(0, 0, size, size), fill, QColor(0x00, 0x00, 0x80), size > 16 ? qMax(2.0, size / 32.0) : 1.0);
    return image;
}

// The 16 colours of the classic Windows palette.
QList<QRgb> windows16Colours()
{
    return { qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
             qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
             qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
             qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255) };
}

struct IconImage
{
    QImage indexed;   // Format_Indexed8, colour table of 16 or 256 entries
    QImage mask;      // Format_Indexed8, index 1 where transparent
    int bitsPerPixel;
};

IconImage toPalette(const QImage &argb, int bitsPerPixel)
{
    QImage opaque(argb.size(), QImage::Format_RGB32);
    opaque.fill(Qt::black);
    {
        QPainter p(&opaque);
        p.drawImage(0, 0, argb);
    }
    QImage indexed = bitsPerPixel == 4
            ? opaque.convertToFormat(QImage::Format_Indexed8, windows16Colours(), Qt::ThresholdDither)
            : opaque.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QList<QRgb> table = indexed.colorTable();
    table.resize(1 << bitsPerPixel, qRgb(0, 0, 0));
    indexed.setColorTable(table);

    QImage mask(argb.size(), QImage::Format_Indexed8);
    mask.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x)
            mask.setPixel(x, y, qAlpha(argb.pixel(x, y)) < 128 ? 1 : 0);
    }
    return { indexed, mask, bitsPerPixel };
}

void putU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

int rowBytes(int width, int bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// BITMAPINFOHEADER (height doubled for XOR and AND bitmaps), palette, XOR
// bitmap, AND mask; rows bottom-up, padded to 4 bytes.
QByteArray bitmapResource(const IconImage &icon)
{
    const int w = icon.indexed.width();
    const int h = icon.indexed.height();
    const int bpp = icon.bitsPerPixel;
    const int xorStride = rowBytes(w, bpp);
    const int andStride = rowBytes(w, 1);

    QByteArray out;
    putU32(out, 40);
    putU32(out, quint32(w));
    putU32(out, quint32(h * 2));
    putU16(out, 1);
    putU16(out, quint16(bpp));
    putU32(out, 0);
    putU32(out, quint32((xorStride + andStride) * h));
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);

    for (const QRgb c : icon.indexed.colorTable()) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append('\0');
    }

    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(xorStride, '\0');
        for (int x = 0; x < w; ++x) {
            const int index = icon.indexed.pixelIndex(x, y);
            if (bpp == 8)
                row[x] = char(index);
            else
                row[x / 2] = char(row[x / 2] | (x % 2 ? index : index << 4));
        }
        out.append(row);
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(andStride, '\0');
        for (int x = 0; x < w; ++x) {
            if (icon.mask.pixelIndex(x, y))
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

QByteArray iconFile(const QList<IconImage> &images)
{
    QList<QByteArray> resources;
    for (const IconImage &image : images)
        resources.append(bitmapResource(image));

    QByteArray out;
    putU16(out, 0);
    putU16(out, 1);
    putU16(out, quint16(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const IconImage &image = images.at(i);
        out.append(char(image.indexed.width()));
        out.append(char(image.indexed.height()));
        out.append(char(image.bitsPerPixel == 4 ? 16 : 0));
        out.append('\0');
        putU16(out, 1);
        putU16(out, quint16(image.bitsPerPixel));
        putU32(out, quint32(resources.at(i).size()));
        putU32(out, offset);
        offset += quint32(resources.at(i).size());
    }
    for (const QByteArray &resource : resources)
        out.append(resource);
    return out;
}

// The palette image with the transparent pixels of its mask, as drawn on a desktop.
QImage withMask(const IconImage &icon)
{
    QImage argb = icon.indexed.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (icon.mask.pixelIndex(x, y))
                argb.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    return argb;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool saveImage(const QImage &image, const QString &path, int quality = -1)
{
    QImageWriter writer(path);
    writer.setQuality(quality);
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "makeart: %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

// A top-down, uncompressed 32-bit BMP: its pixels (blue, green, red, unused)
// are laid out as the program shows them, so it shows them from its own bytes.
bool saveRawBmp(const QImage &picture, const QString &path)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // Two bytes of padding after the headers put the pixels on a word boundary.
    constexpr quint32 PixelsAt = 14 + 40 + 2;
    const quint32 pixelBytes = quint32(image.width()) * quint32(image.height()) * 4;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(PixelsAt + pixelBytes) << quint16(0) << quint16(0) << PixelsAt;
    out << quint32(40) << qint32(image.width()) << qint32(-image.height()) << quint16(1) << quint16(32)
        << quint32(0) << pixelBytes << qint32(3780) << qint32(3780) << quint32(0) << quint32(0);
    out << quint16(0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            out << quint8(qBlue(pixel)) << quint8(qGreen(pixel)) << quint8(qRed(pixel)) << quint8(255);
        }
    }
    if (writeFile(path, bytes))
        return true;
    std::fprintf(stderr, "makeart: %s: cannot write\n", qPrintable(path));
    return false;
}

QString svgNumber(qreal value)
{
    return QString::number(value, 'f', 2);
}

// The icon as a scalable picture: the same outline and lines as the drawn
// sizes, in a 256-unit box.
QByteArray iconSvg()
{
    const QRectF box(0, 0, 256, 256);
    const QPainterPath path = bubblePath(box);
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            d += u"M"_qs + svgNumber(e.x) + u' ' + svgNumber(e.y);
        } else if (e.isLineTo()) {
            d += u" L"_qs + svgNumber(e.x) + u' ' + svgNumber(e.y);
        } else if (e.isCurveTo()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += u" C"_qs + svgNumber(e.x) + u' ' + svgNumber(e.y) + u' ' + svgNumber(c2.x) + u' '
                + svgNumber(c2.y) + u' ' + svgNumber(end.x) + u' ' + svgNumber(end.y);
            i += 2;
        }
    }
    d += u" Z"_qs;
    QString svg = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
                  "  <path d=\"%1\" fill=\"#ffff80\" stroke=\"#000080\" stroke-width=\"8\" "
                  "stroke-linejoin=\"round\"/>\n"_qs.arg(d);
    for (const QLineF &line : textLines(box)) {
        svg += u"  <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"#000080\" stroke-width=\"%5\" "
               "stroke-linecap=\"round\"/>\n"_qs
                   .arg(svgNumber(line.x1()), svgNumber(line.y1()), svgNumber(line.x2()), svgNumber(line.y2()),
                        svgNumber(textLineWidth(box)));
    }
    svg += u"</svg>\n"_qs;
    return svg.toUtf8();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeart <images folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));

    // Raw pixels (a plain 32-bit BMP): the splash is on screen at start-up, and showing raw
    // pixels costs next to nothing where decoding a JPEG costs milliseconds. The
    // large one, read only on screens that need it, stays small as a JPEG.
    bool ok = saveRawBmp(drawSplash(1), dir.filePath(QStringLiteral("splash.bmp")));
    ok = saveImage(drawSplash(2), dir.filePath(QStringLiteral("splash@2x.jpg")), 92) && ok;

    // The 16-colour images take the palette's own yellow; the pale one would turn white.
    const QColor paleYellow(0xff, 0xff, 0x80);
    const QList<IconImage> images = { toPalette(drawIcon(16, Qt::yellow), 4), toPalette(drawIcon(16, paleYellow), 8),
                                      toPalette(drawIcon(32, Qt::yellow), 4), toPalette(drawIcon(32, paleYellow), 8) };
    if (!writeFile(dir.filePath(QStringLiteral("cindral.ico")), iconFile(images))) {
        std::fprintf(stderr, "makeart: cannot write cindral.ico\n");
        ok = false;
    }

    // The program's window icon and the desktop's: every size a desktop asks for,
    // the two smallest as the 256-colour images above, and a scalable one.
    QDir(dir.filePath(QStringLiteral("icons"))).mkpath(QStringLiteral("."));
    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        const QImage image = size == 16 ? withMask(images.at(1))
            : size == 32                ? withMask(images.at(3))
                                        : drawIcon(size, paleYellow);
        ok = saveImage(image, dir.filePath(QStringLiteral("icons/%1.png").arg(size))) && ok;
    }
    if (!writeFile(dir.filePath(QStringLiteral("icons/cindral.svg")), iconSvg())) {
        std::fprintf(stderr, "makeart: cannot write icons/cindral.svg\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
