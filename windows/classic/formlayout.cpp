#include "windows/classic/formlayout.h"

#include "windows/classic/accessibility.h"
#include "windows/classic/appearance.h"
#include "windows/classic/formbehaviour.h"
#include "windows/classic/framebox.h"
#include "windows/classic/listbox.h"

#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QResource>
#include <QSysInfo>
#include <QtEndian>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <limits>

// A layout table is UTF-8 text, one row per line, fields separated by tabs;
// lines starting with '#' and empty lines are skipped. A row's text field, if
// it has one, is last: either "..." (everything between the first and the last
// double quote of the line, as it stands, so trailing blanks and inner quotes
// survive), or :/path (the contents of that resource), or - (none).
//
//   window  width height sizable|none yes|no "title"
//   <kind>  name[index] container left top width height tab text
//   menu    name "caption"
//   item    menu name shortcut|- "caption"
//   command name "caption"
//   timer|dialog name setting "value"
//   buddy   label field           the label names the field (its caption is the
//                                 field's accessible name)
//   name    control "name"        a control's accessible name where no label names it
//
// Lengths are twips; container - is the client area, else a frame's name.

namespace {

constexpr int TwipsPerPixel = 15;

struct Row
{
    int line = 0;
    QStringList fields;   // the fields before the text
    QString text;         // a quoted text as it stands
    QString resource;     // or the resource whose contents are the text
    bool hasText = false;
};

[[noreturn]] void badTable(const QString &form, int line, const char *what)
{
    qFatal("layout %s, line %d: %s", qPrintable(form), line, what);
}

QString resourceText(const QString &form, int line, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        badTable(form, line, "missing resource");
    return QString::fromUtf8(file.readAll());
}

QList<Row> readTable(const QString &form)
{
    QFile file(QStringLiteral(":/layouts/%1.layout").arg(form));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("no layout for window %s", qPrintable(form));

    QList<Row> rows;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        Row row;
        row.line = int(i + 1);
        QString head = line;
        const qsizetype open = line.indexOf(u'"');
        if (open >= 0) {
            const qsizetype close = line.lastIndexOf(u'"');
            if (close == open)
                badTable(form, row.line, "unterminated text");
            row.text = line.mid(open + 1, close - open - 1);
            row.hasText = true;
            head = line.left(open);
        }
        row.fields = head.split(u'\t', Qt::SkipEmptyParts);
        for (QString &field : row.fields)
            field = field.trimmed();
        row.fields.removeAll(QString());
        if (!row.hasText && !row.fields.isEmpty()) {
            const QString last = row.fields.last();
            if (last.startsWith(QLatin1StringView(":/"))) {
                row.fields.removeLast();
                row.resource = last;
                row.hasText = true;
            }
        }
        if (row.fields.isEmpty())
            badTable(form, row.line, "empty row");
        rows.append(row);
    }
    return rows;
}

int number(const Row &row, const QString &form, qsizetype field)
{
    bool ok = false;
    const int value = row.fields.value(field).toInt(&ok);
    if (!ok)
        badTable(form, row.line, "number expected");
    return value;
}

// Enter presses the focused button, as Space does: no button is a window's
// default button, so Enter on anything else does nothing.
class EnterPressesButton final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
            return false;
        static_cast<QPushButton *>(watched)->click();
        return true;
    }
};

EnterPressesButton *enterPressesButton()
{
    static QPointer<EnterPressesButton> filter;
    if (!filter)
        filter = new EnterPressesButton(qApp);
    return filter;
}

// Drop-downs are windows of their own and take no font from the bar; this
// gives them the forms' font, also to those made later (the bar's overflow
// menu, submenus added by the windows).
class MenuFont final : public QObject
{
public:
    using QObject::QObject;

    void follow(QWidget *menuOrBar)
    {
        menuOrBar->installEventFilter(this);
        for (QMenu *menu : menuOrBar->findChildren<QMenu *>(Qt::FindDirectChildrenOnly)) {
            menu->setFont(Appearance::formFont());
            follow(menu);
        }
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            if (auto *menu = qobject_cast<QMenu *>(static_cast<QChildEvent *>(event)->child())) {
                menu->setFont(Appearance::formFont());
                follow(menu);
            }
        }
        return false;
    }
};

MenuFont *menuFont()
{
    static QPointer<MenuFont> filter;
    if (!filter)
        filter = new MenuFont(qApp);
    return filter;
}

// A caption as a name: without the blanks around it and a final colon.
QString nameFromCaption(const QString &caption)
{
    QString name = caption.trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    return name.trimmed();
}

