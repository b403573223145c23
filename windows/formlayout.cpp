/*
 * Builds a window's controls, menus and timers from a tab-separated layout table kept as a
 * resource named after the form. readTable turns each line into a Row of fields plus an optional
 * text taken from quotes or from a :/ resource. buildFormControls then acts on each row's first
 * field: window and timer or dialog settings go into the returned FormLayout, menus and actions go
 * onto the menu bar if one is given, and widgets come from makeControl under the client area or a
 * frame named earlier. Any malformed row ends the process through qFatal, naming the form and
 * line. After the last row, the controls are chained into a tab order by their tab numbers.
 */
#include "formlayout.h"

#include "formbehaviour.h"
#include "listbox.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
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
//
// Lengths are twips; container - is the client area, else a frame's name.

namespace {

// A fixed ratio that ignores the screen's real resolution: 1200 twips always becomes 80 pixels.
constexpr int TwipsPerPixel = 15;

// One kept table line; `line` is 1-based and used only in error messages.
struct Row
{
    int line = 0;
    QStringList fields;   // the fields before the text
    QString text;         // a quoted text as it stands
    QString resource;     // or the resource whose contents are the text
    bool hasText = false;
};

// Never returns, so callers such as number() can use a value right after the check without a
// fallback.
[[noreturn]] void badTable(const QString &form, int line, const char *what)
{
    qFatal("layout %s, line %d: %s", qPrintable(form), line, what);
}

// A resource that cannot be opened is fatal rather than giving an empty text.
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
    // Text mode has already turned "\r\n" into "\n", so splitting on '\n' alone leaves no stray
    // '\r'.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // Only a '#' in the very first column marks a comment; "  # x" is read as a row.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        Row row;
        row.line = int(i + 1);
        QString head = line;
        // The text runs from the first quote to the last, so `"say "hi" "` yields `say "hi" ` with
        // its inner quotes and trailing blank; a lone quote is fatal.
        const qsizetype open = line.indexOf(u'"');
        if (open >= 0) {
            const qsizetype close = line.lastIndexOf(u'"');
            if (close == open)
                badTable(form, row.line, "unterminated text");
            row.text = line.mid(open + 1, close - open - 1);
            row.hasText = true;
            // The fields come only from what precedes the quote, so tabs inside the text never
            // split it.
            head = line.left(open);
        }
        row.fields = head.split(u'\t', Qt::SkipEmptyParts);
        for (QString &field : row.fields)
            field = field.trimmed();
        // Fields made only of blanks are empty after trimming and are dropped here, so stray
        // spaces between tabs do not shift the field numbers.
        row.fields.removeAll(QString());
        // A resource counts only as the last field, and only on a line with no quoted text.
        if (!row.hasText && !row.fields.isEmpty()) {
            const QString last = row.fields.last();
            if (last.startsWith(QLatin1StringView(":/"))) {
                row.fields.removeLast();
                row.resource = last;
                row.hasText = true;
            }
        }
        // A line holding nothing but quoted text has no kind and is fatal.
        if (row.fields.isEmpty())
            badTable(form, row.line, "empty row");
        rows.append(row);
    }
    return rows;
}

// A missing field reads as an empty string, which fails toInt, so a short row is fatal rather than
// giving 0.
int number(const Row &row, const QString &form, qsizetype field)
{
    bool ok = false;
    const int value = row.fields.value(field).toInt(&ok);
    if (!ok)
        badTable(form, row.line, "number expected");
    return value;
}

struct Control
{
    QWidget *widget = nullptr;
    int tab = -1;
};

// Returns nullptr for an unknown kind, which the caller treats as fatal; a picture ignores `text`
// and uses `pictureFile`, and a list box ignores both.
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
        return new QGroupBox(text, parent);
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
        // Neither flag is set, so focusing the button does not make it the window's default
        // button.
        button->setAutoDefault(false);
        button->setDefault(false);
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
        // With no file the picture stays empty; a file that fails to load gives a null pixmap, not
        // an error.
        if (!pictureFile.isEmpty())
            picture->setPixmap(QPixmap(pictureFile));
        return picture;
    }
    return nullptr;
}

} // namespace

