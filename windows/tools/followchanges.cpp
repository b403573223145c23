#include "windows/tools/followchanges.h"

#include "document/speechdocument.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class ChangeFollower final : public QObject
{
public:
    ChangeFollower(QWidget *window, const SpeechDocument *document, RecordsFollower *follower)
        : QObject(window), m_window(window), m_follower(follower)
    {
        m_soon.setSingleShot(true);
        m_soon.setInterval(0);
        connect(&m_soon, &QTimer::timeout, this, [this] {
            if (m_window->isVisible())
                m_follower->changesDone();
        });
        connect(document, &SpeechDocument::textChanged, this, [this](int row) {
            if (following())
                m_follower->textChanged(row);
        });
        connect(document, &SpeechDocument::rowsInserted, this, [this](int first, int last) {
            if (following())
                m_follower->rowsInserted(first, last);
        });
        connect(document, &SpeechDocument::rowsRemoved, this, [this](int first, int last) {
            if (following())
                m_follower->rowsRemoved(first, last);
        });
        // Counting everything again waits until the window is seen.
        connect(document, &SpeechDocument::allReplaced, this, [this] {
            m_stale = true;
            if (m_window->isVisible())
                catchUp();
        });
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show)
            catchUp();
        return false;
    }

private:
    void catchUp()
    {
        if (m_stale) {
            m_stale = false;
            m_follower->resetRecords();
        }
        m_soon.start();
    }

    // True when the follower is to hear of a change by row: it has followed
    // the records so far. It hears of their end soon.
    bool following()
    {
        if (m_stale)
            return false;
        if (m_window->isVisible())
            m_soon.start();
        return true;
    }

    QWidget *m_window;
    RecordsFollower *m_follower;
    QTimer m_soon;
    // Nothing followed yet, or every record replaced while hidden.
    bool m_stale = true;
};

} // namespace

void followChanges(QWidget *window, const SpeechDocument *document, RecordsFollower *follower)
{
    // Owned by the window, so nothing runs once it is gone.
    new ChangeFollower(window, document, follower);
}
