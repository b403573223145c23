// File > Open Recent: the last eight speech files opened or saved, most recent
// first, kept in the settings, pruned of missing files when the menu opens.

#include "guitest.h"

#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/mdlkeyfield.h"
#include "windows/services/recentfiles.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace GuiTest;

// Each test starts with windows open, a new temporary directory and an empty recent list. cleanup
// empties the list again, so no entries remain in the settings after a test.
class tst_RecentFiles : public QObject, private WindowsTest
{
    Q_OBJECT

private slots:
    // Runs once before any test. With test mode on, QStandardPaths points at test locations, so
    // the settings that hold the list stay apart from the user's own, as keptInTheSettings checks.
    void initTestCase();
    void init();
    void cleanup();

    void newestFirstWithoutRepeats();
    void keepsTheLastEight();
    void keptInTheSettings();
    void pruneDropsMissingFiles();
    void menuFollowsOpen();
    void menuListsAndOpens();
    void menuDropsMissingFilesWhenOpened();
    void clearList();
    void saveAndOpenAddToTheList();

private:
    QString file(const QString &name, bool create = true);
    static QStringList itemPaths(QMenu *menu);
    static QMenu *openedRecentMenu();

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_RecentFiles::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_RecentFiles::init()
{
    openWindows();
    m_dir = std::make_unique<QTemporaryDir>();
    RecentFiles::clear();
}

void tst_RecentFiles::cleanup()
{
    closeWindows();
    RecentFiles::clear();
}

// Returns the path of name in this test's directory. With create true it rewrites the one-record
// file "K = { x}" on every call, so calls that only want the path, or that must not bring back a
// deleted file or overwrite other content, pass false.
QString tst_RecentFiles::file(const QString &name, bool create)
{
    const QString path = m_dir->filePath(name);
    if (create)
        writeFile(path, "K = { x}\r\n");
    return path;
}

// Keeps only actions whose data is a non-empty string, so entries that carry no path, such as
// Clear List, are left out.
QStringList tst_RecentFiles::itemPaths(QMenu *menu)
{
    QStringList paths;
    for (const QAction *item : menu->actions()) {
        if (!item->data().toString().isEmpty())
            paths << item->data().toString();
    }
    return paths;
}

// The submenu as the user sees it: refreshed when it opens.
QMenu *tst_RecentFiles::openedRecentMenu()
{
    auto *menu = Forms::editor()->findChild<QMenu *>(u"openRecent"_qs);
    // Nothing is shown on screen, so aboutToShow is emitted by hand. A missing submenu gives null
    // and no signal.
    if (menu)
        Q_EMIT menu->aboutToShow();
    return menu;
}

void tst_RecentFiles::newestFirstWithoutRepeats()
{
    // Adding a.txt a second time moves it to the front instead of listing it twice, which gives a
    // then b.
    RecentFiles::add(file(u"a.txt"_qs));
    RecentFiles::add(file(u"b.txt"_qs));
    RecentFiles::add(file(u"a.txt"_qs));
    QCOMPARE(RecentFiles::files(), (QStringList{file(u"a.txt"_qs), file(u"b.txt"_qs)}));
}

void tst_RecentFiles::keepsTheLastEight()
{
    QStringList added;
    // Prepending keeps added newest first, like the list. After ten adds only the first MaxFiles
    // remain, so the files added earliest fall off.
    for (int i = 0; i < 10; ++i) {
        added.prepend(file(u"f%1.txt"_qs.arg(i)));
        RecentFiles::add(added.first());
    }
    QCOMPARE(RecentFiles::files(), added.mid(0, RecentFiles::MaxFiles));
}

void tst_RecentFiles::keptInTheSettings()
{
    RecentFiles::add(file(u"a.txt"_qs));
    QSettings settings;
    QCOMPARE(settings.value(u"recentFiles"_qs).toStringList(), QStringList{file(u"a.txt"_qs)});
    // In the test folder, never in the user's own settings.
    QVERIFY2(settings.fileName().contains(u"qttest"_qs), qPrintable(settings.fileName()));
}

void tst_RecentFiles::pruneDropsMissingFiles()
{
    RecentFiles::add(file(u"a.txt"_qs));
    RecentFiles::add(file(u"gone.txt"_qs));
    RecentFiles::add(file(u"b.txt"_qs));
    // gone.txt is looked up with create false so that it is not written back. prune returns the
    // remaining entries in their order and also stores them.
    QVERIFY(QFile::remove(file(u"gone.txt"_qs, false)));
    const QStringList expected{file(u"b.txt"_qs), file(u"a.txt"_qs)};
    QCOMPARE(RecentFiles::prune(), expected);
    QCOMPARE(RecentFiles::files(), expected);
}

void tst_RecentFiles::menuFollowsOpen()
{
    const QList<QAction *> items = Forms::editor()->findChild<QMenu *>(u"fileHeading"_qs)->actions();
    QStringList names;
    // Submenus are named by their menu's object name and other actions by their own. value(open +
    // 1) gives an empty string past the end, so a missing entry fails the compare instead of
    // indexing out of range.
    for (const QAction *item : items)
        names << (item->menu() ? item->menu()->objectName() : item->objectName());
    const qsizetype open = names.indexOf(u"openNodes"_qs);
    QVERIFY(open >= 0);
    QCOMPARE(names.value(open + 1), u"openRecent"_qs);
    QCOMPARE(items.at(open + 1)->text(), u"Open Recent"_qs);
}

void tst_RecentFiles::menuListsAndOpens()
{
    RecentFiles::add(file(u"a.txt"_qs));
    // b.txt gets different content through create false. Added last, it comes first, and its entry
    // text starts with "&1 ", which makes 1 its menu accelerator.
    writeFile(file(u"b.txt"_qs, false), "B = { y}\r\n");
    RecentFiles::add(file(u"b.txt"_qs, false));
    QMenu *menu = openedRecentMenu();
    QVERIFY(menu);
    QCOMPARE(itemPaths(menu), (QStringList{file(u"b.txt"_qs, false), file(u"a.txt"_qs, false)}));
    QVERIFY(menu->actions().first()->text().startsWith(u"&1 "_qs));

    // The second entry is a.txt. Triggering it opens that file's single key K and moves it to the
    // front of the list.
    menu->actions().at(1)->trigger();
    const QAbstractItemModel *keys = Forms::editor()->lstKeys()->model();
    QCOMPARE(keys->rowCount(), 1);
    QCOMPARE(keys->index(0, 0).data().toString(), u"K"_qs);
    QVERIFY(Forms::editor()->isVisible());
    // Opening it made it the most recent.
    QCOMPARE(RecentFiles::files().first(), file(u"a.txt"_qs, false));
}

void tst_RecentFiles::menuDropsMissingFilesWhenOpened()
{
    RecentFiles::add(file(u"a.txt"_qs));
    RecentFiles::add(file(u"gone.txt"_qs));
    QMenu *menu = openedRecentMenu();
    QCOMPARE(itemPaths(menu).size(), 2);
    // The menu first lists both files. After gone.txt is deleted, showing the menu again rebuilds
    // it with a.txt alone and prunes the stored list as well.
    QVERIFY(QFile::remove(file(u"gone.txt"_qs, false)));
    Q_EMIT menu->aboutToShow();
    QCOMPARE(itemPaths(menu), QStringList{file(u"a.txt"_qs, false)});
    QCOMPARE(RecentFiles::files(), QStringList{file(u"a.txt"_qs, false)});
}

void tst_RecentFiles::clearList()
{
    RecentFiles::add(file(u"a.txt"_qs));
    QMenu *menu = openedRecentMenu();
    // The Clear List action is found among the menu's children by object name. After it is
    // triggered, the list and the menu are empty, and the same action is still present but
    // disabled.
    QAction *clearItem = menu->findChild<QAction *>(u"clearRecent"_qs);
    QVERIFY(clearItem);
    QCOMPARE(clearItem->text(), u"Clear List"_qs);
    QVERIFY(clearItem->isEnabled());
    clearItem->trigger();
    QVERIFY(RecentFiles::files().isEmpty());
    QVERIFY(itemPaths(menu).isEmpty());
    QVERIFY(!menu->findChild<QAction *>(u"clearRecent"_qs)->isEnabled());
}

void tst_RecentFiles::saveAndOpenAddToTheList()
{
    const QString opened = file(u"opened.txt"_qs);
    // A successful OpenSpeechFile adds the file. Saving through Ctrl+S writes the same record
    // bytes to saved.txt and puts it first. A failed open returns false and leaves the list at
    // two.
    QVERIFY(mdlKeyField::OpenSpeechFile(opened));
    QCOMPARE(RecentFiles::files(), QStringList{opened});

    const QByteArray saved = saveByCtrlS(*m_ui, Forms::editor(), file(u"saved.txt"_qs, false));
    QCOMPARE(saved, QByteArray("K = { x}\r\n"));
    QCOMPARE(RecentFiles::files(), (QStringList{file(u"saved.txt"_qs, false), opened}));

    // A file that cannot be opened does not go on the list.
    QVERIFY(!mdlKeyField::OpenSpeechFile(file(u"missing.txt"_qs, false)));
    QCOMPARE(RecentFiles::files().size(), 2);
}

QTEST_MAIN(tst_RecentFiles)
#include "tst_recentfiles.moc"
