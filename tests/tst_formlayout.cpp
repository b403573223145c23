/*
 * Builds each of the five windows with buildFormControls and checks the result against the
 * Controls table and fixed expectations: each control's class, parent, pixel geometry, text and
 * first state, the full set of controls, the window settings, the tab order, the option-button
 * groups, the menu bar and the settings of items that are not controls. BuiltForm wraps one build:
 * it owns the client widget and, for frmSelect only, a menu bar, and it finds controls by name or
 * by the "name[index]" key that controlKey forms. The data functions turn the table into test
 * rows, so a new control needs only a new table entry. Other tests check the twips conversion and
 * the help text, splash picture and icon resources, and cleanup requires that no top-level widget
 * outlives a test.
 */
#include "windows/classic/formlayout.h"

#include "resources/contact.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QTableView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <memory>

namespace {

// Every control of the five windows, lengths in twips as laid out for the
// program; a pixel is 15 twips. text nullptr: checked by its own test.
struct ControlRow
{
    // Window the row belongs to; rows are matched to windows by comparing this string, so it must
    // match an entry of Forms exactly.
    const char *form;
    const char *name;
    int index;              // -1 outside an option-button group
    const char *className;
    const char *container;  // nullptr: the client area
    int left, top, width, height;
    // Position in the tab order; only the relative order within one window matters, and rows whose
    // class takes no focus are left out of the expected chain.
    int tab;
    const char *text;
};

// One row per control. A name may repeat only across windows or with different indexes, because
// control(name, index) accepts a name without an index only when exactly one child has it.
const ControlRow Controls[] = {
    { "frmSplash", "picSplash", -1, "QLabel", nullptr, 0, 0, 7935, 6495, 0, nullptr },

    { "frmWho", "frmType", -1, "FrameBox", nullptr, 360, 120, 2295, 975, 7, "Description" },
    { "frmWho", "Label1", -1, "QLabel", "frmType", 120, 240, 2055, 255, 8, "Character Name" },
    { "frmWho", "txtName", -1, "QLineEdit", "frmType", 120, 480, 2055, 285, 0, "Put the name here." },
    { "frmWho", "chkBoss", -1, "QCheckBox", nullptr, 360, 1200, 2295, 255, 1, "Level Boss" },
    { "frmWho", "fmeType", -1, "FrameBox", nullptr, 1560, 1680, 2055, 1335, 5, "Encounter Type" },
    { "frmWho", "Option1", 0, "QRadioButton", "fmeType", 120, 240, 1575, 255, 2, "Good" },
    { "frmWho", "Option1", 1, "QRadioButton", "fmeType", 120, 600, 1575, 255, 3, "Bad" },
    { "frmWho", "Option1", 2, "QRadioButton", "fmeType", 120, 960, 1575, 255, 4, "Neutral" },
    { "frmWho", "cmdDone", -1, "QPushButton", nullptr, 1680, 3240, 2055, 495, 6, "Done" },

    { "frmAddnode", "lblName", -1, "QLabel", nullptr, 120, 120, 2415, 255, 12, "Name" },
    { "frmAddnode", "lblBoss", -1, "QLabel", nullptr, 120, 480, 2415, 255, 13, "Boss" },
    { "frmAddnode", "lblEnc", -1, "QLabel", nullptr, 120, 840, 2415, 255, 14, "EncounterType" },
    { "frmAddnode", "fmeSituation", -1, "FrameBox", nullptr, 120, 1200, 2295, 1815, 0, "Situation" },
    { "frmAddnode", "Option1", 0, "QRadioButton", "fmeSituation", 240, 240, 1815, 255, 1, "Random" },
    { "frmAddnode", "Option1", 1, "QRadioButton", "fmeSituation", 240, 480, 1815, 255, 2, "Greet" },
    { "frmAddnode", "Option1", 2, "QRadioButton", "fmeSituation", 240, 720, 1815, 255, 3, "Quest" },
    { "frmAddnode", "Option1", 3, "QRadioButton", "fmeSituation", 240, 960, 1815, 255, 4, "Join" },
    { "frmAddnode", "Option1", 4, "QRadioButton", "fmeSituation", 240, 1200, 1815, 255, 5, "Attack" },
    { "frmAddnode", "Option1", 5, "QRadioButton", "fmeSituation", 240, 1440, 1815, 255, 6, "Die" },
    { "frmAddnode", "chkWindowed", -1, "QCheckBox", nullptr, 120, 3120, 2295, 255, 7, "Windowed?" },
    { "frmAddnode", "lblPrefix", -1, "QLabel", nullptr, 120, 3600, 615, 255, 15, "Prefix: " },
    { "frmAddnode", "txtPrefix", -1, "QLineEdit", nullptr, 720, 3600, 1815, 285, 8, "A" },
    { "frmAddnode", "Label1", -1, "QLabel", nullptr, 120, 4440, 1935, 375, 11, "Number to add of this type:" },
    { "frmAddnode", "txtNumAdd", -1, "QLineEdit", nullptr, 2040, 4440, 495, 285, 9, "1" },
    { "frmAddnode", "cmdAddit", -1, "QPushButton", nullptr, 1080, 4920, 1455, 375, 10, "OK" },

    { "frmSelect", "lblKeys", -1, "QLabel", nullptr, 120, 120, 1215, 255, 6, "Node Name" },
    { "frmSelect", "lblItems", -1, "QLabel", nullptr, 4320, 120, 1215, 255, 7, "Speech" },
    { "frmSelect", "lstKeys", -1, "ListBox", nullptr, 120, 360, 3615, 3960, 0, "" },
    { "frmSelect", "lstItems", -1, "ListBox", nullptr, 3840, 360, 3735, 3960, 5, "" },
    { "frmSelect", "lblName", -1, "QLabel", nullptr, 120, 4560, 1215, 255, 9, "Name" },
    { "frmSelect", "lblBoss", -1, "QLabel", nullptr, 1440, 4560, 1815, 255, 10, "Boss" },
    { "frmSelect", "lblEnc", -1, "QLabel", nullptr, 3360, 4560, 1455, 255, 11, "EncounterType" },
    { "frmSelect", "lblPrefix", -1, "QLabel", nullptr, 5160, 4560, 1815, 255, 14, "Prefix" },
    { "frmSelect", "lblValue", -1, "QLabel", nullptr, 1920, 4920, 615, 255, 8, "Value" },
    { "frmSelect", "txtValue", -1, "QPlainTextEdit", nullptr, 2640, 4920, 4935, 2685, 1, "" },
    { "frmSelect", "cmdAddEm", -1, "QPushButton", nullptr, 120, 5400, 1695, 375, 12, "Add More" },
    { "frmSelect", "cmdNewGuy", -1, "QPushButton", nullptr, 120, 5880, 1695, 375, 13, "New Character" },
    { "frmSelect", "cmdSeeit", -1, "QPushButton", nullptr, 120, 6720, 1695, 375, 15, "See that Splash" },
    { "frmSelect", "cmdRemove", -1, "QPushButton", nullptr, 120, 7320, 1695, 405, 3, "Remove Record" },
    { "frmSelect", "cmdAdd", -1, "QPushButton", nullptr, 2640, 7680, 4935, 405, 2, "Add Text to Selected" },
    { "frmSelect", "cmdRemoveAll", -1, "QPushButton", nullptr, 120, 7800, 1695, 285, 4, "Clear Database" },

    { "frmHelp", "txtHelp", -1, "QPlainTextEdit", nullptr, 120, 120, 5055, 3855, 0, nullptr },
    { "frmHelp", "cmdOk", -1, "QPushButton", nullptr, 3600, 4200, 1455, 495, 1, "OK" },
};

// The windows in the order their data rows are generated; noOtherControls and tabOrder take one
// row per entry.
const char *const Forms[] = { "frmSplash", "frmWho", "frmAddnode", "frmSelect", "frmHelp" };

// Plain integer division, so a length that is not a multiple of 15 is cut down; a value such as
// 2295 divides exactly, giving 153 pixels.
QRect pixelsFromTwips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Forms the key that names a control in test rows and lists: "Option1" with index 2 gives
// "Option1[2]", and a negative index gives the bare name.
QString controlKey(const QString &name, int index)
{
    return index < 0 ? name : QStringLiteral("%1[%2]").arg(name).arg(index);
}

// Reads the index from the widget's dynamic "index" property; a widget without it is treated as
// outside any group, so its key is its object name alone.
QString controlKey(const QWidget *widget)
{
    const QVariant index = widget->property("index");
    return controlKey(widget->objectName(), index.isValid() ? index.toInt() : -1);
}

// Labels and frames never appear in the expected tab chain; every other class in the table does.
bool takesFocus(const char *className)
{
    return qstrcmp(className, "QLabel") != 0 && qstrcmp(className, "FrameBox") != 0;
}

// A window built from its table the way the windows build themselves.
struct BuiltForm
{
    // Parentless, so it is a top-level widget for as long as the BuiltForm lives; cleanup relies
    // on the BuiltForm leaving scope before the test ends.
    QWidget client;
    // Stays null for every window but frmSelect, and the null pointer is what buildFormControls
    // then receives.
    std::unique_ptr<QMenuBar> bar;
    // Window settings returned by the build: title, client size, frameless and icon flags, and the
    // extras map used by settingsOfItemsThatAreNotControls.
    FormLayout layout;

