// The baseline program: a bare Qt window, shown, and nothing else.
//   startup        ends as soon as the window's first paint is done
//   memory         prints its peak memory after that paint
//   label-startup  the same with one line of text in the window: what drawing
//                  any text at all adds to a start (fonts found and loaded,
//                  text shaped), a reference for the start-up figure
// Prints one line of JSON for memory.

#include "benchsupport.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class AfterFirstPaint final : public QObject
{
public:
    explicit AfterFirstPaint(bool reportMemory) : m_reportMemory(reportMemory) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [report = m_reportMemory] {
                if (report)
                    std::printf("{\"figure\":\"memory\",\"peak_kb\":%ld}\n", peakMemoryKb());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool m_reportMemory;
    bool m_seen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString mode = QCoreApplication::arguments().value(1);
    if (mode != u"startup" && mode != u"memory" && mode != u"label-startup") {
        std::fprintf(stderr, "usage: barewindow startup|memory|label-startup\n");
        return 2;
    }
    QWidget window;
    window.setWindowTitle(u"Bare window"_qs);
    window.resize(400, 300);
    if (mode == u"label-startup")
        new QLabel(u"Name of the character:"_qs, &window);
    AfterFirstPaint watcher(mode == u"memory");
    window.installEventFilter(&watcher);
    window.show();
    return app.exec();
}
