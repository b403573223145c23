/*
 * Adds the editor's extra commands at run time and carries out two of them. install() finds each
 * designed menu by object name, appends actions to its end, and wires each action to a lambda. The
 * lambda opens a tool window, runs a command or calls another module. install() then links the two
 * lists' scroll bars. It must run once per editor, because each call appends the items again. Tool
 * windows come from raise<T>, which reuses the editor's direct child of that type or creates one
 * with the editor as its parent.
 */
#include "windows/tools/editorextras.h"

#include "records/recordsearch.h"
#include "windows/classic/listbox.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/mdlkeyfield.h"
#include "windows/services/uiservices.h"
#include "windows/tools/frmcheck.h"
#include "windows/tools/frmpreview.h"
#include "windows/tools/frmrecordstable.h"
#include "windows/tools/frmreplace.h"
#include "windows/tools/frmstatistics.h"
#include "windows/tools/spellingsupport.h"
#include "windows/tools/spreadsheetcommands.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

namespace EditorExtras {

namespace {

// The menu must exist under that object name. The assertion checks this only in debug builds.
QAction *appendAction(frmSelect *editor, const char *menu, const char *name, const QString &caption)
{
    auto *owner = editor->findChild<QMenu *>(QString::fromLatin1(menu));
    Q_ASSERT(owner);
    QAction *action = owner->addAction(caption);
    // The object name lets the action be found later with findChild.
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The window of type T that belongs to the editor, made on first use, shown and brought up.
template<typename T>
T *raise(frmSelect *editor)
{
    // Only direct children are searched. A new window has the editor as parent, so it is deleted
    // with the editor, and the next call finds it again.
    auto *window = editor->findChild<T *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new T(editor);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace

void install(frmSelect *editor)
{
    QAction *saveAgain = appendAction(editor, "fileHeading", "saveAgain", u"Save Again"_qs);
    saveAgain->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // The lambda needs no editor; the save is a static call.
    QObject::connect(saveAgain, &QAction::triggered, editor, [] { mdlKeyField::SaveSpeechFileAgain(); });
    QObject::connect(appendAction(editor, "fileHeading", "exportNodes", u"Export..."_qs),
                     &QAction::triggered, editor, [editor] { SpreadsheetCommands::ExportRecords(editor); });
    QObject::connect(appendAction(editor, "fileHeading", "importNodes", u"Import..."_qs),
                     &QAction::triggered, editor, [editor] { SpreadsheetCommands::ImportRecords(editor); });
    // Refreshes after raising, so the counts are taken afresh even when the window was already
    // open.
    QObject::connect(appendAction(editor, "fileHeading", "showStatistics", u"Statistics..."_qs),
                     &QAction::triggered, editor, [editor] { raise<frmStatistics>(editor)->refresh(); });

    QObject::connect(appendAction(editor, "editMenu", "showPreview", u"Preview"_qs), &QAction::triggered,
                     editor, [editor] { raise<frmPreview>(editor)->refresh(); });
    QObject::connect(appendAction(editor, "editMenu", "checkRecords", u"Check Records..."_qs),
                     &QAction::triggered, editor, [editor] { raise<frmCheck>(editor)->refresh(); });
    QAction *next = appendAction(editor, "editMenu", "storeNextEmpty", u"Store and Next Empty"_qs);
    // The keypad's Enter as well as Return.
    next->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    QObject::connect(next, &QAction::triggered, editor, [editor] { storeAndNextEmpty(editor); });
    QAction *table = appendAction(editor, "editMenu", "showRecordsTable", u"Records Table"_qs);
    table->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    QObject::connect(table, &QAction::triggered, editor, [editor] { raise<frmRecordsTable>(editor); });
    QAction *replace = appendAction(editor, "editMenu", "replaceText", u"Replace..."_qs);
    replace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    QObject::connect(replace, &QAction::triggered, editor, [editor] { raise<frmReplace>(editor)->focusFindWhat(); });
    QAction *load = appendAction(editor, "editMenu", "loadSelectedText", u"Load Selected Text"_qs);
    load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    QObject::connect(load, &QAction::triggered, editor, [editor] { loadSelectedText(editor); });
    QObject::connect(appendAction(editor, "editMenu", "spellingSettings", u"Spelling..."_qs), &QAction::triggered,
                     editor, [editor] { Spelling::editSettings(editor); });
    // Hooks the spelling support into the value box once, at install.
    Spelling::install(editor->txtValue());

    // Whatever moves one list (a wheel turn, the scroll bar, a page key) moves
    // the other to the same rows; a value already there raises no signal, so
    // the two do not echo each other.
    QScrollBar *keys = editor->lstKeys()->verticalScrollBar();
    QScrollBar *texts = editor->lstItems()->verticalScrollBar();
    // For example, dragging the key list to 40 sets the text list to 40. The text list then emits
    // valueChanged(40), which sets the key list to the 40 it already has, so the loop stops.
    QObject::connect(keys, &QScrollBar::valueChanged, texts, &QScrollBar::setValue);
    QObject::connect(texts, &QScrollBar::valueChanged, keys, &QScrollBar::setValue);
}

void storeAndNextEmpty(frmSelect *editor)
{
    // Runs the designed store action by its object name, so the store behaves exactly like its
    // menu item, refusals included. The action must exist.
    editor->findChild<QAction *>(u"addTexttoSel"_qs)->trigger();
    // A refused store has told the user why and left no key selected.
    const int stored = editor->selectedKeyRow();
    if (stored < 0)
        return;

    // Searches after the stored row, wrapping round. A negative result means no record is still
    // empty.
    const int next = records::FindEmptyRecord(editor->mMyDictionary(), stored);
    if (next < 0) {
        // The same words as Next Empty Node's.
        UserMessage(u"No record is still EMPTY."_qs);
        // Brings the editor back to the front once the message box has closed.
        editor->activateWindow();
    } else {
        editor->selectKeyRow(next);
    }
    // Focus and selection are set in both branches, so the next typing replaces the whole box.
    QPlainTextEdit *value = editor->txtValue();
    value->setFocus(Qt::ShortcutFocusReason);
    value->selectAll();
}

void loadSelectedText(frmSelect *editor)
{
    // Negative when no key is selected.
    const int row = editor->selectedKeyRow();
    if (row < 0) {
        UserMessage(u"Select a Node Name to edit!"_qs);
        editor->activateWindow();
        editor->lstKeys()->setFocus();
        return;
    }
    // The record keeps line breaks as CR LF; the box shows each as one break.
    QString text = editor->mMyDictionary().itemAt(row);
    // For example, "one\r\ntwo" becomes "one\ntwo".
    text.replace(u"\r\n"_qs, u"\n"_qs);
    QPlainTextEdit *value = editor->txtValue();
    // Replacing through a cursor inside one edit block makes the load a single undo step and keeps
    // the box's earlier undo history.
    QTextCursor cursor(value->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    // The cursor now stands after the inserted text, so the view shows that position.
    value->setTextCursor(cursor);
    value->setFocus(Qt::ShortcutFocusReason);
}

} // namespace EditorExtras
