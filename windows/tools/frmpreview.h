#pragma once

#include "records/textmeasure.h"

#include <QWidget>

class QLabel;
class frmSelect;

// The selected record's text as the game's speech box shows it: every line-break
// marker starts a new line, and a frame shows the box's limits. Non-modal; it
// follows the editor's key list and the stored texts. While the editor's value
// box has the focus it shows the text being typed there instead, keystroke by
// keystroke, and goes back to the selected record when the focus leaves the box.
// Under the box, the check's problems with the text shown.
class frmPreview final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmPreview)

public:
    explicit frmPreview(frmSelect *editor);

    // Reads the selected record and the limits again; a hidden preview waits
    // until it is shown.
    void refresh();

    QString shownKey() const;
    QStringList shownLines() const;
    bool overLimits() const;
    // True while the text shown is the one being typed in the value box.
    bool showsTypedText() const { return m_typing; }
    QStringList shownProblems() const { return m_problems; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    class Box;

    frmSelect *m_editor;
    Box *m_box = nullptr;
    QLabel *m_lblKey = nullptr;
    QLabel *m_lblCounts = nullptr;
    QLabel *m_lblLimits = nullptr;
    QLabel *m_lblOver = nullptr;
    QLabel *m_lblProblems = nullptr;
    bool m_typing = false;
    QStringList m_problems;
};