    // Builds in the constructor, so every member is ready as soon as a test declares a BuiltForm.
    explicit BuiltForm(const QString &form)
    {
        if (form == u"frmSelect")
            bar = std::make_unique<QMenuBar>();
        layout = buildFormControls(form, &client, bar.get());
    }

    // The table's controls: the children of the client area and of its frames.
    QList<QWidget *> controls() const
    {
        // Goes down one level only: direct children of the client and the direct children of each
        // child that casts to QGroupBox, which is where the table's contained controls live.
        QList<QWidget *> found;
        for (QWidget *child : client.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            found.append(child);
            // Frames are kept in the list as well as their children, since the table has a row for
            // each frame.
            if (qobject_cast<QGroupBox *>(child))
                found.append(child->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        }
        return found;
    }

    // Linear search by controlKey, so an option button is found as "Option1[1]"; returns nullptr
    // when no control has the key, which the callers then reject with QVERIFY.
    QWidget *control(const QString &key) const
    {
        const QList<QWidget *> all = controls();
        const auto found = std::find_if(all.begin(), all.end(),
                                        [&key](const QWidget *w) { return controlKey(w) == key; });
        return found == all.end() ? nullptr : *found;
    }

    // Option buttons go through optionButton from the header under test, so that lookup is itself
    // exercised by every indexed row.
    QWidget *control(const QString &name, int index) const
    {
        if (index >= 0)
            return optionButton(&client, name, index);
        // Searches recursively and returns nullptr unless exactly one child has the name, so a
        // duplicated name fails the test instead of checking the wrong widget.
        const QList<QWidget *> named = client.findChildren<QWidget *>(name);
        return named.size() == 1 ? named.first() : nullptr;
    }
};

// Picks the text property that fits the widget's class; any other class, such as the table's
// ListBox rows, yields an empty string, which is what their "" text expects.
QString controlText(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *frame = qobject_cast<const QGroupBox *>(widget))
        return frame->title();
    if (auto *box = qobject_cast<const QLineEdit *>(widget))
        return box->text();
    if (auto *box = qobject_cast<const QPlainTextEdit *>(widget))
        return box->toPlainText();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return QString();
}

// Returns an empty array when the resource cannot be opened, so the tests that use it fail on
// their size or content checks instead of crashing.
QByteArray resourceBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_FormLayout final : public QObject
{
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void noOtherControls_data();
    void noOtherControls();
    void windows_data();
    void windows();
    void tabOrder_data();
    void tabOrder();
    void optionGroupsExcludeWithinTheirFrame();
    void menuBar();
    void settingsOfItemsThatAreNotControls();
    void twipsToPixels_data();
    void twipsToPixels();
    void helpText_data();
    void helpText();
    void helpTextIsExact();
    void splashPicture();
    void icon();

    void cleanup();
};

// Runs after every test function: a window shown or built and not destroyed, including a
// parentless menu bar, would still be listed here.
void tst_FormLayout::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_FormLayout::controls_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("checkText");
    QTest::addColumn<QString>("text");

