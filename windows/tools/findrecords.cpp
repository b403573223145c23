/*
 * Adds three search commands to the editor's Edit menu and runs them against the editor's records.
 * install() creates one FindRecords as a child of the editor, plus one window-wide action per
 * command wired to its handlers. The find keys are the platform's standard ones, less any already
 * taken. find asks for the text and keeps it in m_text, which findNext reuses. Both searches start
 * after the selected row and select a hit through selectKeyRow.
 */
#include "windows/tools/findrecords.h"

#include "records/recordsearch.h"
#include "windows/forms/frmselect.h"
#include "windows/services/uiservices.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QMenu>

namespace {

// The platform's keys for a standard command, less those the window already
// uses: on X11 desktops Find Next is also Ctrl+G, which is "Acivate Text Window".
QList<QKeySequence> freeKeys(const QWidget *window, QKeySequence::StandardKey command)
{
    // Collects every shortcut of every action in the window at the time of the call. install
    // computes its keys before adding its own actions.
    QList<QKeySequence> taken;
    for (const QAction *action : window->findChildren<QAction *>())
        taken << action->shortcuts();
    QList<QKeySequence> keys;
    // For example, if Find Next is F3 and Ctrl+G and Ctrl+G is taken, only F3 remains. An empty
    // list leaves the action with no key.
    for (const QKeySequence &key : QKeySequence::keyBindings(command)) {
        if (!taken.contains(key))
            keys << key;
    }
    return keys;
}

} // namespace

FindRecords::FindRecords(frmSelect *editor) : QObject(editor), m_editor(editor)
{
}

void FindRecords::install(frmSelect *editor, QMenu *editMenu)
{
    auto *finder = new FindRecords(editor);
    const auto add = [&](const char *name, const QString &caption, const QList<QKeySequence> &keys,
                         void (FindRecords::*handler)()) {
        auto *action = new QAction(caption, editor);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        // The keys work anywhere in the editor window, not only in the menu.
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, finder, handler);
        editMenu->addAction(action);
    };
    add("findRecord", u"Find..."_qs, freeKeys(editor, QKeySequence::Find), &FindRecords::find);
    add("findNext", u"Find Next"_qs, freeKeys(editor, QKeySequence::FindNext), &FindRecords::findNext);
    // Ctrl+E is set as given and is not checked against the taken keys.
    add("nextEmpty", u"Next Empty Node"_qs, {QKeySequence(Qt::CTRL | Qt::Key_E)},
        &FindRecords::nextEmptyNode);
}

void FindRecords::find()
{
    const std::optional<QString> text =
            uiServices().askText(m_editor, u"Find the record whose node name or speech holds:"_qs, m_text);
    // Cancel or an empty text keeps the previous search text.
    if (!text || text->isEmpty())
        return;
    m_text = *text;
    findNext();
}

void FindRecords::findNext()
{
    // m_text stays empty until a first find, so Find Next asks first.
    if (m_text.isEmpty()) {
        find();
        return;
    }
    // Searches from the selected row, which is negative when none is selected.
    const int found = records::FindRecord(m_editor->mMyDictionary(), m_text, selectedRecord());
    if (found < 0) {
        UserMessage(u"No record holds \"%1\"."_qs.arg(m_text));
        return;
    }
    select(found);
}

void FindRecords::nextEmptyNode()
{
    const int found = records::FindEmptyRecord(m_editor->mMyDictionary(), selectedRecord());
    if (found < 0) {
        UserMessage(u"No record is still EMPTY."_qs);
        return;
    }
    select(found);
}

int FindRecords::selectedRecord() const
{
    return m_editor->selectedKeyRow();
}

// As a click on the key: the key list's selection handler makes the texts follow.
void FindRecords::select(int position)
{
    m_editor->selectKeyRow(position);
}
