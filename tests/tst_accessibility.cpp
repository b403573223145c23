// What assistive technology is told: every window is a window, every field and
// list is named by its caption, the lists are lists of rows.

#include "guitest.h"

#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmhelp.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace GuiTest;

class tst_Accessibility final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowsAreWindows_data();
    void windowsAreWindows();
    void fieldsNamedByCaptions_data();
    void fieldsNamedByCaptions();
    void listsAreListsOfRows();

private:
    static QWidget *form(const QString &name);
    FakeUiServices *m_ui = nullptr;
};

void tst_Accessibility::init()
{
    m_ui = new FakeUiServices;
}

void tst_Accessibility::cleanup()
{
    Forms::reset();
    delete m_ui;
    m_ui = nullptr;
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

QWidget *tst_Accessibility::form(const QString &name)
{
    if (name == u"frmSplash")
        return Forms::splash();
    if (name == u"frmWho")
        return Forms::who();
    if (name == u"frmAddnode")
        return Forms::addnode();
    if (name == u"frmSelect")
        return Forms::editor();
    return Forms::help();
}

void tst_Accessibility::windowsAreWindows_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("name");
    QTest::newRow("frmSplash") << u"frmSplash"_qs << QString();
    QTest::newRow("frmWho") << u"frmWho"_qs << u"Cindral Speech: Add Character"_qs;
    QTest::newRow("frmAddnode") << u"frmAddnode"_qs << u"Add Speech Node"_qs;
    QTest::newRow("frmSelect") << u"frmSelect"_qs << u"Cindral Speech Editor: Add Speech Records"_qs;
    QTest::newRow("frmHelp") << u"frmHelp"_qs << u"Cindral Speech Help"_qs;
}

void tst_Accessibility::windowsAreWindows()
{
    QFETCH(QString, form);
    QFETCH(QString, name);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(tst_Accessibility::form(form));
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), name);
}

void tst_Accessibility::fieldsNamedByCaptions_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");

    QTest::newRow("character name") << u"frmWho"_qs << u"txtName"_qs << u"Label1"_qs
                                    << int(QAccessible::EditableText) << u"Character Name"_qs;
    QTest::newRow("prefix") << u"frmAddnode"_qs << u"txtPrefix"_qs << u"lblPrefix"_qs
                            << int(QAccessible::EditableText) << u"Prefix"_qs;
    QTest::newRow("count") << u"frmAddnode"_qs << u"txtNumAdd"_qs << u"Label1"_qs
                           << int(QAccessible::EditableText) << u"Number to add of this type"_qs;
    QTest::newRow("value") << u"frmSelect"_qs << u"txtValue"_qs << u"lblValue"_qs
                           << int(QAccessible::EditableText) << u"Value"_qs;
    QTest::newRow("key list") << u"frmSelect"_qs << u"lstKeys"_qs << u"lblKeys"_qs << int(QAccessible::List)
                              << u"Node Name"_qs;
    QTest::newRow("text list") << u"frmSelect"_qs << u"lstItems"_qs << u"lblItems"_qs << int(QAccessible::List)
                               << u"Speech"_qs;
    QTest::newRow("help text") << u"frmHelp"_qs << u"txtHelp"_qs << QString() << int(QAccessible::EditableText)
                               << u"Help text"_qs;
    QTest::newRow("a button") << u"frmWho"_qs << u"cmdDone"_qs << QString() << int(QAccessible::Button)
                              << u"Done"_qs;
}

void tst_Accessibility::fieldsNamedByCaptions()
{
    QFETCH(QString, form);
    QFETCH(QString, control);
    QFETCH(QString, label);
    QFETCH(int, role);
    QFETCH(QString, name);

    QWidget *window = tst_Accessibility::form(form);
    auto *field = window->findChild<QWidget *>(control);
    QVERIFY(field);
    if (!label.isEmpty()) {
        auto *caption = window->findChild<QLabel *>(label);
        QVERIFY(caption);
        QCOMPARE(caption->buddy(), field);
    }
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void tst_Accessibility::listsAreListsOfRows()
{
    Forms::show(Forms::splash());
    frmWho *who = Forms::who();
    QVERIFY(QTest::qWaitForWindowExposed(who));
    who->txtName()->setText(u"bob"_qs);
    click(who->cmdDone());
    frmAddnode *addnode = Forms::addnode();
    click(addnode->txtNumAdd());
    addnode->txtNumAdd()->setText(u"3"_qs);
    click(addnode->cmdAddit());
    frmSelect *editor = Forms::editor();
    QVERIFY(QTest::qWaitForWindowExposed(editor));

    QAccessibleInterface *keys = QAccessible::queryAccessibleInterface(editor->lstKeys());
    QCOMPARE(keys->role(), QAccessible::List);
    QCOMPARE(keys->childCount(), 3);
    QAccessibleInterface *row = keys->child(1);
    QVERIFY(row);
    QCOMPARE(row->role(), QAccessible::ListItem);
    QCOMPARE(row->text(QAccessible::Name), u"A1_BOB_RANDOM__GOOD_F"_qs);
    QCOMPARE(row->parent(), keys);
    QCOMPARE(keys->indexOfChild(row), 1);
    QVERIFY(!row->state().selected);

    clickRow(editor->lstKeys(), 1);
    QVERIFY(row->state().selected);
    QVERIFY(row->state().focused);
    QCOMPARE(keys->focusChild(), row);
    const QRect onScreen = row->rect();
    QCOMPARE(keys->childAt(onScreen.center().x(), onScreen.center().y()), row);

    QAccessibleInterface *items = QAccessible::queryAccessibleInterface(editor->lstItems());
    QCOMPARE(items->child(1)->text(QAccessible::Name), u"EMPTY"_qs);
    QVERIFY(items->child(1)->state().selected);

    // A row that a redraw took away is no longer valid.
    click(editor->findChild<QPushButton *>(u"cmdRemove"_qs));
    QCOMPARE(keys->childCount(), 2);
    QAccessibleInterface *last = keys->child(2);
    QVERIFY(!last);
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
