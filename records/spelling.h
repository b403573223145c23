#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

// Spelling of the records' texts, over Hunspell and the dictionaries installed
// with it, plus a campaign's own word list: a plain UTF-8 file, one word a
// line, that a team keeps beside its speech files (adding a word appends a
// line). Only texts are checked, never keys. A word is a run of letters and
// accents, with an apostrophe inside it ("don't", "traveller's"); a run that
// holds a digit is no word ("A0", "3rd"), a hyphen parts two words, and the
// line-break marker "\n" is a break between words, not part of either.
namespace records {

// Where Debian's dictionary packages (hunspell-en-us, hunspell-de-de, ...) put them.
inline constexpr QStringView HunspellFolder = u"/usr/share/hunspell";
inline constexpr QStringView DefaultSpellingLanguage = u"en_US";

// The languages with a dictionary in `folder`: a LANG.dic beside a LANG.aff, sorted.
QStringList InstalledSpellingLanguages(const QString &folder = HunspellFolder.toString());

// A word neither the dictionary nor the word list knows, and where it stands.
struct Misspelling
{
    qsizetype start = 0;
    qsizetype length = 0;
    QString word;

    friend bool operator==(const Misspelling &, const Misspelling &) = default;
};

class SpellChecker final
{
public:
    SpellChecker();
    ~SpellChecker();
    Q_DISABLE_COPY_MOVE(SpellChecker)

    enum class OpenResult { Opened, NoDictionary };
    // Opens LANG (as "en_US") in `folder`, in place of the dictionary open
    // before; the word list's words stay known. Until a dictionary is open,
    // every word counts as spelt right.
    OpenResult openDictionary(const QString &language, const QString &folder = HunspellFolder.toString());
    bool hasDictionary() const;
    QString language() const;

    enum class WordListResult { Read, NoFile, Unreadable };
    // Takes the words of the file at `path` in place of those of the list
    // before; later additions append to it. A file that is not there yet reads
    // as an empty list (NoFile). A file that cannot be read changes nothing.
    WordListResult useWordList(const QString &path);
    QString wordListPath() const;
    QStringList wordList() const;

    struct AddResult
    {
        enum class Status { Added, NotAWord, NoWordList, WriteFailed };
        Status status = Status::Added;
        QString reason; // the system's words, for WriteFailed

        bool ok() const { return status == Status::Added; }
    };
    // Appends `word` (one word: no blank, no line break) to the word list's file
    // and knows it from then on.
    AddResult addToWordList(const QString &word);

    bool isKnown(QStringView word) const;
    // The words of `text` that are not known, in text order, each time they occur.
    std::vector<Misspelling> misspellings(QStringView text) const;
    // The dictionary's suggestions for a word, best first.
    QStringList suggestions(QStringView word) const;

private:
    void forgetWordList();

    struct Private;
    std::unique_ptr<Private> d;
};

struct WordSpan
{
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const WordSpan &, const WordSpan &) = default;
};

// The words of `text` that spelling looks at, in text order.
std::vector<WordSpan> SpeltWords(QStringView text);

} // namespace records