    // Each row is named after its window and key, e.g. "frmWho Option1[0]", so a failure names the
    // control at once.
    for (const ControlRow &row : Controls) {
        const QString key = controlKey(QString::fromLatin1(row.name), row.index);
        // A null text turns into checkText false and a null container into an empty string, which
        // controls() reads as "parent is the client area".
        QTest::addRow("%s %s", row.form, qPrintable(key))
                << QString::fromLatin1(row.form) << QString::fromLatin1(row.name) << row.index
                << QString::fromLatin1(row.className) << QString::fromLatin1(row.container)
                << pixelsFromTwips(row.left, row.top, row.width, row.height) << (row.text != nullptr)
                << QString::fromLatin1(row.text);
    }
}

void tst_FormLayout::controls()
{
    QFETCH(QString, form);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, className);
    QFETCH(QString, container);
    QFETCH(QRect, geometry);
    QFETCH(bool, checkText);
    QFETCH(QString, text);

    BuiltForm built(form);
    QWidget *control = built.control(name, index);
    QVERIFY(control);
    QCOMPARE(control->objectName(), name);
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
    // Frames are checked by object name because the frame widget itself is not at hand here;
    // client children must have the client as their exact parent.
    if (container.isEmpty())
        QCOMPARE(control->parentWidget(), &built.client);
    else
        QCOMPARE(control->parentWidget()->objectName(), container);
    QCOMPARE(control->geometry(), geometry);
    if (checkText)
        QCOMPARE(controlText(control), text);

    // isHidden, not isVisible: the window is never shown, so only an explicit hide would make a
    // control fail here.
    QVERIFY(control->isEnabled());
    QVERIFY(!control->isHidden());
    // A push button that is default or auto-default would answer the Enter key on its own; none of
    // the table's buttons may.
    if (auto *button = qobject_cast<QPushButton *>(control)) {
        QVERIFY(!button->autoDefault());
        QVERIFY(!button->isDefault());
    }
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        QVERIFY(!button->isChecked());
    // Applies to any control that is a QTableView, with one selected row at a time and no headers
    // or grid, so the view reads as a plain list.
    if (auto *list = qobject_cast<QTableView *>(control)) {
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        // Rows of one fixed height keep a redraw of 32767 rows cheap.
        QCOMPARE(list->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QVERIFY(list->horizontalHeader()->isHidden() && list->verticalHeader()->isHidden());
        QVERIFY(!list->showGrid());
    }
    if (auto *box = qobject_cast<QPlainTextEdit *>(control))
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void tst_FormLayout::noOtherControls_data()
{
    QTest::addColumn<QString>("form");
    for (const char *form : Forms)
        QTest::newRow(form) << QString::fromLatin1(form);
}

// Compares the whole set of keys, so both a control missing from the build and an extra one that
// the table lacks fail here.
void tst_FormLayout::noOtherControls()
{
    QFETCH(QString, form);

    QStringList expected;
    for (const ControlRow &row : Controls) {
        if (form == QLatin1StringView(row.form))
            expected.append(controlKey(QString::fromLatin1(row.name), row.index));
    }
    BuiltForm built(form);
    QStringList found;
    for (const QWidget *control : built.controls())
        found.append(controlKey(control));
    // Sorting both lists removes any dependence on child creation order while keeping repeated
    // keys visible as extra entries.
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
}

void tst_FormLayout::windows_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<bool>("hasIcon");

    // The splash window is the only one with no title, no frame and no icon.
    QTest::newRow("frmSplash") << u"frmSplash"_qs << QString() << QSize(530, 434) << true << false;
    QTest::newRow("frmWho") << u"frmWho"_qs << u"Cindral Speech: Add Character"_qs << QSize(256, 258)
                            << false << true;
    QTest::newRow("frmAddnode") << u"frmAddnode"_qs << u"Add Speech Node"_qs << QSize(179, 354) << false
                                << true;
    QTest::newRow("frmSelect") << u"frmSelect"_qs << u"Cindral Speech Editor: Add Speech Records"_qs
                               << QSize(509, 549) << false << true;
    QTest::newRow("frmHelp") << u"frmHelp"_qs << u"Cindral Speech Help"_qs << QSize(348, 316) << false
                             << true;
}

