/*
 * Checks the spelling of record texts through Hunspell, together with a word list of the team's
 * own. forEachWord splits a text into words without allocating, and both SpeltWords and
 * misspellings use it, so the spans they report agree. SpellChecker::Private holds the Hunspell
 * instance, the dictionary's code page and the word list twice: in file order for listing, and as
 * a set for lookup. Every word goes through encode into one reused buffer before Hunspell sees it.
 * Until openDictionary succeeds, known() accepts every word; reopening teaches the list's words
 * again, and forgetWordList relies on that to drop them.
 */
#include "records/spelling.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell.hxx>

#include <string>

namespace records {

namespace {

// Sets width to the UTF-16 units the code point takes: 2 for a valid surrogate pair, otherwise 1,
// so an unpaired surrogate comes back as itself and the walk still moves on.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype &width)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        width = 2;
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    }
    width = 1;
    return text[i].unicode();
}

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

// Walks the words as the header describes them; no allocation.
template<typename Visit>
void forEachWord(QStringView text, Visit visit)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // A backslash followed by "n" is the text's line-break marker. It is skipped as a pair so
        // the "n" never starts a word: "one\ntwo" gives "one" and "two".
        if (text[i] == u'\\' && i + 1 < size && text[i + 1] == u'n') {
            i += 2;
            continue;
        }
        qsizetype width = 1;
        const char32_t first = codePointAt(text, i, width);
        // A word begins only at a letter or number; marks, apostrophes and punctuation before it
        // are passed over one code point at a time.
        if (!QChar::isLetterOrNumber(first)) {
            i += width;
            continue;
        }
        const qsizetype start = i;
        bool digit = false;
        while (i < size) {
            const char32_t c = codePointAt(text, i, width);
            // Marks continue a word but cannot begin one, so an accent that combines with the
            // letter before it stays inside the word.
            if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) {
                digit = digit || QChar::isNumber(c);
                i += width;
            } else if (isApostrophe(text[i]) && i + 1 < size && text[i + 1].isLetter()) {
                ++i;
            } else {
                break;
            }
        }
        // A run holding any number is dropped whole, not split: "3rd" and "A0" give no word at
        // all.
        if (!digit)
            visit(start, i - start);
    }
}