// A compiled-in picture stored as a top-down, uncompressed 32-bit BMP: on a
// little-endian machine its pixels (blue, green, red, unused) are byte for byte
// those of a pixmap for the screen, so the picture is shown straight from the
// program's own bytes, without a reader, a copy or a conversion. A null image
// for anything else, which an image reader then reads.
QImage rawPicture(const QString &file)
{
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return {};
    if (!file.startsWith(u":/"_qs))
        return {};
    const QResource resource(file);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    const uchar *bytes = resource.data();
    const qint64 size = resource.size();
    constexpr qint64 HeaderBytes = 14 + 40;
    if (size < HeaderBytes || bytes[0] != 'B' || bytes[1] != 'M')
        return {};
    const auto word = [bytes](int at) { return qFromLittleEndian<quint32>(bytes + at); };
    const auto half = [bytes](int at) { return qFromLittleEndian<quint16>(bytes + at); };
    const qint64 pixelsAt = word(10);
    const qint64 width = qint32(word(18));
    const qint64 height = -qint64(qint32(word(22)));   // negative in the file: top-down
    if (word(14) < 40 || half(26) != 1 || half(28) != 32 || word(30) != 0 || width <= 0 || height <= 0
        || width > 0x4000 || height > 0x4000 || pixelsAt < HeaderBytes || size - pixelsAt < width * height * 4)
        return {};
    const uchar *pixels = bytes + pixelsAt;
    const QImage image(pixels, int(width), int(height), qsizetype(width) * 4, QImage::Format_RGB32);
    // The compiled-in bytes stay for the whole run; pixels not on a word boundary are copied.
    return quintptr(pixels) % alignof(quint32) == 0 ? image : image.copy();
}

QPixmap readPicture(const QString &file)
{
    QImage raw = rawPicture(file);
    return raw.isNull() ? QPixmap(file) : QPixmap::fromImage(std::move(raw));
}

// The picture file, or its twice-as-large version (name@2x, in any picture
// format) on a screen with more than one device pixel per point; shown at the
// same size either way.
QPixmap pictureFor(const QString &file)
{
    if (qApp->devicePixelRatio() > 1.0) {
        const QFileInfo info(file);
        const QStringList large = info.dir().entryList({info.completeBaseName() + u"@2x.*"_qs}, QDir::Files);
        QPixmap picture = large.isEmpty() ? QPixmap() : readPicture(info.dir().filePath(large.first()));
        if (!picture.isNull()) {
            picture.setDevicePixelRatio(2.0);
            return picture;
        }
    }
    return readPicture(file);
}

struct Control
{
    QWidget *widget = nullptr;
    int tab = -1;
};

QWidget *makeControl(const QString &kind, const QString &text, const QString &pictureFile, QWidget *parent)
{
    if (kind == u"label") {
        auto *label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A caption longer than its label goes on over more lines, as on a classic form.
        label->setWordWrap(true);
        label->setText(text);
        return label;
    }
    if (kind == u"frame")
        return new FrameBox(text, parent);
    if (kind == u"textbox") {
        auto *box = new QLineEdit(text, parent);
        // Qt cuts text at 32767 characters by default, pasted text without a word;
        // a text box here takes whatever it is given.
        box->setMaxLength(std::numeric_limits<int>::max());
        keepSingleLine(box);
        return box;
    }
    if (kind == u"multiline") {
        auto *box = new QPlainTextEdit(parent);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next control, as in every other text box.
        box->setTabChangesFocus(true);
        box->setPlainText(text);
        return box;
    }
    if (kind == u"listbox") {
        return new ListBox(parent);
    }
    if (kind == u"button") {
        auto *button = new QPushButton(text, parent);
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(enterPressesButton());
        return button;
    }
    if (kind == u"checkbox")
        return new QCheckBox(text, parent);
    if (kind == u"option")
        return new QRadioButton(text, parent);
    if (kind == u"picture") {
        auto *picture = new QLabel(parent);
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        picture->setScaledContents(false);
        if (!pictureFile.isEmpty())
            picture->setPixmap(pictureFor(pictureFile));
        return picture;
    }
    return nullptr;
}

} // namespace

int twipsToPixels(int twips)
{
    return qRound(double(twips) / TwipsPerPixel);
}

