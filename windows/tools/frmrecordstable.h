#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class RecordsTableFilter;
class RecordsTableModel;
class frmSelect;

// Every record in one table beside the editor: key, text, shown characters
// and status, filtered by a typed text, a character, a situation and a status,
// sorted by any column or kept in store order. The selected row and the
// editor's selected key follow each other. A text is edited where it stands
// (F2, a double-click or typing): Enter or leaving the cell stores it as one
// step of the editor's undo history, Shift+Enter types a line break, Escape
// cancels. A text that the speech file could not hold is refused at once and
// stays in the cell to be mended. Non-modal; made on first use.
class frmRecordsTable final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmRecordsTable)

public:
    explicit frmRecordsTable(frmSelect *editor);
    ~frmRecordsTable() override;

    QTableView *table() const { return m_table; }
    RecordsTableFilter *filter() const { return m_filter; }

protected:
    bool event(QEvent *event) override;

private:
    class TextDelegate;

    void fillCharacters();
    void showCount();
    // The table's selected row to the editor's lists, and back.
    void selectInEditor();
    void followEditor();
    // The refusal of `text` for the shown row `row`, or an empty string.
    QString refusal(int row, const QString &text) const;

    frmSelect *m_editor;
    RecordsTableModel *m_model = nullptr;
    RecordsTableFilter *m_filter = nullptr;
    QLineEdit *m_txtFilter = nullptr;
    QComboBox *m_cboCharacter = nullptr;
    QComboBox *m_cboSituation = nullptr;
    QComboBox *m_cboStatus = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_lblCount = nullptr;
    // Set while one side's selection is being given to the other.
    bool m_following = false;
};
