#pragma once

#include <QObject>
#include <QString>

class QMenu;
class frmSelect;

// The editor's Edit > "Find...", "Find Next" and "Next Empty Node": each
// selects the next matching record after the selected one, wrapping round, as
// a click on its key would (the texts follow); when none matches, a message
// says so.
class FindRecords final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindRecords)

public:
    // Appends the three items to `editMenu`; owned by the editor, as a child.
    static void install(frmSelect *editor, QMenu *editMenu);

    // Asks for a text, then finds it.
    void find();
    // Finds the last text again; asks for one when there is none yet.
    void findNext();
    void nextEmptyNode();

private:
    explicit FindRecords(frmSelect *editor);
    int selectedRecord() const;
    void select(int position);

    frmSelect *m_editor;
    QString m_text;
};
