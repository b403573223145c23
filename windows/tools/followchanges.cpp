#include "windows/tools/followchanges.h"

#include "document/speechdocument.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// A hidden window (also one hidden with the editor) catches up when shown again.
class ChangeFollower final : public QObject
{
public:
    ChangeFollower(QWidget *window, const SpeechDocument *document, std::function<void()> update)
        : QObject(window), m_window(window), m_update(std::move(update))
    {
        m_soon.setSingleShot(true);
        m_soon.setInterval(0);
        connect(&m_soon, &QTimer::timeout, this, &ChangeFollower::catchUp);
        const auto changed = [this] {
            m_stale = true;
            m_soon.start();
        };
        connect(document, &SpeechDocument::textChanged, this, changed);
        connect(document, &SpeechDocument::rowsInserted, this, changed);
        connect(document, &SpeechDocument::rowsRemoved, this, changed);
        connect(document, &SpeechDocument::allReplaced, this, changed);
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && m_stale)
            m_soon.start();
        return false;
    }

private:
    void catchUp()
    {
        if (!m_window->isVisible())
            return;
        m_stale = false;
        m_update();
    }

    QWidget *m_window;
    std::function<void()> m_update;
    QTimer m_soon;
    bool m_stale = false;
};

} // namespace

void followChanges(QWidget *window, const SpeechDocument *document, std::function<void()> update)
{
    // Owned by the window, so nothing runs once it is gone.
    new ChangeFollower(window, document, std::move(update));
}