// Checks the settings the build reports, and that it leaves the client area untitled and hidden.
void tst_FormLayout::windows()
{
    QFETCH(QString, form);
    QFETCH(QString, title);
    QFETCH(QSize, clientSize);
    QFETCH(bool, frameless);
    QFETCH(bool, hasIcon);

    BuiltForm built(form);
    QCOMPARE(built.layout.title, title);
    QCOMPARE(built.layout.clientSize, clientSize);
    QCOMPARE(built.layout.frameless, frameless);
    QCOMPARE(built.layout.hasIcon, hasIcon);
    // Building leaves the window itself to its owner.
    QVERIFY(!built.client.isVisible());
    QVERIFY(built.client.windowTitle().isEmpty());
}

void tst_FormLayout::tabOrder_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("order");

    // For frmWho this gives txtName, chkBoss, Option1[0], Option1[1], Option1[2], cmdDone, by tab
    // values 0, 1, 2, 3, 4, 6; frmSplash holds only a label, so its order is empty.
    for (const char *form : Forms) {
        QList<const ControlRow *> rows;
        for (const ControlRow &row : Controls) {
            if (qstrcmp(row.form, form) == 0 && takesFocus(row.className))
                rows.append(&row);
        }
        // Sorts by tab value only, so the result depends on the tab values within one window being
        // distinct.
        std::sort(rows.begin(), rows.end(), [](const ControlRow *a, const ControlRow *b) { return a->tab < b->tab; });
        QStringList order;
        for (const ControlRow *row : std::as_const(rows))
            order.append(controlKey(QString::fromLatin1(row->name), row->index));
        QTest::newRow(form) << QString::fromLatin1(form) << order;
    }
}

