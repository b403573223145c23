#include "windows/classic/formbehaviour.h"

#include "windows/services/uiservices.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QValidator>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace {

// The widget that setFocus() on `widget` would really focus.
QWidget *focusEnd(QWidget *widget)
{
    while (widget && widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

bool takesClickFocus(QWidget *widget)
{
    const auto clicks = [](const QWidget *w) { return (w->focusPolicy() & Qt::ClickFocus) != 0; };
    return widget->isEnabled() && clicks(widget) && clicks(focusEnd(widget));
}

// The control that a press at `pos` (form coordinates) hands the focus to, found the way
// Qt's click focus finds it: the widget under the cursor or its first ancestor that takes
// click focus. A press on or inside the focused control moves nothing.
QWidget *clickFocusTarget(QWidget *form, QWidget *focused, const QPoint &pos)
{
    QWidget *widget = form->childAt(pos);
    if (!widget)
        widget = form;
    for (; widget; widget = widget->parentWidget()) {
        if (takesClickFocus(widget))
            return focusEnd(widget);
        if (widget->isWindow() || focusEnd(widget) == focused)
            return nullptr;
    }
    return nullptr;
}

// The control that a QEvent::Shortcut to `widget` hands the focus to: a label passes it
// to its buddy, a button or field takes it itself.
QWidget *shortcutFocusTarget(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        widget = label->buddy();
    if (!widget || widget->focusPolicy() == Qt::NoFocus)
        return nullptr;
    return focusEnd(widget);
}

bool placesCaretOnPress(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
        || qobject_cast<const QTextEdit *>(widget);
}

bool isTabMove(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    return event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
}

// Whether Tab from `field` reaches another control, or would stay where it is.
bool hasOtherTabStop(QWidget *field)
{
    QWidget *form = field->window();
    for (QWidget *w = field->nextInFocusChain(); w && w != field; w = w->nextInFocusChain()) {
        if (w->window() == form && w->isVisible() && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus) && focusEnd(w) != field) {
            return true;
        }
    }
    return false;
}

// True when the key puts its text into a line edit as typed text. Mirrors what
// QLineEdit inserts: plain Ctrl and Ctrl+Shift combinations are commands even when
// they carry text, but with the keypad, Alt or AltGr (reported as Ctrl+Alt on some
// systems) the text goes in, and a formatting character goes in whatever the
// modifiers.
bool isTypedText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return first.isPrint() || first.category() == QChar::Other_PrivateUse
        || (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

qsizetype firstLineBreak(const QString &text)
{
    const qsizetype feed = text.indexOf(u'\n');
    const qsizetype ret = text.indexOf(u'\r');
    return feed < 0 ? ret : ret < 0 ? feed : qMin(feed, ret);
}

class SingleLineValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        const qsizetype cut = firstLineBreak(input);
        if (cut < 0)
            return Acceptable;
        // The field never holds a line break, so this one came with the text
        // just inserted, which ends at the cursor; what stood after it stays.
        const qsizetype resume = pos > cut ? pos : input.size();
        input = input.left(cut) + input.sliced(resume);
        pos = int(cut);
        return Acceptable;
    }
};

void collectActions(const QList<QAction *> &actions, QList<QAction *> &into)
{
    for (QAction *action : actions) {
        if (into.contains(action))
            continue;
        into.append(action);
        if (QMenu *menu = action->menu())
            collectActions(menu->actions(), into);
    }
}

} // namespace

struct FormBehaviour::Private
{
    struct Control
    {
        std::function<void()> focusAction;
        std::optional<records::KeyField> keyWording;
        LeaveRule leaveRule;
        // The text that last passed the leave rule.
        std::optional<QString> acceptedText;
        QList<QKeySequence::StandardKey> ownKeys;
    };

    Private(FormBehaviour *owner, QWidget *window) : q(owner), form(window) {}

    FormBehaviour *q;
    QWidget *form;
    QHash<const QObject *, Control> controls;
    // The guarded fields in the order their rules were set, which is the tab order.
    QList<QPointer<QLineEdit>> guardedFields;
    QList<QPointer<QMenuBar>> bars;
    // The control that lost the focus to another window or a popup; its next gain of
    // focus by reactivation is not a new visit.
    QPointer<QWidget> leftForOtherWindow;
    // A text box that a press has just focused: its action runs again once the
    // click's release is through.
    QPointer<QWidget> focusedByPress;
    bool windowShortcutsWin = false;
    bool messageOpen = false;
    bool swallowRestOfClick = false;

    Control &control(QWidget *widget);
    QLineEdit *guardedFocusField() const;

