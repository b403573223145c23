/*
 * An event filter that turns a drop of exactly one local file into opening that file as a speech
 * file. install() makes one filter per window, owned by the window. It puts the filter on the
 * window and on each child that accepts drops at that moment; controls made later are not watched.
 */
#include "windows/services/filedrops.h"

#include "windows/forms/mdlkeyfield.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

FileDrops::FileDrops(QWidget *window) : QObject(window)
{
}

void FileDrops::install(QWidget *window)
{
    auto *filter = new FileDrops(window);
    window->setAcceptDrops(true);
    window->installEventFilter(filter);
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (control->acceptDrops())
            control->installEventFilter(filter);
    }
}

QString FileDrops::droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}

bool FileDrops::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Returning false leaves every other drag, text among them, to the control under it.
        if (droppedFile(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = droppedFile(drop->mimeData());
        if (path.isEmpty())
            return false;
        drop->acceptProposedAction();
        // The drag ends first: the question and the messages of opening are modal.
        QTimer::singleShot(0, this, [path] { mdlKeyField::OpenSpeechFile(path); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
