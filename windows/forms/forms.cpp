#include "windows/forms/forms.h"

#include "document/speechdocument.h"
#include "windows/classic/appearance.h"
#include "windows/classic/formlayout.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmhelp.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"
#include "windows/forms/mdlkeyfield.h"
#include "windows/services/uiservices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QMargins>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <QWidget>

#include <array>
#include <memory>

namespace {

struct Registry
{
    Q_DISABLE_COPY_MOVE(Registry)
    Registry() = default;
    // Normally the windows are gone with the application (Forms::reset). When
    // the process ends through exit() while the application still runs (Qt's
    // X11 plugin does that when the display goes away), this runs among the
    // static destructors: deleting widgets then, with their application and
    // display half gone, crashes. The process is ending; they are left to it.
    ~Registry()
    {
        if (QCoreApplication::instance()) {
            (void)splash.release();
            (void)who.release();
            (void)addnode.release();
            (void)editor.release();
            (void)document.release();
        }
    }

    // Made before the windows and gone after them: they read it to the end.
    std::unique_ptr<SpeechDocument> document;
    std::unique_ptr<frmSplash> splash;
    std::unique_ptr<frmWho> who;
    std::unique_ptr<frmAddnode> addnode;
    std::unique_ptr<frmSelect> editor;
    QPointer<frmHelp> help;
    // Per form, the control that last had the focus in it.
    QHash<const QWidget *, QPointer<QWidget>> lastControls;
    bool ended = false;
    bool startsWithFile = false;
};

std::array<QWidget *, 5> existingForms();

Registry &registry()
{
    static Registry r;
    static const bool cleanedUpWithApplication = [] {
        // Windows must go before the application object does.
        qAddPostRoutine(Forms::reset);
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) {
            if (!now || qobject_cast<QMenuBar *>(now))
                return;
            const QWidget *form = now->window();
            for (const QWidget *known : existingForms()) {
                if (known == form)
                    registry().lastControls.insert(form, now);
            }
        });
        return true;
    }();
    Q_UNUSED(cleanedUpWithApplication);
    return r;
}

// The five windows, a null pointer for each one not made yet.
std::array<QWidget *, 5> existingForms()
{
    Registry &r = registry();
    return {r.splash.get(), r.who.get(), r.addnode.get(), r.editor.get(), r.help.data()};
}

template<typename Form>
Form *touch(std::unique_ptr<Form> &slot)
{
    if (!slot)
        slot = std::make_unique<Form>();
    return slot.get();
}