FormLayout buildFormControls(const QString &form, QWidget *clientArea, QMenuBar *menuBar)
{
    FormLayout layout;
    // The layouts are measured for the forms' own font, whatever the desktop's is.
    clientArea->window()->setFont(Appearance::formFont());
    Accessibility::install();
    QHash<QString, QWidget *> frames;
    QHash<QString, QMenu *> menus;
    QList<Control> controls;

    for (const Row &row : readTable(form)) {
        const QString &kind = row.fields.first();
        const bool picture = kind == u"picture";
        const QString text = row.resource.isEmpty() || picture ? row.text
                                                               : resourceText(form, row.line, row.resource);

        if (kind == u"window") {
            if (row.fields.size() != 5 || !row.hasText)
                badTable(form, row.line, "window: width height frame icon \"title\"");
            layout.title = text;
            layout.clientSize = QSize(twipsToPixels(number(row, form, 1)),
                                      twipsToPixels(number(row, form, 2)));
            layout.frameless = row.fields.at(3) == u"none";
            layout.hasIcon = row.fields.at(4) == u"yes";
        } else if (kind == u"menu") {
            if (row.fields.size() != 2 || !row.hasText)
                badTable(form, row.line, "menu: name \"caption\"");
            if (menuBar) {
                QMenu *menu = menuBar->addMenu(text);
                menu->setObjectName(row.fields.at(1));
                menus.insert(row.fields.at(1), menu);
            }
        } else if (kind == u"item") {
            if (row.fields.size() != 4 || !row.hasText)
                badTable(form, row.line, "item: menu name shortcut \"caption\"");
            if (menuBar) {
                QMenu *menu = menus.value(row.fields.at(1));
                if (!menu)
                    badTable(form, row.line, "item of an unknown menu");
                QAction *action = menu->addAction(text);
                action->setObjectName(row.fields.at(2));
                if (row.fields.at(3) != u"-")
                    action->setShortcut(QKeySequence::fromString(row.fields.at(3), QKeySequence::PortableText));
                action->setShortcutContext(Qt::WindowShortcut);
            }
        } else if (kind == u"command") {
            if (row.fields.size() != 2 || !row.hasText)
                badTable(form, row.line, "command: name \"caption\"");
            if (menuBar) {
                QAction *action = menuBar->addAction(text);
                action->setObjectName(row.fields.at(1));
            }
        } else if (kind == u"buddy") {
            if (row.fields.size() != 3 || row.hasText)
                badTable(form, row.line, "buddy: label field");
            auto *label = clientArea->findChild<QLabel *>(row.fields.at(1));
            QWidget *field = clientArea->findChild<QWidget *>(row.fields.at(2));
            if (!label || !field)
                badTable(form, row.line, "buddy of an unknown control");
            label->setBuddy(field);
            field->setAccessibleName(nameFromCaption(label->text()));
        } else if (kind == u"name") {
            if (row.fields.size() != 2 || !row.hasText)
                badTable(form, row.line, "name: control \"name\"");
            QWidget *control = clientArea->findChild<QWidget *>(row.fields.at(1));
            if (!control)
                badTable(form, row.line, "name of an unknown control");
            control->setAccessibleName(text);
        } else if (kind == u"timer" || kind == u"dialog") {
            if (row.fields.size() != 3 || !row.hasText)
                badTable(form, row.line, "timer or dialog: name setting \"value\"");
            const QString &name = row.fields.at(1);
            layout.extras[name].insert(row.fields.at(2), text);
            if (kind == u"timer" && row.fields.at(2) == u"interval") {
                bool ok = false;
                const int interval = text.toInt(&ok);
                if (!ok)
                    badTable(form, row.line, "interval in milliseconds expected");
                // Precise: a coarse timer fires a few per cent early. Its window starts it.
                auto *timer = new QTimer(clientArea);
                timer->setObjectName(name);
                timer->setTimerType(Qt::PreciseTimer);
                timer->setInterval(interval);
            }
        } else {
            const bool noText = !row.hasText && row.fields.size() == 9 && row.fields.last() == u"-";
            if (!noText && (!row.hasText || row.fields.size() != 8))
                badTable(form, row.line, "control: kind name container left top width height tab text");
            QString name = row.fields.at(1);
            int index = -1;
            if (name.endsWith(u']')) {
                const qsizetype bracket = name.indexOf(u'[');
                bool ok = false;
                index = name.mid(bracket + 1, name.size() - bracket - 2).toInt(&ok);
                if (bracket <= 0 || !ok)
                    badTable(form, row.line, "bad index");
                name.truncate(bracket);
            }
            const QString &container = row.fields.at(2);
            QWidget *parent = container == u"-" ? clientArea : frames.value(container);
            if (!parent)
                badTable(form, row.line, "unknown container");
            QWidget *widget = makeControl(kind, text, picture ? row.resource : QString(), parent);
            if (!widget)
                badTable(form, row.line, "unknown kind");
            widget->setObjectName(name);
            if (index >= 0)
                widget->setProperty("index", index);
            widget->setGeometry(twipsToPixels(number(row, form, 3)), twipsToPixels(number(row, form, 4)),
                                twipsToPixels(number(row, form, 5)), twipsToPixels(number(row, form, 6)));
            if (kind == u"frame")
                frames.insert(name, widget);
            controls.append({ widget, number(row, form, 7) });
        }
    }

    if (menuBar)
        menuFont()->follow(menuBar);

    std::stable_sort(controls.begin(), controls.end(),
                     [](const Control &a, const Control &b) { return a.tab < b.tab; });
    QWidget *previous = nullptr;
    for (const Control &control : std::as_const(controls)) {
        if (!(control.widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, control.widget);
        else
            control.widget->setFocus(Qt::OtherFocusReason);
        previous = control.widget;
    }
    return layout;
}

QRadioButton *optionButton(const QWidget *form, const QString &group, int index)
{
    const QList<QRadioButton *> buttons = form->findChildren<QRadioButton *>(group);
    for (QRadioButton *button : buttons) {
        const QVariant buttonIndex = button->property("index");
        if (buttonIndex.isValid() && buttonIndex.toInt() == index)
            return button;
    }
    return nullptr;
}