    void focusChanged(QWidget *widget, const QFocusEvent *event);
    void runFocusAction(QWidget *widget);
    void clickReleased();
    bool keyPressed(QObject *watched, QKeyEvent *event);
    bool refuseText(QLineEdit *field, records::KeyField wording, QStringView text);
    bool inputMethodCommits(QObject *watched, const QInputMethodEvent *event);
    bool windowMousePress(const QMouseEvent *event);
    bool shortcutArrived(QObject *watched);
    bool windowActionOwns(const QKeyEvent *event) const;
    bool controlKeeps(const QObject *watched, const QKeyEvent *event) const;
    bool barCommandPressed(QObject *watched, const QMouseEvent *event);

    bool allowLeave(QLineEdit *field);
    bool fieldsAccepted();
    bool showMessages(QLineEdit *field, const QStringList &messages, bool selectAllAfter);
    void keepFocusIn(QLineEdit *field);
};

FormBehaviour::Private::Control &FormBehaviour::Private::control(QWidget *widget)
{
    if (!controls.contains(widget)) {
        QObject::connect(widget, &QObject::destroyed, q,
                         [this, widget] { controls.remove(widget); });
    }
    return controls[widget];
}

QLineEdit *FormBehaviour::Private::guardedFocusField() const
{
    QWidget *focused = form->focusWidget();
    const auto it = controls.constFind(focused);
    if (it == controls.cend() || !it->leaveRule)
        return nullptr;
    return static_cast<QLineEdit *>(focused);
}

void FormBehaviour::Private::focusChanged(QWidget *widget, const QFocusEvent *event)
{
    if (widget->window() != form)
        return;
    const bool otherWindow = event->reason() == Qt::ActiveWindowFocusReason
        || event->reason() == Qt::PopupFocusReason;
    if (event->type() == QEvent::FocusOut) {
        leftForOtherWindow = otherWindow ? widget : nullptr;
        return;
    }
    const bool reactivated = otherWindow && leftForOtherWindow == widget;
    leftForOtherWindow = nullptr;
    if (reactivated)
        return;
    runFocusAction(widget);
    if (event->reason() == Qt::MouseFocusReason && placesCaretOnPress(widget)) {
        // The press that gave the focus goes on to place the caret, which would undo
        // what the action did to the selection; do it again once the press is through.
        // Other controls keep what the press does (a list selects the clicked row).
        // The release can come much later, as a person clicks, and a text box moves the
        // caret on it when the press fell inside a selection (it might have been a drag).
        QPointer<QWidget> clicked(widget);
        focusedByPress = clicked;
        QMetaObject::invokeMethod(
            q,
            [this, clicked] {
                if (clicked && form->focusWidget() == clicked)
                    runFocusAction(clicked);
            },
            Qt::QueuedConnection);
    }
}

void FormBehaviour::Private::clickReleased()
{
    QPointer<QWidget> clicked = focusedByPress;
    focusedByPress = nullptr;
    if (!clicked)
        return;
    QMetaObject::invokeMethod(
        q,
        [this, clicked] {
            if (clicked && form->focusWidget() == clicked)
                runFocusAction(clicked);
        },
        Qt::QueuedConnection);
}

void FormBehaviour::Private::runFocusAction(QWidget *widget)
{
    const auto it = controls.constFind(widget);
    if (it == controls.cend() || !it->focusAction)
        return;
    const std::function<void()> action = it->focusAction;
    action();
}

bool FormBehaviour::Private::keyPressed(QObject *watched, QKeyEvent *event)
{
    const auto it = controls.constFind(watched);
    // Only line edits carry a leave rule or a key filter; the other controls are
    // here for their focus action alone.
    if (it == controls.cend() || (!it->leaveRule && !it->keyWording))
        return false;
    auto *field = static_cast<QLineEdit *>(watched);
    if (it->leaveRule && isTabMove(event) && hasOtherTabStop(field))
        return !allowLeave(field);
    if (it->keyWording && isTypedText(event))
        return refuseText(field, *it->keyWording, event->text());
    return false;
}

// Committed text is typed text, whatever way the input method composed it.
bool FormBehaviour::Private::inputMethodCommits(QObject *watched, const QInputMethodEvent *event)
{
    const auto it = controls.constFind(watched);
    if (it == controls.cend() || !it->keyWording || event->commitString().isEmpty())
        return false;
    return refuseText(static_cast<QLineEdit *>(watched), *it->keyWording, event->commitString());
}

// The key rule for each character of the text; the first refused one refuses it all.
bool FormBehaviour::Private::refuseText(QLineEdit *field, records::KeyField wording, QStringView text)
{
    records::KeyVerdict verdict;
    for (const QChar c : text) {
        verdict = records::FilterTypedKey(wording, c.unicode());
        if (!verdict.accepted)
            break;
    }
    if (verdict.accepted)
        return false;
    if (messageOpen)
        return true;
    if (showMessages(field, {verdict.message}, false)) {
        field->setText(verdict.replacement);
        field->setSelection(verdict.selection.start, verdict.selection.length);
        keepFocusIn(field);
    }
    return true;
}