void tst_FormLayout::tabOrder()
{
    QFETCH(QString, form);
    QFETCH(QStringList, order);

    BuiltForm built(form);
    const QList<QWidget *> controls = built.controls();

    // The focus chain is a ring, so walking from the first expected control back to it visits each
    // widget once; widgets outside the table's controls and those without tab focus are skipped.
    QStringList chain;
    // With no expected control the walk starts at the client itself, which must then yield an
    // empty chain.
    QWidget *start = order.isEmpty() ? &built.client : built.control(order.first());
    QVERIFY(start);
    QWidget *widget = start;
    do {
        if (controls.contains(widget) && (widget->focusPolicy() & Qt::TabFocus))
            chain.append(controlKey(widget));
        widget = widget->nextInFocusChain();
    } while (widget != start);
    QCOMPARE(chain, order);

    if (order.isEmpty()) {
        QVERIFY(!built.client.focusWidget());
        return;
    }
    // The first control holds the focus while the window is hidden and takes
    // it when the window is first shown.
    QCOMPARE(built.client.focusWidget(), start);
    // Showing needs a window system; qWaitForWindowActive fails the test if the window never
    // becomes active.
    built.client.show();
    QVERIFY(QTest::qWaitForWindowActive(&built.client));
    QCOMPARE(QApplication::focusWidget(), start);
}

// Both windows have option buttons named "Option1", so the test shows that grouping follows the
// frame and not the name.
void tst_FormLayout::optionGroupsExcludeWithinTheirFrame()
{
    BuiltForm who(u"frmWho"_qs);
    BuiltForm addnode(u"frmAddnode"_qs);
    QRadioButton *good = optionButton(&who.client, u"Option1"_qs, 0);
    QRadioButton *bad = optionButton(&who.client, u"Option1"_qs, 1);
    QRadioButton *greet = optionButton(&addnode.client, u"Option1"_qs, 1);
    QVERIFY(good && bad && greet);
    // frmWho has indexes 0 to 2 only, so index 3 must give nullptr.
    QVERIFY(!optionButton(&who.client, u"Option1"_qs, 3));

    good->setChecked(true);
    greet->setChecked(true);
    // Checking bad after good in the same frame must clear good, while greet in the other window
    // stays checked.
    bad->setChecked(true);
    QVERIFY(!good->isChecked());
    QVERIFY(bad->isChecked());
    QVERIFY(greet->isChecked());
}

