/*
 * Keeps the recent-files list as absolute paths under one QSettings key and builds the Open Recent
 * submenu from it. The menu rebuilds itself each time before it shows, pruning files that are
 * gone. Each item opens its path as File > Open does, and Clear List empties the stored list and
 * rebuilds the menu.
 */
#include "windows/services/recentfiles.h"

#include "windows/forms/mdlkeyfield.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString settingsKey = u"recentFiles"_qs;

void store(const QStringList &files)
{
    QSettings settings;
    // An empty list removes the key instead of storing an empty value.
    if (files.isEmpty())
        settings.remove(settingsKey);
    else
        settings.setValue(settingsKey, files);
}

} // namespace

namespace RecentFiles {

QStringList files()
{
    return QSettings().value(settingsKey).toStringList();
}

void add(const QString &path)
{
    // Comparing absolute paths keeps one entry per path. Adding a file that is already third moves
    // it to the top, and with 8 files listed a new one drops the oldest.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = files();
    list.removeAll(absolute);
    list.prepend(absolute);
    store(list.mid(0, MaxFiles));
}

QStringList prune()
{
    const QStringList list = files();
    QStringList existing;
    for (const QString &file : list) {
        if (QFileInfo(file).isFile())
            existing << file;
    }
    if (existing != list)
        store(existing);
    return existing;
}

void clear()
{
    store({});
}

} // namespace RecentFiles

RecentFilesMenu::RecentFilesMenu(QWidget *parent) : QMenu(u"Open Recent"_qs, parent)
{
    setObjectName(u"openRecent"_qs);
    connect(this, &QMenu::aboutToShow, this, &RecentFilesMenu::refresh);
    refresh();
}

RecentFilesMenu *RecentFilesMenu::install(QMenu *fileMenu, QAction *openAction)
{
    auto *menu = new RecentFilesMenu(fileMenu);
    const QList<QAction *> items = fileMenu->actions();
    const qsizetype open = items.indexOf(openAction);
    // If openAction is missing or is the last item, the submenu goes at the end.
    QAction *next = open >= 0 && open + 1 < items.size() ? items.at(open + 1) : nullptr;
    if (next)
        fileMenu->insertMenu(next, menu);
    else
        fileMenu->addMenu(menu);
    return menu;
}

void RecentFilesMenu::refresh()
{
    clear();
    const QStringList files = RecentFiles::prune();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = files.at(i);
        // The number before each path is the item's access key.
        QAction *item = addAction(u"&%1 %2"_qs.arg(i + 1).arg(QDir::toNativeSeparators(path)));
        item->setData(path);
        connect(item, &QAction::triggered, this, [path] { mdlKeyField::OpenSpeechFile(path); });
    }
    addSeparator();
    QAction *clearList = addAction(u"Clear List"_qs);
    clearList->setObjectName(u"clearRecent"_qs);
    // Clear List is greyed out when no file is left after pruning.
    clearList->setEnabled(!files.isEmpty());
    connect(clearList, &QAction::triggered, this, [this] {
        RecentFiles::clear();
        refresh();
    });
}
