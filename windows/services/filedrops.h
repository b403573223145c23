#pragma once

#include <QObject>
#include <QString>

class QMimeData;
class QWidget;

// A speech file dragged from the desktop onto a working window opens as with
// File > Open (after the same unsaved question). The filter watches the window
// and the text boxes in it, which would otherwise take the file's address as
// typed text; drags of text pass on untouched.
class FileDrops final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileDrops)

public:
    // Owned by `window`, as a child.
    static void install(QWidget *window);

    // The one local file that a drag carries, or an empty string.
    static QString droppedFile(const QMimeData *data);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FileDrops(QWidget *window);
};