// The expected layout is three menus in order, each with its items, then one plain About action
// directly on the bar.
void tst_FormLayout::menuBar()
{
    struct Item
    {
        const char *name;
        const char *caption;
        QKeySequence shortcut;
    };
    struct Menu
    {
        const char *name;
        const char *title;
        QList<Item> items;
    };
    const QList<Menu> expected = {
        { "fileHeading", "File",
          { { "newNodes", "New", QKeySequence(Qt::CTRL | Qt::Key_N) },
            { "saveNodes", "Save", QKeySequence(Qt::CTRL | Qt::Key_S) },
            { "openNodes", "Open...", QKeySequence(Qt::CTRL | Qt::Key_O) } } },
        { "editMenu", "Edit",
          { { "addN", "Add \\n Demon", QKeySequence(Qt::CTRL | Qt::Key_D) },
            { "textAct1", "Acivate Text Window", QKeySequence(Qt::CTRL | Qt::Key_G) },
            { "addTexttoSel", "Add Text to Selected", QKeySequence(Qt::CTRL | Qt::Key_A) } } },
        { "contactMe", "Contact",
          { { "getEmail", "Email Author", QKeySequence() }, { "visitPage", "Visit Webpage", QKeySequence() } } },
    };

    BuiltForm built(u"frmSelect"_qs);
    const QList<QAction *> bar = built.bar->actions();
    // The extra action is the About entry, which has no menu and is checked separately after the
    // loop.
    QCOMPARE(bar.size(), expected.size() + 1);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Menu &menu = expected.at(i);
        QMenu *barMenu = bar.at(i)->menu();
        QVERIFY(barMenu);
        QCOMPARE(barMenu->objectName(), QLatin1StringView(menu.name));
        QCOMPARE(barMenu->title(), QLatin1StringView(menu.title));
        const QList<QAction *> items = barMenu->actions();
        QCOMPARE(items.size(), menu.items.size());
        for (qsizetype j = 0; j < items.size(); ++j) {
            QCOMPARE(items.at(j)->objectName(), QLatin1StringView(menu.items.at(j).name));
            QCOMPARE(items.at(j)->text(), QLatin1StringView(menu.items.at(j).caption));
            QCOMPARE(items.at(j)->shortcut(), menu.items.at(j).shortcut);
            // Each shortcut must act only while its own window is active.
            QCOMPARE(items.at(j)->shortcutContext(), Qt::WindowShortcut);
            QVERIFY(!items.at(j)->menu());
        }
    }
    QAction *about = bar.last();
    QCOMPARE(about->objectName(), u"aboutit"_qs);
    QCOMPARE(about->text(), u"About"_qs);
    QVERIFY(!about->menu());
    QVERIFY(about->shortcut().isEmpty());
    // Finding the action by name as a child of the bar shows the bar owns it.
    QCOMPARE(built.bar->findChild<QAction *>(u"aboutit"_qs), about);
}

void tst_FormLayout::settingsOfItemsThatAreNotControls()
{
    BuiltForm select(u"frmSelect"_qs);
    // extras maps an item name to its settings; value() on a missing name gives an empty hash, so
    // a missing item fails on the first compare.
    const QHash<QString, QString> dialog = select.layout.extras.value(u"dlgTextFile"_qs);
    QCOMPARE(dialog.value(u"title"_qs), u"Text File Name"_qs);
    QCOMPARE(dialog.value(u"fileName"_qs), u"speech.txt"_qs);
    QCOMPARE(dialog.value(u"filter"_qs), u"Text Files (*.txt) | *.txt"_qs);
    // Exactly three settings: any extra key the build adds fails here.
    QCOMPARE(dialog.size(), 3);
    QCOMPARE(select.layout.extras.value(u"dlgOpenFile"_qs).value(u"title"_qs), u"Open Speech File"_qs);

    BuiltForm splash(u"frmSplash"_qs);
    QCOMPARE(splash.layout.extras.value(u"Timer1"_qs).value(u"interval"_qs), u"2000"_qs);
    // Only the client's direct children are searched, so the timer must be parented to the client
    // itself.
    auto *timer = splash.client.findChild<QTimer *>(u"Timer1"_qs, Qt::FindDirectChildrenOnly);
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 2000);
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    // The build creates the timer but must not start it; starting it is left to whoever shows the
    // splash.
    QVERIFY(!timer->isActive());
}

// Rounds to the nearest pixel: 7/15 is about 0.47, giving 0, and 8/15 about 0.53, giving 1; 22 and
// 23 give 1 and 2 the same way, and 6510 is exactly 434 pixels.
void tst_FormLayout::twipsToPixels_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("just under half a pixel") << 7 << 0;
    QTest::newRow("just over half a pixel") << 8 << 1;
    QTest::newRow("one pixel") << 15 << 1;
    QTest::newRow("rounds down") << 22 << 1;
    QTest::newRow("rounds up") << 23 << 2;
    QTest::newRow("splash window height") << 6510 << 434;
}

void tst_FormLayout::twipsToPixels()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    // The global qualifier is needed because the slot of the same name hides the free function
    // inside this member.
    QCOMPARE(::twipsToPixels(twips), pixels);
}