bool FormBehaviour::Private::windowMousePress(const QMouseEvent *event)
{
    // A press that closes an open popup moves no focus; Qt replays it to the window
    // afterwards when it should.
    if (QApplication::activePopupWidget())
        return false;
    QLineEdit *field = guardedFocusField();
    if (!field)
        return false;
    QWidget *target = clickFocusTarget(form, field, event->position().toPoint());
    if (!target || target == field)
        return false;
    return !allowLeave(field);
}

bool FormBehaviour::Private::shortcutArrived(QObject *watched)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != form)
        return false;
    QLineEdit *field = guardedFocusField();
    if (!field)
        return false;
    QWidget *target = shortcutFocusTarget(widget);
    if (!target || target == field)
        return false;
    if (!allowLeave(field))
        return true;
    // A button's own mnemonic clicks it without taking the focus; the focus goes to it
    // all the same, as it does for every other move off a guarded field.
    target->setFocus(Qt::ShortcutFocusReason);
    return false;
}

bool FormBehaviour::Private::windowActionOwns(const QKeyEvent *event) const
{
    const QKeyCombination pressed(event->modifiers() & ~Qt::KeypadModifier,
                                  Qt::Key(event->key()));
    QList<QAction *> actions;
    collectActions(form->actions(), actions);
    const QList<QWidget *> widgets = form->findChildren<QWidget *>();
    for (const QWidget *widget : widgets)
        collectActions(widget->actions(), actions);
    for (const QAction *action : std::as_const(actions)) {
        if (!action->isEnabled() || !action->isVisible())
            continue;
        const QList<QKeySequence> shortcuts = action->shortcuts();
        for (const QKeySequence &shortcut : shortcuts) {
            if (shortcut.count() == 1 && shortcut[0] == pressed)
                return true;
        }
    }
    return false;
}

bool FormBehaviour::Private::controlKeeps(const QObject *watched, const QKeyEvent *event) const
{
    const auto it = controls.constFind(watched);
    if (it == controls.cend())
        return false;
    return std::any_of(it->ownKeys.cbegin(), it->ownKeys.cend(),
                       [event](QKeySequence::StandardKey key) { return event->matches(key); });
}

bool FormBehaviour::Private::barCommandPressed(QObject *watched, const QMouseEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    // Under X11 the press may come to a menu that the pointer's move onto the bar has
    // already closed: the server sent it to the menu's grab.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        menu = qobject_cast<QMenu *>(watched);
    if (!menu)
        return false;
    const QPoint global = event->globalPosition().toPoint();
    if (menu->rect().contains(menu->mapFromGlobal(global)))
        return false;
    for (const QPointer<QMenuBar> &bar : std::as_const(bars)) {
        if (!bar || !bar->isVisible())
            continue;
        const QPoint onBar = bar->mapFromGlobal(global);
        if (!bar->rect().contains(onBar))
            continue;
        QAction *command = bar->actionAt(onBar);
        if (!command || command->menu() || command->isSeparator() || !command->isEnabled())
            return false;
        // The open menu may keep the release that the bar waits for; close the whole
        // chain of menus without handing the press on, and run the command once they
        // are gone.
        for (QWidget *popup = QApplication::activePopupWidget(); popup;
             popup = QApplication::activePopupWidget()) {
            popup->setAttribute(Qt::WA_NoMouseReplay);
            popup->close();
            if (QApplication::activePopupWidget() == popup)
                break;
        }
        QMetaObject::invokeMethod(command, &QAction::trigger, Qt::QueuedConnection);
        return true;
    }
    return false;
}

bool FormBehaviour::Private::allowLeave(QLineEdit *field)
{
    if (messageOpen)
        return false;
    const LeaveRule rule = controls.value(field).leaveRule;
    const records::LeaveVerdict verdict = rule(field->text());
    if (!verdict.messages.isEmpty()
        && !showMessages(field, verdict.messages, verdict.selectAllAfterMessage)) {
        return false;
    }
    if (!verdict.keepFocus()) {
        controls[field].acceptedText = field->text();
        return true;
    }
    keepFocusIn(field);
    return false;
}

// A button can be clicked without the focus leaving a field (an assistive tool's
// Press, a field never entered): the fields are judged here as if left.
bool FormBehaviour::Private::fieldsAccepted()
{
    if (messageOpen)
        return false;
    for (const QPointer<QLineEdit> &field : std::as_const(guardedFields)) {
        if (!field || controls.value(field).acceptedText == field->text())
            continue;
        if (!allowLeave(field))
            return false;
    }
    return true;
}