QRect availableArea(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void placeCentred(QWidget *window, QSize outer)
{
    // move() places the outer top-left corner of a framed window.
    window->move(Forms::placeOnScreen(outer, availableArea(window)));
}

// Re-centres a window once the window manager has put its frame around it:
// before that its outer size is not known.
class FrameWatcher final : public QObject
{
public:
    explicit FrameWatcher(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            && m_window->isVisible()) {
            const QRect outer = m_window->frameGeometry();
            if (outer.size() != m_window->size()) {
                m_window->removeEventFilter(this);
                placeCentred(m_window, outer.size());
                deleteLater();
            }
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

namespace Forms {

frmSplash *splash() { return touch(registry().splash); }
frmWho *who() { return touch(registry().who); }
frmAddnode *addnode() { return touch(registry().addnode); }
frmSelect *editor()
{
    auto &r = registry();
    if (!r.editor)
        r.editor = std::make_unique<frmSelect>(document());
    return r.editor.get();
}

SpeechDocument *document()
{
    auto &r = registry();
    if (!r.document)
        r.document = std::make_unique<SpeechDocument>();
    return r.document.get();
}

frmHelp *help()
{
    auto &r = registry();
    if (!r.help)
        r.help = new frmHelp;
    return r.help;
}

bool addnodeExists() { return bool(registry().addnode); }
bool editorExists() { return bool(registry().editor); }

bool isFormWindow(const QWindow *window)
{
    for (const QWidget *form : existingForms()) {
        if (form && form->windowHandle() == window)
            return true;
    }
    return false;
}

void show(QWidget *form)
{
    if (!form->isVisible())
        form->show();
}

void hide(QWidget *form)
{
    if (form->isVisible())
        form->hide();
}

void returnTo(QWidget *form)
{
    show(form);
    form->activateWindow();
    const QPointer<QWidget> control = registry().lastControls.value(form);
    if (control && control->window() == form && control->isVisible() && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

void start(const QString &speechFile)
{
    auto &r = registry();
    r.startsWithFile = !speechFile.isEmpty();
    // Made in any case: its timer keeps the rhythm of the run.
    frmSplash *picture = splash();
    if (!r.startsWithFile) {
        show(picture);
        return;
    }
    // The file's editor is what the user asked for; the splash would only cover it.
    r.startsWithFile = false;
    if (!mdlKeyField::OpenSpeechFile(speechFile)) {
        show(who());
        show(picture);
    }
}

void showStartWindow()
{
    if (!registry().startsWithFile)
        show(who());
}

void handOverTo(QWidget *form)
{
    Registry &r = registry();
    for (QWidget *working : { static_cast<QWidget *>(r.who.get()), static_cast<QWidget *>(r.addnode.get()),
                              static_cast<QWidget *>(r.editor.get()) }) {
        if (working && working != form)
            hide(working);
    }
    show(form);
}

bool characterNamed() { return document()->profile().named; }

bool settleUnsavedRecords(LeavingRecords why)
{
    auto &r = registry();
    if (r.ended || !r.document || !r.document->hasUnsavedRecords())
        return true;
    const QString question = why == LeavingRecords::Opening
            ? u"Save the speech records before opening another file?"_qs
            : why == LeavingRecords::Clearing ? u"Save the speech records before clearing them?"_qs
                                              : u"Save the speech records before closing?"_qs;
    switch (uiServices().askYesNoCancel(QApplication::activeWindow(), question)) {
    case UiServices::Answer::Yes:
        return mdlKeyField::SaveSpeechFile();
    case UiServices::Answer::No:
        return true;
    case UiServices::Answer::Cancel:
        break;
    }
    return false;
}

bool settleValueDraft()
{
    auto &r = registry();
    if (r.ended || !r.editor || !r.editor->hasValueDraft())
        return true;
    return uiServices().askGoOnOrStay(QApplication::activeWindow(),
                                      u"The text typed under Value is not stored in a record. Close without it?"_qs,
                                      u"&Close Without It"_qs, u"&Stay"_qs)
        == UiServices::Answer::Yes;
}

void closeRequested(QCloseEvent *event)
{
    // The draft first: the records' question may end in a save, which does not hold it.
    if (!settleValueDraft() || !settleUnsavedRecords()) {
        event->ignore();
        return;
    }
    event->accept();
    endProgram();
}

void endProgram()
{
    registry().ended = true;
    for (QWidget *form : existingForms()) {
        if (form)
            form->hide();
    }
    QCoreApplication::quit();
}

bool programEnded() { return registry().ended; }

void reset()
{
    auto &r = registry();
    r.ended = true;
    delete r.help.data();
    r.editor.reset();
    r.addnode.reset();
    r.who.reset();
    r.splash.reset();
    r.document.reset();
    // After the windows: their going moves the focus, which is noted here.
    r.lastControls.clear();
    r.ended = false;
    r.startsWithFile = false;
    mdlKeyField::ForgetSpeechFile();
}

void applyWindowLayout(QWidget *window, const FormLayout &layout)
{
    window->setWindowTitle(layout.title);
    if (layout.frameless)
        window->setWindowFlag(Qt::FramelessWindowHint);
    if (layout.hasIcon)
        window->setWindowIcon(Appearance::programIcon());
    window->resize(layout.clientSize);
}

QPoint placeOnScreen(QSize outer, const QRect &available)
{
    const auto along = [](int start, int room, int size) {
        return size <= room ? start + int((room - size) / 2.0) : start;
    };
    return {along(available.left(), available.width(), outer.width()),
            along(available.top(), available.height(), outer.height())};
}

void resizeWithinScreen(QWidget *window, QSize wanted)
{
    // Before the window manager frames the window its frame is not known:
    // room for a title bar and borders of a usual size.
    const QSize room = availableArea(window).size().shrunkBy(QMargins(0, 0, 16, 48));
    window->resize(wanted.boundedTo(room));
}

void centreOnScreen(QWidget *window)
{
    placeCentred(window, window->frameGeometry().size());
    new FrameWatcher(window);
}

} // namespace Forms