// One row per line of the help text, numbered from 1; the contact lines are built from the
// constants in contact.h so they cannot drift from the Contact menu.
void tst_FormLayout::helpText_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");

    const QString mail = AuthorMailAddress;
    const QStringList lines = {
        u"Program: Cindral Speech Generator"_qs,
        u"Build: Beta 1.01"_qs,
        u"Date Released: November 11, 2001"_qs,
        u"Author: Alex 'Quill' Example"_qs,
        u"Author Email: "_qs + mail,
        u"AUthor Webpage: "_qs,
        AuthorWebPage,
        QString(),
        u"***"_qs,
        u"Installation:"_qs,
        u"Drop the exe in a dir."_qs,
        u"You may need the Qt 6 run-time libraries, which you can download "_qs,
        u"here:"_qs,
        u"***"_qs,
        QString(),
        u"About:"_qs,
        u"Cindral maps all require special speech files that "_qs,
        u"take a while to set up and organize. Often you get lost in "_qs,
        u"a quagmire of text. This program is an \"inhouse\" dev tool,"_qs,
        u"designed for Tarvel members to generate text for our "_qs,
        u"upcoming"_qs,
        u"Cindral Campaign."_qs,
        QString(),
        u"How To Use:"_qs,
        u"Just run the program and fill in the boxes & set them to "_qs,
        u"what"_qs,
        u"you want. You then get as many new speech records to "_qs,
        u"work with"_qs,
        u"as you asked for. "_qs,
        QString(),
        u"Select a record in the window on the left or right."_qs,
        QString(),
        u"Type in new text below and click \"Add Speech...\"."_qs,
        QString(),
        u"For some text you will want more than one line. Click "_qs,
        u"CTRL+D"_qs,
        u"and automatically you will get the special character that"_qs,
        u"indicates to Cindral that a new line has been hit."_qs,
        QString(),
        u"When you are all done editing your speech, hit CTRL+S, "_qs,
        u"and"_qs,
        u"put in the file name. All your speech files will be saved"_qs,
        u"in proper order."_qs,
        QString(),
        u"When you get good at using this tool, feel free to email me"_qs,
        u"your speech nodes so I can use them in our upcoming "_qs,
        u"mod."_qs,
        QString(),
        u"You can write stories this way and we will include all the"_qs,
        u"good ones in the campaign!"_qs,
        QString(),
        u"Got Questions? Bugs? email "_qs + mail,
        QString(),
        u"Thanks!"_qs,
        QString(),
        u"~Quill"_qs,
        QString(),
        u"***"_qs,
        u" "_qs,
        QString(),
        QString(),
        QString(),
        QString(),
    };
    // Guards the list against an accidental edit: the file is expected to split into exactly 63
    // parts.
    QCOMPARE(lines.size(), 63);
    for (qsizetype i = 0; i < lines.size(); ++i)
        QTest::addRow("line %d", int(i + 1)) << int(i + 1) << lines.at(i);
}

void tst_FormLayout::helpText()
{
    QFETCH(int, line);
    QFETCH(QString, text);

    // The resource is read as Latin-1 and split on CRLF; its 62 line ends give 63 parts, the last
    // one empty after the final CRLF.
    const QStringList lines = QString::fromLatin1(resourceBytes(u":/help/help.txt"_qs)).split(u"\r\n"_qs);
    QCOMPARE(lines.size(), 63);
    QCOMPARE(lines.at(line - 1), text);
}

void tst_FormLayout::helpTextIsExact()
{
    const QByteArray bytes = resourceBytes(u":/help/help.txt"_qs);
    // The file ends with the line "***", a line holding one space, and three empty lines, each
    // closed by CRLF.
    QVERIFY(bytes.endsWith("***\r\n \r\n\r\n\r\n\r\n"));
    // Equal counts of CR, LF and CRLF, all 62, mean there is no lone CR or LF anywhere in the
    // file.
    QCOMPARE(bytes.count('\r'), 62);
    QCOMPARE(bytes.count('\n'), 62);
    QCOMPARE(bytes.count("\r\n"), 62);
    QVERIFY(bytes.startsWith("Program: Cindral Speech Generator\r\n"));

    // The contact addresses of the help text are those that the Contact menu opens.
    const QStringList lines = QString::fromLatin1(bytes).split(u"\r\n"_qs);
    QCOMPARE(lines.at(4), u"Author Email: "_qs + AuthorMailAddress);
    QCOMPARE(lines.at(6), QString(AuthorWebPage));
    QVERIFY(lines.at(6).endsWith(u'/'));
    QCOMPARE(lines.at(51), u"Got Questions? Bugs? email "_qs + AuthorMailAddress);

    // The help window shows it as 63 lines, the last one empty.
    BuiltForm help(u"frmHelp"_qs);
    auto *box = help.client.findChild<QPlainTextEdit *>(u"txtHelp"_qs);
    QVERIFY(box);
    // The editor holds one block per line, 63 in all; block 18 is sampled from the middle, a line
    // holding quotation marks.
    QCOMPARE(box->document()->blockCount(), 63);
    QCOMPARE(box->document()->firstBlock().text(), lines.first());
    QCOMPARE(box->document()->findBlockByNumber(18).text(), lines.at(18));
    QVERIFY(box->document()->lastBlock().text().isEmpty());
    // The editor joins its blocks with LF, so its plain text equals the file with each CRLF turned
    // into LF.
    QCOMPARE(box->toPlainText(), lines.join(u'\n'));
}