// UTF-16 to UTF-8 into a buffer that keeps its capacity from word to word.
void toUtf8(QStringView word, std::string &out)
{
    out.clear();
    for (qsizetype i = 0; i < word.size(); ++i) {
        // ASCII takes the fast path. A valid surrogate pair becomes one four-byte sequence, and a
        // lone surrogate becomes U+FFFD, since it has no UTF-8 form.
        char32_t c = word[i].unicode();
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        if (word[i].isHighSurrogate() && i + 1 < word.size() && word[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(word[i], word[i + 1]);
            ++i;
        } else if (word[i].isSurrogate()) {
            c = QChar::ReplacementCharacter;
        }
        // Each branch writes the lead byte and any middle continuation bytes; the final
        // continuation byte, the low six bits, is written after the branches. For example, U+00E9
        // gives 0xC3 here and then 0xA9.
        if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        }
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// Hunspell names 8-bit code pages "ISO8859-1"; Qt (ICU) wants "ISO-8859-1".
QByteArray qtEncodingName(const std::string &hunspellName)
{
    // "ISO8859-1" becomes "ISO-8859-1" by inserting a hyphen after the third character; other
    // names pass unchanged apart from the trimmed blanks.
    QByteArray name = QByteArray::fromStdString(hunspellName).trimmed();
    if (name.startsWith("ISO8859"))
        name.insert(3, '-');
    return name;
}

} // namespace

std::vector<WordSpan> SpeltWords(QStringView text)
{
    std::vector<WordSpan> words;
    forEachWord(text, [&](qsizetype start, qsizetype length) { words.push_back({start, length}); });
    return words;
}

QStringList InstalledSpellingLanguages(const QString &folder)
{
    const QDir dir(folder);
    QStringList languages;
    // A dictionary counts only when an .aff of the same base name stands beside its readable .dic.
    // completeBaseName keeps inner dots, so "en_US.dic" gives "en_US".
    for (const QFileInfo &dic : dir.entryInfoList({u"*.dic"_qs}, QDir::Files | QDir::Readable, QDir::Name)) {
        if (QFileInfo(dir.filePath(dic.completeBaseName() + u".aff"_qs)).isFile())
            languages << dic.completeBaseName();
    }
    return languages;
}

// The encoder and buffer are mutable because the const checks encode too. The buffer is shared, so
// what it holds is valid only until the next encode.
struct SpellChecker::Private
{
    std::unique_ptr<Hunspell> hunspell;
    QString language;
    bool utf8 = true;
    QString folder;
    mutable QStringEncoder encoder; // to the dictionary's code page, when it is not UTF-8
    QByteArray encoding;
    QString wordListPath;
    QStringList words;
    QSet<QString> wordSet; // the word list again: found here when the dictionary's code page cannot hold one
    mutable std::string buffer;

    // The word in the dictionary's code page; false when it cannot hold it.
    bool encode(QStringView word) const
    {
        if (utf8) {
            toUtf8(word, buffer);
            return true;
        }
        // Resetting clears any error left by the previous word, so hasError speaks only of this
        // one.
        encoder.resetState();
        const QByteArray bytes = encoder.encode(word);
        // The code page cannot hold a character of the word, for example a Greek letter in
        // ISO-8859-1; known() then falls back to wordSet.
        if (encoder.hasError())
            return false;
        buffer.assign(bytes.constData(), std::size_t(bytes.size()));
        return true;
    }

    QString decode(const std::string &bytes) const
    {
        if (utf8)
            return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        // Reached only when the code page is not UTF-8, so encoding holds the name that
        // openDictionary stored.
        QStringDecoder decoder(encoding.constData());
        return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }

    void teach(const QString &word)
    {
        // The word always goes into wordSet, so it is known even without a dictionary or when the
        // code page cannot hold it; Hunspell learns it only when it can be encoded.
        wordSet.insert(word);
        if (hunspell && encode(word))
            hunspell->add(buffer);
    }

    bool known(QStringView word) const
    {
        // Without a dictionary every word counts as known, so misspellings reports nothing.
        if (!hunspell)
            return true;
        if (encode(word) && hunspell->spell(buffer))
            return true;
        return wordSet.contains(word.toString());
    }
};

SpellChecker::SpellChecker() : d(std::make_unique<Private>()) {}

SpellChecker::~SpellChecker() = default;

SpellChecker::OpenResult SpellChecker::openDictionary(const QString &language, const QString &folder)
{
    const QDir dir(folder);
    const QFileInfo aff(dir.filePath(language + u".aff"_qs));
    const QFileInfo dic(dir.filePath(language + u".dic"_qs));
    // A name holding "/" is refused so it cannot reach outside the folder. An empty name, or an
    // .aff or .dic that is missing or unreadable, leaves the dictionary open before untouched.
    if (language.isEmpty() || language.contains(u'/') || !aff.isFile() || !aff.isReadable() || !dic.isFile()
        || !dic.isReadable())
        return OpenResult::NoDictionary;
    // Replaces the previous Hunspell instance, which is destroyed here along with the words it was
    // taught.
    d->hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff.filePath()).constData(),
                                             QFile::encodeName(dic.filePath()).constData());
    d->language = language;
    d->folder = folder;
    const QByteArray encoding = qtEncodingName(d->hunspell->get_dict_encoding());
    d->encoder = QStringEncoder(encoding.constData());
    // An unknown name is taken for UTF-8, Hunspell's own default.
    d->utf8 = encoding.compare("UTF-8", Qt::CaseInsensitive) == 0 || !d->encoder.isValid();
    // The encoding name is kept only for decode, and is left empty for UTF-8.
    d->encoding = d->utf8 ? QByteArray() : encoding;
    // The fresh instance knows none of the list's words, so they are taught again; this is how the
    // list survives a change of dictionary.
    for (const QString &word : std::as_const(d->words))
        d->teach(word);
    return OpenResult::Opened;
}

bool SpellChecker::hasDictionary() const
{
    return d->hunspell != nullptr;
}

QString SpellChecker::language() const
{
    return d->language;
}

