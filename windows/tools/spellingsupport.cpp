/*
 * Spell checking for plain text boxes, built on one records::SpellChecker kept for the whole run.
 * The checker's language and word list are read from QSettings on first use, and applySettings
 * reads them again and re-runs every registered highlighter. install gives a box a Highlighter
 * that underlines each block's misspellings, and a context menu that offers suggestions and Add to
 * Word List for the misspelt word under the pointer. dlgSpelling and editSettings let the author
 * choose the language and word list, which are saved and applied at once.
 */
#include "windows/tools/spellingsupport.h"

#include "records/spelling.h"
#include "windows/services/uiservices.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>

namespace Spelling {

namespace {

constexpr QStringView LanguageKey = u"spelling/language";
constexpr QStringView WordListKey = u"spelling/wordList";
constexpr int ShownSuggestions = 8;

// ready means the settings were loaded once, and active means a dictionary opened, so checking is
// on. highlighters holds guarded pointers, which turn null when a highlighter is deleted instead
// of dangling.
struct State
{
    // Made on first use and kept for the whole run: the check may hold on to it.
    records::SpellChecker checker;
    bool ready = false;
    bool active = false;
    QList<QPointer<QSyntaxHighlighter>> highlighters;
};

State &state()
{
    static State s;
    return s;
}

QString folderOf(const QString &language)
{
    // The first folder in DictionaryFolders' order that holds the language wins, so the writable
    // data folder is looked in before HunspellFolder. Returns an empty string when no folder holds
    // it.
    for (const QString &folder : DictionaryFolders()) {
        if (records::InstalledSpellingLanguages(folder).contains(language))
            return folder;
    }
    return {};
}

void load()
{
    State &s = state();
    // ready is set before opening, so a failed open is not tried again on each call; only
    // applySettings loads again.
    s.ready = true;
    const QString language = chosenLanguage();
    // Checking is on only with a chosen language whose dictionary opened. The "None" entry saves
    // an empty language, which turns checking off.
    s.active = !language.isEmpty()
        && s.checker.openDictionary(language, folderOf(language)) == records::SpellChecker::OpenResult::Opened;
    // The word list is given to the checker even when no dictionary opened.
    s.checker.useWordList(chosenWordList());
}

records::SpellChecker &checker()
{
    if (!state().ready)
        load();
    return state().checker;
}

void rehighlightAll()
{
    QList<QPointer<QSyntaxHighlighter>> &all = state().highlighters;
    // Guards turned null are dropped first, so every pointer the loop uses is live.
    all.removeAll(nullptr);
    for (QSyntaxHighlighter *highlighter : std::as_const(all))
        highlighter->rehighlight();
}

class Highlighter final : public QSyntaxHighlighter
{
public:
    explicit Highlighter(QTextDocument *document) : QSyntaxHighlighter(document)
    {
        m_format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        m_format.setUnderlineColor(Qt::red);
    }

protected:
    void highlightBlock(const QString &text) override
    {
        // With checking off no format is set, so a rehighlight clears the earlier underlines.
        const records::SpellChecker *spelling = activeChecker();
        if (!spelling)
            return;
        for (const records::Misspelling &word : spelling->misspellings(text))
            setFormat(int(word.start), int(word.length), m_format);
    }

private:
    QTextCharFormat m_format;
};

// The misspelt word under `pos`, as a cursor that selects it; a null cursor for none.
QTextCursor misspeltWordAt(QPlainTextEdit *box, const QPoint &pos)
{
    const records::SpellChecker *spelling = activeChecker();
    if (!spelling)
        return {};
    const QTextCursor at = box->cursorForPosition(pos);
    const QTextBlock block = at.block();
    // The caret's offset within its block, which is what misspellings reports positions in.
    const int inBlock = at.position() - block.position();
    for (const records::Misspelling &word : spelling->misspellings(block.text())) {
        // The end is inclusive, so a click just after the last letter still counts: a word at 4 of
        // length 5 matches offsets 4 through 9.
        if (inBlock >= word.start && inBlock <= word.start + word.length) {
            QTextCursor cursor(box->document());
            cursor.setPosition(block.position() + int(word.start));
            cursor.setPosition(block.position() + int(word.start + word.length), QTextCursor::KeepAnchor);
            return cursor;
        }
    }
    return {};
}

} // namespace

QStringList DictionaryFolders()
{
    return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/hunspell"_qs,
            records::HunspellFolder.toString()};
}

QStringList InstalledLanguages()
{
    QStringList languages;
    for (const QString &folder : DictionaryFolders())
        languages << records::InstalledSpellingLanguages(folder);
    // A language found in both folders is listed once, and the list is sorted for the dialog.
    languages.removeDuplicates();
    languages.sort();
    return languages;
}

QString chosenLanguage()
{
    const QSettings settings;
    const QVariant chosen = settings.value(LanguageKey.toString());
    // Any stored value wins, even the empty one that None saves. Only when nothing was ever stored
    // does the default apply, and only if that language is installed.
    if (chosen.isValid())
        return chosen.toString();
    const QString fallback = records::DefaultSpellingLanguage.toString();
    return InstalledLanguages().contains(fallback) ? fallback : QString();
}