void tst_FormLayout::splashPicture()
{
    // Raw pixels in the screen's own layout, shown at start-up without decoding.
    QImageReader reader(u":/images/splash.bmp"_qs);
    // The reader names the format from the file's content, so a picture in another format under
    // this name fails here.
    QCOMPARE(reader.format(), QByteArray("bmp"));
    QCOMPARE(reader.imageFormat(), QImage::Format_RGB32);
    // Qt's reader gives a top-down picture's header size a negative height; the picture is right.
    const QImage expected = reader.read();
    QCOMPARE(expected.size(), QSize(529, 432));

    BuiltForm splash(u"frmSplash"_qs);
    auto *picture = splash.client.findChild<QLabel *>(u"picSplash"_qs);
    QVERIFY(picture);
    // The label is 529 by 433 pixels (7935 by 6495 twips), one row taller than the picture, which
    // is shown unscaled at the top left.
    QCOMPARE(picture->pixmap().size(), QSize(529, 432));
    // Read without an image reader, pixel for pixel what one reads.
    QCOMPARE(picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32), expected);
    QVERIFY(!picture->hasScaledContents());
    QCOMPARE(picture->alignment(), Qt::AlignLeft | Qt::AlignTop);
}

void tst_FormLayout::icon()
{
    // Both sizes must be offered for the icon to look right in title bars and task lists; on
    // failure the message lists the sizes found.
    const QList<QSize> sizes = QIcon(u":/images/cindral.ico"_qs).availableSizes();
    QVERIFY2(sizes.contains(QSize(16, 16)), qPrintable(QDebug::toString(sizes)));
    QVERIFY2(sizes.contains(QSize(32, 32)), qPrintable(QDebug::toString(sizes)));

    // Four images: 16 and 32 pixels, each in 16 and in 256 colours.
    const QByteArray ico = resourceBytes(u":/images/cindral.ico"_qs);
    // The icon header is 6 bytes and each directory entry 16, so four entries need more than 70
    // bytes before the header can be read.
    QVERIFY(ico.size() > 6 + 4 * 16);
    // Icon files store their numbers little-endian; the lambda reads a 16-bit value at a byte
    // offset.
    const auto u16 = [&ico](int at) { return qFromLittleEndian<quint16>(ico.constData() + at); };
    // Header words: reserved 0, type 1 for an icon, and an image count of 4.
    QCOMPARE(u16(0), 0);
    QCOMPARE(u16(2), 1);
    QCOMPARE(u16(4), 4);
    struct Entry
    {
        int size;
        int colours;
        int bitsPerPixel;
    };
    // A colour count of 0 in an icon entry means 256 colours or more, so the 8-bit entries store
    // 0.
    const Entry entries[] = { { 16, 16, 4 }, { 16, 0, 8 }, { 32, 16, 4 }, { 32, 0, 8 } };
    for (int i = 0; i < 4; ++i) {
        // Each entry holds width, height and colour count in its first three bytes, with the bit
        // count as a 16-bit value at offset 6.
        const int at = 6 + 16 * i;
        QCOMPARE(quint8(ico.at(at)), entries[i].size);
        QCOMPARE(quint8(ico.at(at + 1)), entries[i].size);
        QCOMPARE(quint8(ico.at(at + 2)), entries[i].colours);
        QCOMPARE(u16(at + 6), entries[i].bitsPerPixel);
    }

    QImageReader reader(u":/images/cindral.ico"_qs);
    // Decoding every image confirms the entries point at readable pictures of the sizes they
    // state.
    QCOMPARE(reader.imageCount(), 4);
    for (int i = 0; i < 4; ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QCOMPARE(image.size(), QSize(entries[i].size, entries[i].size));
    }
}

// Creates the QApplication the widget tests need and runs every slot; the moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(tst_FormLayout)
#include "tst_formlayout.moc"
