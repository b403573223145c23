#pragma once

#include "records/textreplace.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class frmSelect;

// The editor's Edit > "Replace...": a non-modal dialog that replaces in the
// records' texts, never in their keys. Find Next selects the record of the next
// occurrence after the last one found, as Find does; Replace puts the
// replacement in place of that occurrence and finds the next; Replace All (the
// default button) changes every text at once, as one step for Undo, and says
// how many texts and occurrences it changed and which texts it left alone
// because Windows-1252 cannot store what the replacement would make of them.
class frmReplace final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmReplace)

public:
    explicit frmReplace(frmSelect *editor);

    // Puts the caret in "Find what", its text selected, as each opening does.
    void focusFindWhat();

    void findNext();
    void replace();
    void replaceAll();

private:
    records::ReplaceOptions options() const;
    // A message over the dialog, which then gets the focus back.
    void tell(const QString &text);

    frmSelect *m_editor;
    QLineEdit *m_txtFindWhat = nullptr;
    QLineEdit *m_txtReplaceWith = nullptr;
    QCheckBox *m_chkMatchCase = nullptr;
    QCheckBox *m_chkWholeWords = nullptr;
    // The occurrence that Find Next found last, and where the next search goes on
    // in its text; forgotten when the search changes.
    std::optional<records::TextSpot> m_found;
    qsizetype m_resumeAt = 0;
};
