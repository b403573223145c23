/*
 * Opens the spell checker for --check from the command line's --spell and --words values, and
 * turns each failure into a message that names what went wrong. The word list is tried only after
 * the dictionary has opened.
 */
#include "checkspelling.h"

#include "commandline.h"
#include "records/spelling.h"

using namespace Qt::StringLiterals;

QString openCheckSpelling(const CommandLine &command, records::SpellChecker &checker)
{
    if (command.checkSpelling.isEmpty())
        return {};
    if (checker.openDictionary(command.checkSpelling) != records::SpellChecker::OpenResult::Opened) {
        // Lists the installed languages so the message shows what --spell could name instead.
        const QStringList installed = records::InstalledSpellingLanguages();
        return u"--spell: there is no dictionary \"%1\" in %2; installed: %3."_s.arg(
                command.checkSpelling, records::HunspellFolder,
                installed.isEmpty() ? u"none (Debian: hunspell-en-us)"_s : installed.join(u", "_s));
    }
    if (!command.checkWordList.isEmpty()
        && checker.useWordList(command.checkWordList) != records::SpellChecker::WordListResult::Read)
        return u"--words: the word list %1 cannot be read."_s.arg(command.checkWordList);
    return {};
}
