#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPoint;

namespace records {
class SpellChecker;
}

// Spelling in the editors: the program's one checker, set up from the user's
// settings (a language among the installed dictionaries and the campaign's
// word list), red wavy lines under the words it does not know, and the
// suggestions and "Add to Word List" in an editor's context menu. An editor
// takes all of it with one call of install(). Keys are never in these boxes,
// and "\n" markers are no words, so neither is ever checked.
namespace Spelling {

// Where dictionaries are looked for: the user's own folder first
// (~/.local/share/hunspell), then the system's.
QStringList DictionaryFolders();
// The languages with a dictionary in any of the folders, sorted.
QStringList InstalledLanguages();

// The language chosen in the settings: en_US by default when it is installed,
// none (an empty string) when the author chose none or nothing is installed.
QString chosenLanguage();
QString chosenWordList();
void saveSettings(const QString &language, const QString &wordList);

// The program's checker with the settings' dictionary and word list open, or
// nullptr while no dictionary is: then nothing is underlined and nothing is
// reported.
const records::SpellChecker *activeChecker();
// Reads the settings again and underlines anew in every editor.
void applySettings();

// Underlines the misspelt words of `box` and puts the suggestions for the word
// under the mouse and "Add to Word List" at the top of its context menu.
void install(QPlainTextEdit *box);
// The context menu of `box` at `pos` (in its viewport) with the spelling
// entries; the caller owns it.
QMenu *contextMenu(QPlainTextEdit *box, const QPoint &pos);

// Edit > Spelling...: the language and the word list's file.
class dlgSpelling final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(dlgSpelling)

public:
    explicit dlgSpelling(QWidget *parent = nullptr);

    QString language() const;
    QString wordList() const;

private:
    QComboBox *m_cboLanguage = nullptr;
    QLineEdit *m_txtWordList = nullptr;
};

// Shows the dialog and keeps what the author chose; true when accepted.
bool editSettings(QWidget *parent);

} // namespace Spelling
