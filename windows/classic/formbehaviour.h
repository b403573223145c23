#pragma once

#include "records/inputrules.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QMenuBar;
class QWidget;

// Gives a Qt window the behaviour of a classic form:
// - an action when a control gains the focus (by Tab, click, shortcut or when
//   the window is first shown; not when the window is merely reactivated);
// - a per-key filter that can drop a typed character;
// - a leave rule that runs before the focus moves to another control of the
//   same window and can veto the move: the click, Tab or shortcut that would
//   have moved it is swallowed, so the other control's action never runs;
// - window shortcuts (menu actions) that win over an editor's own use of a key;
// - menu-bar commands without a menu that fire on click even while another
//   menu of the bar is open.
// Moving to another window or program runs no rule.
// A single-line text box as on Windows: text pasted, dropped or set with a line
// break in it goes in up to its first line break only.
void keepSingleLine(QLineEdit *field);

class FormBehaviour final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormBehaviour)

public:
    using LeaveRule = std::function<records::LeaveVerdict(const QString &)>;

    explicit FormBehaviour(QWidget *form);
    ~FormBehaviour() override;

    // Runs `action` on every gain of focus by `control`.
    void onFocusGained(QWidget *control, std::function<void()> action);
    // Selects the field's whole text on every gain of focus.
    void selectAllOnFocus(QLineEdit *field);
    // Typed characters go through FilterTypedKey with the field's wording, with
    // whatever modifier or keypad key they come, and so does text that an input
    // method commits.
    void filterTypedKeys(QLineEdit *field, records::KeyField wording);
    // The rule runs when the focus is about to leave the field for another
    // control of this window; its messages are shown in order and a failing
    // rule keeps the focus in the field.
    void guardLeave(QLineEdit *field, LeaveRule rule);
    // Runs `action` on every click of `button`, whatever made it (the mouse, Space
    // or Enter on it, its mnemonic, an assistive tool's Press), once every guarded
    // field of the window holds a text that passes its leave rule. A text that
    // passed already is not tested again. The first field that fails shows its
    // messages and takes the focus, as when it is left, and the action does not run.
    void onAccept(QAbstractButton *button, std::function<void()> action);
    // Keys that an enabled action of this window owns reach the action even
    // when the focused editor would claim them (Ctrl+A in a text box).
    void letWindowShortcutsWin();
    // Keys that `control` keeps for itself while it has the focus, even when a
    // window action owns them too (a text box's own typing undo).
    void keepOwnKeys(QWidget *control, QList<QKeySequence::StandardKey> keys);
    // Commands placed on the bar itself fire on every click, and Alt with the first
    // letter of a bar entry's caption opens it.
    void fixBarCommands(QMenuBar *bar);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Implementation details are free to change; see formbehaviour.cpp.
    struct Private;
    Private *d;
};
