#pragma once

#include <QMenu>
#include <QString>
#include <QStringList>

// The speech files opened or saved lately, most recent first, kept in the
// user's settings (QSettings) from one run to the next.
namespace RecentFiles {

inline constexpr int MaxFiles = 8;

QStringList files();
// Puts a file at the top of the list (taking it out lower down) and keeps the
// newest MaxFiles.
void add(const QString &path);
// Drops the files that no longer exist and returns the rest.
QStringList prune();
void clear();

} // namespace RecentFiles

// File > "Open Recent": one item per recent file, refreshed (and pruned) each
// time it opens, then "Clear List". Choosing a file opens it as File > Open does.
class RecentFilesMenu final : public QMenu
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecentFilesMenu)

public:
    // Inserts the submenu into `fileMenu` right after `openAction`.
    static RecentFilesMenu *install(QMenu *fileMenu, QAction *openAction);

private:
    explicit RecentFilesMenu(QWidget *parent);
    void refresh();
};