QString chosenWordList()
{
    return QSettings().value(WordListKey.toString()).toString();
}

void saveSettings(const QString &language, const QString &wordList)
{
    QSettings settings;
    settings.setValue(LanguageKey.toString(), language);
    settings.setValue(WordListKey.toString(), wordList);
}

const records::SpellChecker *activeChecker()
{
    const records::SpellChecker &spelling = checker();
    // checker() loads on first use; null means checking is off.
    return state().active ? &spelling : nullptr;
}

void applySettings()
{
    // Loads again even when already loaded, so changed settings take effect at once.
    load();
    rehighlightAll();
}

void install(QPlainTextEdit *box)
{
    // The highlighter is a child of the box's document and goes with it; the list keeps it only
    // through a guarded pointer.
    state().highlighters << new Highlighter(box->document());
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(box, &QWidget::customContextMenuRequested, box, [box](const QPoint &pos) {
        QMenu *menu = contextMenu(box, pos);
        // popup returns at once, so the menu deletes itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(box->viewport()->mapToGlobal(pos));
    });
}

QMenu *contextMenu(QPlainTextEdit *box, const QPoint &pos)
{
    QMenu *menu = box->createStandardContextMenu(box->viewport()->mapToGlobal(pos));
    const QTextCursor word = misspeltWordAt(box, pos);
    if (word.isNull())
        return menu;
    // New actions go above the standard ones. For an empty menu value(0) gives null, and inserting
    // before null appends.
    QAction *first = menu->actions().value(0);
    // At most ShownSuggestions suggestions are offered.
    const QStringList suggested = checker().suggestions(word.selectedText()).mid(0, ShownSuggestions);
    if (suggested.isEmpty()) {
        QAction *none = new QAction(u"No suggestions"_qs, menu);
        none->setEnabled(false);
        menu->insertAction(first, none);
    }
    for (const QString &suggestion : suggested) {
        QAction *replace = new QAction(suggestion, menu);
        // The cursor copy still selects the misspelt word, and inserting the suggestion replaces
        // that selection.
        QObject::connect(replace, &QAction::triggered, box, [box, word, suggestion] {
            // One step of the box's own undo.
            QTextCursor cursor(word);
            cursor.insertText(suggestion);
            box->setTextCursor(cursor);
        });
        menu->insertAction(first, replace);
    }
    QAction *add = new QAction(u"Add to Word List"_qs, menu);
    add->setObjectName(u"addToWordList"_qs);
    // The word's text is captured instead of the cursor.
    QObject::connect(add, &QAction::triggered, box, [text = word.selectedText()] {
        const records::SpellChecker::AddResult added = checker().addToWordList(text);
        using Status = records::SpellChecker::AddResult::Status;
        switch (added.status) {
        case Status::Added:
            // The added word is no longer misspelt, so every box is checked again.
            rehighlightAll();
            break;
        case Status::NoWordList:
            UserMessage(u"Choose a file for the word list in Edit > Spelling... first."_qs);
            break;
        case Status::WriteFailed:
            UserMessage(u"The word could not be added to the word list: %1"_qs.arg(added.reason));
            break;
        // A selection that is not a word is ignored without a message.
        case Status::NotAWord:
            break;
        }
    });
    menu->insertAction(first, add);
    menu->insertSeparator(first);
    return menu;
}

dlgSpelling::dlgSpelling(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"dlgSpelling"_qs);
    setWindowTitle(u"Spelling"_qs);
    m_cboLanguage = new QComboBox(this);
    m_cboLanguage->setObjectName(u"cboSpellingLanguage"_qs);
    // The None entry carries an empty language, the value that turns checking off.
    m_cboLanguage->addItem(u"None"_qs, QString());
    for (const QString &language : InstalledLanguages())
        m_cboLanguage->addItem(language, language);
    // findData gives -1 when the chosen language is no longer installed, and max then selects
    // None.
    m_cboLanguage->setCurrentIndex(std::max(0, m_cboLanguage->findData(chosenLanguage())));
    m_txtWordList = new QLineEdit(chosenWordList(), this);
    m_txtWordList->setObjectName(u"txtWordList"_qs);
    m_txtWordList->setPlaceholderText(u"A file beside the speech files, one word a line"_qs);
    m_txtWordList->setMinimumWidth(m_txtWordList->fontMetrics().horizontalAdvance(u'x') * 48);
    auto *form = new QFormLayout(this);
    form->addRow(u"&Language:"_qs, m_cboLanguage);
    form->addRow(u"&Word list:"_qs, m_txtWordList);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString dlgSpelling::language() const
{
    return m_cboLanguage->currentData().toString();
}

QString dlgSpelling::wordList() const
{
    // Spaces are trimmed and the path cleaned: " words//list.txt " becomes "words/list.txt".
    return QDir::cleanPath(m_txtWordList->text().trimmed());
}

bool editSettings(QWidget *parent)
{
    dlgSpelling dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Saved before applying, because load reads the settings back.
    saveSettings(dialog.language(), dialog.wordList());
    applySettings();
    return true;
}

} // namespace Spelling