// Shows the messages one after another; false when the field or this behaviour went
// away while a box was open.
bool FormBehaviour::Private::showMessages(QLineEdit *field, const QStringList &messages,
                                          bool selectAllAfter)
{
    QPointer<FormBehaviour> alive(q);
    QPointer<QLineEdit> stillThere(field);
    messageOpen = true;
    for (const QString &message : messages) {
        UserMessage(message);
        if (!alive || !stillThere)
            break;
        if (selectAllAfter)
            field->setSelection(0, int(field->text().size()));
    }
    if (!alive)
        return false;
    messageOpen = false;
    return !stillThere.isNull();
}

// A message box took the activation; the platform need not give it back to the form.
void FormBehaviour::Private::keepFocusIn(QLineEdit *field)
{
    if (!form->isActiveWindow())
        form->activateWindow();
    field->setFocus(Qt::OtherFocusReason);
}

void keepSingleLine(QLineEdit *field)
{
    field->setValidator(new SingleLineValidator(field));
}

FormBehaviour::FormBehaviour(QWidget *form)
    : QObject(form)
    , d(new Private(this, form))
{
    // The focus leaves a control on events addressed to the window and to other
    // controls, so the behaviour watches the whole application.
    qApp->installEventFilter(this);
}

FormBehaviour::~FormBehaviour()
{
    if (qApp)
        qApp->removeEventFilter(this);
    delete d;
}

void FormBehaviour::onFocusGained(QWidget *control, std::function<void()> action)
{
    d->control(control).focusAction = std::move(action);
}

void FormBehaviour::selectAllOnFocus(QLineEdit *field)
{
    onFocusGained(field, [field] {
        const records::Selection selection = records::SelectAllOnFocus(field->text());
        field->setSelection(selection.start, selection.length);
    });
}

void FormBehaviour::filterTypedKeys(QLineEdit *field, records::KeyField wording)
{
    d->control(field).keyWording = wording;
}

void FormBehaviour::guardLeave(QLineEdit *field, LeaveRule rule)
{
    d->control(field).leaveRule = std::move(rule);
    if (!d->guardedFields.contains(field))
        d->guardedFields.append(field);
}

void FormBehaviour::onAccept(QAbstractButton *button, std::function<void()> action)
{
    connect(button, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
        if (d->fieldsAccepted())
            action();
    });
}

void FormBehaviour::letWindowShortcutsWin()
{
    d->windowShortcutsWin = true;
}

void FormBehaviour::keepOwnKeys(QWidget *control, QList<QKeySequence::StandardKey> keys)
{
    d->control(control).ownKeys = std::move(keys);
}

void FormBehaviour::fixBarCommands(QMenuBar *bar)
{
    d->bars.append(bar);
    // Alt with a caption's first letter opens its menu (or runs its command), as a
    // marked letter would, without a mark that changes how the captions look.
    for (QAction *entry : bar->actions()) {
        const QString caption = entry->text();
        if (caption.isEmpty() || caption.contains(u'&') || !caption.front().isLetter())
            continue;
        const auto letter = Qt::Key(caption.front().toUpper().unicode());
        auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | letter), d->form);
        connect(shortcut, &QShortcut::activated, bar, [bar, entry] {
            if (!entry->isEnabled() || !entry->isVisible())
                return;
            if (entry->menu())
                bar->setActiveAction(entry);
            else
                entry->trigger();
        });
    }
}

bool FormBehaviour::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (watched->isWidgetType())
            d->focusChanged(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event));
        break;
    case QEvent::KeyPress:
        return d->keyPressed(watched, static_cast<QKeyEvent *>(event));
    case QEvent::InputMethod:
        return d->inputMethodCommits(watched, static_cast<QInputMethodEvent *>(event));
    case QEvent::ShortcutOverride:
        // Returning true without accepting leaves the key to the shortcut map.
        if (d->windowShortcutsWin && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == d->form
            && !d->controlKeeps(watched, static_cast<QKeyEvent *>(event))
            && d->windowActionOwns(static_cast<QKeyEvent *>(event))) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::Shortcut:
        return d->shortcutArrived(watched);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        if (watched->isWindowType()) {
            if (watched != d->form->windowHandle())
                break;
            // A vetoed press takes its double click and release with it.
            if (event->type() == QEvent::MouseButtonPress) {
                QPointer<FormBehaviour> alive(this);
                const bool vetoed = d->windowMousePress(static_cast<QMouseEvent *>(event));
                if (alive)
                    d->swallowRestOfClick = vetoed;
                return vetoed;
            }
            const bool swallow = d->swallowRestOfClick;
            if (event->type() == QEvent::MouseButtonRelease) {
                d->swallowRestOfClick = false;
                d->clickReleased();
            }
            return swallow;
        }
        if (event->type() == QEvent::MouseButtonPress && !d->bars.isEmpty())
            return d->barCommandPressed(watched, static_cast<QMouseEvent *>(event));
        break;
    default:
        break;
    }
    return false;
}