// qRound rounds halves away from zero: 1207 twips is 80.47 and gives 80, 1208 is 80.53 and gives
// 81.
int twipsToPixels(int twips)
{
    return qRound(double(twips) / TwipsPerPixel);
}

FormLayout buildFormControls(const QString &form, QWidget *clientArea, QMenuBar *menuBar)
{
    FormLayout layout;
    QHash<QString, QWidget *> frames;
    QHash<QString, QMenu *> menus;
    QList<Control> controls;

    for (const Row &row : readTable(form)) {
        const QString &kind = row.fields.first();
        const bool picture = kind == u"picture";
        // For a picture the resource path is kept unread and passed to makeControl as the image
        // file; for any other row the resource's contents become the text.
        const QString text = row.resource.isEmpty() || picture ? row.text
                                                               : resourceText(form, row.line, row.resource);

        if (kind == u"window") {
            if (row.fields.size() != 5 || !row.hasText)
                badTable(form, row.line, "window: width height frame icon \"title\"");
            layout.title = text;
            layout.clientSize = QSize(twipsToPixels(number(row, form, 1)),
                                      twipsToPixels(number(row, form, 2)));
            // Any value other than "none" gives a framed window, and only an exact "yes" gives the
            // icon.
            layout.frameless = row.fields.at(3) == u"none";
            layout.hasIcon = row.fields.at(4) == u"yes";
        } else if (kind == u"menu") {
            if (row.fields.size() != 2 || !row.hasText)
                badTable(form, row.line, "menu: name \"caption\"");
            // Without a menu bar, menu, item and command rows are still checked for shape, but
            // item rows no longer look up their menu, so an unknown menu passes.
            if (menuBar) {
                QMenu *menu = menuBar->addMenu(text);
                menu->setObjectName(row.fields.at(1));
                // A repeated menu name replaces the earlier entry, so later items go to the later
                // menu.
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
        } else if (kind == u"timer" || kind == u"dialog") {
            if (row.fields.size() != 3 || !row.hasText)
                badTable(form, row.line, "timer or dialog: name setting \"value\"");
            const QString &name = row.fields.at(1);
            // Every setting is recorded for both timers and dialogs; only an "interval" setting
            // also makes a QTimer, so a second interval row makes a second timer with the same
            // name.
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
            // A control row has eight fields before its text; a row whose text is "-" has that as
            // a ninth field instead, e.g. `label a - 0 0 10 10 1 -`.
            const bool noText = !row.hasText && row.fields.size() == 9 && row.fields.last() == u"-";
            if (!noText && (!row.hasText || row.fields.size() != 8))
                badTable(form, row.line, "control: kind name container left top width height tab text");
            QString name = row.fields.at(1);
            int index = -1;
            // "opt[2]" gives bracket 3 and mid(4, 1), which is "2"; a bracket at -1 (none) or at 0
            // (no name) is fatal.
            if (name.endsWith(u']')) {
                const qsizetype bracket = name.indexOf(u'[');
                bool ok = false;
                index = name.mid(bracket + 1, name.size() - bracket - 2).toInt(&ok);
                if (bracket <= 0 || !ok)
                    badTable(form, row.line, "bad index");
                name.truncate(bracket);
            }
            const QString &container = row.fields.at(2);
            // Only frames are registered as containers, and only once their row has been read, so
            // a frame must come before its children.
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
            // The tab field is checked only after the widget exists; a bad one is still fatal.
            controls.append({ widget, number(row, form, 7) });
        }
    }

    // The stable sort keeps table order among controls with equal tab numbers.
    std::stable_sort(controls.begin(), controls.end(),
                     [](const Control &a, const Control &b) { return a.tab < b.tab; });
    QWidget *previous = nullptr;
    for (const Control &control : std::as_const(controls)) {
        // Widgets without tab focus, such as labels, frames and pictures, are left out, so they do
        // not break the chain.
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
    // findChildren searches all descendants, so a button inside a frame is found; buttons with no
    // "index" never match, and the first match wins.
    const QList<QRadioButton *> buttons = form->findChildren<QRadioButton *>(group);
    for (QRadioButton *button : buttons) {
        const QVariant buttonIndex = button->property("index");
        if (buttonIndex.isValid() && buttonIndex.toInt() == index)
            return button;
    }
    return nullptr;
}