SpellChecker::WordListResult SpellChecker::useWordList(const QString &path)
{
    QFile file(path);
    // A missing file drops the old list but keeps the path, so addToWordList can create the file
    // with its first word.
    if (!file.exists()) {
        forgetWordList();
        d->wordListPath = path;
        return WordListResult::NoFile;
    }
    // A folder or an unopenable file returns before forgetWordList, so the old list and its path
    // stay in use.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return WordListResult::Unreadable;
    forgetWordList();
    d->wordListPath = path;
    QString all = QString::fromUtf8(file.readAll());
    // A UTF-8 byte-order mark decodes to U+FEFF and is removed, so it does not cling to the first
    // word.
    if (all.startsWith(QChar::ByteOrderMark))
        all.remove(0, 1);
    // Splitting at LF and trimming each line also takes CRLF files. Blank lines and repeated words
    // are skipped, so the list holds each word once, in file order.
    const QStringList lines = all.split(u'\n');
    for (const QString &line : lines) {
        const QString word = line.trimmed();
        if (!word.isEmpty() && !d->wordSet.contains(word)) {
            d->words << word;
            d->teach(word);
        }
    }
    return WordListResult::Read;
}

void SpellChecker::forgetWordList()
{
    // Nothing has been taught when the list is empty, so there is no need to reopen the
    // dictionary.
    if (d->words.isEmpty())
        return;
    d->words.clear();
    d->wordSet.clear();
    // Hunspell cannot take a word back without forbidding it: start from the dictionary alone.
    if (d->hunspell)
        openDictionary(d->language, d->folder);
}

QString SpellChecker::wordListPath() const
{
    return d->wordListPath;
}

QStringList SpellChecker::wordList() const
{
    return d->words;
}

SpellChecker::AddResult SpellChecker::addToWordList(const QString &word)
{
    // A blank or line break would spread the word over lines of the file; such a word is refused
    // before the file is touched.
    if (word.isEmpty() || std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isSpace(); }))
        return {AddResult::Status::NotAWord, {}};
    if (d->wordListPath.isEmpty())
        return {AddResult::Status::NoWordList, {}};
    QFile file(d->wordListPath);
    // A last line without its line end gets one first, so the word stands on a line of its own.
    bool needsLineEnd = false;
    // A file that is not there has size 0, so the check is skipped, and the append below creates
    // the file.
    if (file.size() > 0) {
        if (!file.open(QIODevice::ReadOnly))
            return {AddResult::Status::WriteFailed, file.errorString()};
        file.seek(file.size() - 1);
        needsLineEnd = file.read(1) != "\n";
        file.close();
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return {AddResult::Status::WriteFailed, file.errorString()};
    const QByteArray line = (needsLineEnd ? QByteArray("\n") : QByteArray()) + word.toUtf8() + '\n';
    if (file.write(line) != line.size() || !file.flush())
        return {AddResult::Status::WriteFailed, file.errorString()};
    // A word already listed is appended to the file again, but it is not added a second time in
    // memory.
    if (!d->wordSet.contains(word)) {
        d->words << word;
        d->teach(word);
    }
    return {};
}

bool SpellChecker::isKnown(QStringView word) const
{
    return d->known(word);
}

std::vector<Misspelling> SpellChecker::misspellings(QStringView text) const
{
    std::vector<Misspelling> found;
    // No dictionary means no misspellings, which matches known() accepting every word.
    if (!d->hunspell)
        return found;
    forEachWord(text, [&](qsizetype start, qsizetype length) {
        const QStringView word = text.sliced(start, length);
        // Each occurrence is reported, with its start and length counted in the text's UTF-16
        // units.
        if (!d->known(word))
            found.push_back({start, length, word.toString()});
    });
    return found;
}

QStringList SpellChecker::suggestions(QStringView word) const
{
    QStringList suggested;
    // A word the code page cannot hold gets no suggestions; otherwise d->buffer now holds the
    // encoded word.
    if (!d->hunspell || !d->encode(word))
        return suggested;
    // Hunspell answers in the dictionary's code page, so each suggestion is decoded back.
    for (const std::string &suggestion : d->hunspell->suggest(d->buffer))
        suggested << d->decode(suggestion);
    return suggested;
}

} // namespace records
