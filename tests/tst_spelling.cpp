// Spelling over Hunspell: which runs of a text are words, a small dictionary
// with a campaign word list (misspelt words and where they stand, additions
// appended to the file), the check's problem for them, and the installed
// default dictionary.

#include "records/speechcheck.h"
#include "records/spelling.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace records;

// Each test that needs a checker makes its own SpellChecker and opens the fixture through
// openFixture, so no checker state carries from one test to the next. The files the tests write
// (word lists, the code-page dictionary) all land in m_dir. They stay there for the whole run.
class TestSpelling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void words_data();
    void words();
    void misspellings_data();
    void misspellings();
    void wordListAdditions();
    void wordListFiles();
    void noDictionary();
    void installedLanguages();
    void suggestions();
    void eightBitDictionary();
    void checkNamesTheWords();
    void defaultDictionary();

private:
    void openFixture(SpellChecker &checker) const;
    QString writeFile(const QString &name, const QByteArray &bytes) const;

    // Holds the fixture dictionary and every word list written during the run. QTemporaryDir
    // removes it when the test object is destroyed.
    QTemporaryDir m_dir;
};

// A dictionary of a few words, with the curly apostrophe read as the straight one.
constexpr char FixtureAff[] = "SET UTF-8\nTRY esianrtolcdugmphbyfvkw\nICONV 1\nICONV ’ '\n";
// A Hunspell .dic file starts with a word count, nine here for the nine words. The words are all
// lower case. "and" and "known" are missing on purpose: the tests rely on them being misspelt.
constexpr char FixtureDic[] = "9\nhello\nworld\nthe\nis\nroad\nnorth\ndon't\nwell\nmet\n";

// Writing with WriteOnly truncates, so each call replaces any earlier file of that name. Tests
// rely on this when they rewrite a word list. A failed or short write stops the whole run through
// qFatal, so no test goes on against a partial file. The full path is returned, ready for
// useWordList or openDictionary.
QString TestSpelling::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestSpelling::initTestCase()
{
    // If the folder could not be made, every writeFile would abort. A failing QVERIFY in
    // initTestCase skips the whole suite with a clearer message first.
    QVERIFY(m_dir.isValid());
    writeFile(u"tiny.aff"_qs, FixtureAff);
    writeFile(u"tiny.dic"_qs, FixtureDic);
}

// "tiny" is a language name looked up in m_dir, not a file path. QCOMPARE inside a helper only
// returns from the helper. The calling test then goes on with an unopened checker, but the failure
// is still recorded.
void TestSpelling::openFixture(SpellChecker &checker) const
{
    QCOMPARE(checker.openDictionary(u"tiny"_qs, m_dir.path()), SpellChecker::OpenResult::Opened);
}

// In these C++ literals "\\n" is a backslash followed by n, the two-character marker, not a line
// break. "\r\n" is a real typed line break.
void TestSpelling::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("punctuation") << u"Hello, world."_qs << QStringList{u"Hello"_qs, u"world"_qs};
    QTest::newRow("a marker between words") << u"Hi\\nthere\\n\\nEnd"_qs
                                            << QStringList{u"Hi"_qs, u"there"_qs, u"End"_qs};
    QTest::newRow("typed line break") << u"Hi\r\nthere"_qs << QStringList{u"Hi"_qs, u"there"_qs};
    QTest::newRow("apostrophes inside") << u"don't, don’t"_qs << QStringList{u"don't"_qs, u"don’t"_qs};
    QTest::newRow("apostrophes outside") << u"the travellers' 'road'"_qs
                                         << QStringList{u"the"_qs, u"travellers"_qs, u"road"_qs};
    QTest::newRow("hyphen parts words") << u"well-known"_qs << QStringList{u"well"_qs, u"known"_qs};
    // A run that holds a digit is dropped whole rather than split. So "3rd" gives no "rd", and
    // "A0" gives no "A".
    QTest::newRow("digits are no words") << u"A0 3rd room 42"_qs << QStringList{u"room"_qs};
    QTest::newRow("accents") << u"naïve cafe\u0301"_qs << QStringList{u"naïve"_qs, u"cafe\u0301"_qs};
    // A backslash splits words even when no n follows it, so the "b" here is still a word.
    QTest::newRow("a backslash alone") << u"a\\b"_qs << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("empty") << QString() << QStringList{};
}

// Each span is cut out of the text by its start and length. The test therefore checks the span
// positions as well as the words and their order.
void TestSpelling::words()
{
    QFETCH(QString, text);
    QStringList found;
    for (const WordSpan &span : SpeltWords(text))
        found << text.sliced(span.start, span.length);
    QTEST(found, "words");
}

void TestSpelling::misspellings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("misspelt");

    // Rows list the misspelt words in text order. A word misspelt twice is reported each time.
    QTest::newRow("all known") << u"Hello world, the road is north."_qs << QStringList{};
    // The dictionary holds only lower-case words. Capitalised and all-capital forms of them must
    // still count as known.
    QTest::newRow("capitals of known words") << u"HELLO World"_qs << QStringList{};
    QTest::newRow("the word list") << u"Gandor met Gandor"_qs << QStringList{};
    QTest::newRow("misspelt, each time") << u"teh wrold, teh road"_qs
                                         << QStringList{u"teh"_qs, u"wrold"_qs, u"teh"_qs};
    QTest::newRow("markers skipped") << u"\\nhello\\nworld\\n"_qs << QStringList{};
    // If the n after the backslash were read as a letter, the word found would be "nteh". The row
    // expects "teh" alone.
    QTest::newRow("the marker's n is no letter") << u"Hello\\nteh"_qs << QStringList{u"teh"_qs};
    QTest::newRow("curly apostrophe") << u"Don’t"_qs << QStringList{};
}

void TestSpelling::misspellings()
{
    QFETCH(QString, text);
    QFETCH(QStringList, misspelt);

    SpellChecker checker;
    openFixture(checker);
    // The data rows all rewrite the same words.txt. The list adds "Gandor", which the fixture
    // lacks, and useWordList must report Read for the list to count.
    QCOMPARE(checker.useWordList(writeFile(u"words.txt"_qs, "Gandor\n")), SpellChecker::WordListResult::Read);
    QStringList found;
    for (const Misspelling &misspelling : checker.misspellings(text)) {
        // Each misspelling's start and length must cut exactly its own word out of the text, so
        // any marking based on them lands on the right characters.
        QCOMPARE(text.sliced(misspelling.start, misspelling.length), misspelling.word);
        found << misspelling.word;
    }
    QCOMPARE(found, misspelt);
}

void TestSpelling::wordListAdditions()
{
    // A last line without its line end, and a byte order mark, as editors leave them.
    const QString path = writeFile(u"campaign.txt"_qs, "\xEF\xBB\xBFGandor\r\n\r\n  Ilvenor  \nBrask");
    SpellChecker checker;
    openFixture(checker);
    QCOMPARE(checker.useWordList(path), SpellChecker::WordListResult::Read);
    // The byte order mark is stripped and the CR LF is taken as a line end. The blank line is
    // dropped, the spaces around "Ilvenor" are trimmed, and the unterminated last line still
    // counts.
    QCOMPARE(checker.wordList(), (QStringList{u"Gandor"_qs, u"Ilvenor"_qs, u"Brask"_qs}));
    QVERIFY(checker.isKnown(u"Ilvenor"));
    QVERIFY(!checker.isKnown(u"Morrow"));

    QVERIFY(checker.addToWordList(u"Morrow"_qs).ok());
    QVERIFY(checker.isKnown(u"Morrow"));
    // A word added in mixed case is also known in all capitals, as dictionary words are.
    QVERIFY(checker.isKnown(u"MORROW"));
    QVERIFY(checker.addToWordList(u"Ærwyn"_qs).ok());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes already in the file are kept as they were, spaces and CR LF included. Because
    // "Brask" had no line end, one is written before "Morrow". After that, each addition ends with
    // LF.
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBFGandor\r\n\r\n  Ilvenor  \nBrask\nMorrow\n\xC3\x86rwyn\n"));

    // Another checker (another member of the team) reads the additions back.
    SpellChecker other;
    openFixture(other);
    QCOMPARE(other.useWordList(path), SpellChecker::WordListResult::Read);
    // Exactly one misspelling means the second checker, reading the same file afresh, knows both
    // additions.
    QCOMPARE(other.misspellings(u"Morrow and Ærwyn").size(), std::size_t(1)); // "and" is not in the fixture

    using Status = SpellChecker::AddResult::Status;
    // A space, a line break or an empty text each make the addition NotAWord.
    QCOMPARE(checker.addToWordList(u"two words"_qs).status, Status::NotAWord);
    QCOMPARE(checker.addToWordList(u"line\nbreak"_qs).status, Status::NotAWord);
    QCOMPARE(checker.addToWordList(QString()).status, Status::NotAWord);
    SpellChecker withoutList;
    // A checker with no word list chosen reports NoWordList, even with no dictionary open.
    QCOMPARE(withoutList.addToWordList(u"Morrow"_qs).status, Status::NoWordList);
}

void TestSpelling::wordListFiles()
{
    SpellChecker checker;
    openFixture(checker);
    QCOMPARE(checker.useWordList(writeFile(u"first.txt"_qs, "Gandor\n")), SpellChecker::WordListResult::Read);
    QVERIFY(checker.isKnown(u"Gandor"));

    // A list that is not there yet is empty, and the first addition makes the file.
    const QString fresh = m_dir.filePath(u"fresh.txt"_qs);
    // NoFile still switches to the new path: wordListPath later equals fresh, and the first
    // addition creates the file there.
    QCOMPARE(checker.useWordList(fresh), SpellChecker::WordListResult::NoFile);
    QVERIFY2(!checker.isKnown(u"Gandor"), "the words of the list before are forgotten");
    QVERIFY(checker.isKnown(u"hello"));
    QVERIFY(checker.addToWordList(u"Brask"_qs).ok());
    QFile file(fresh);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Brask\n"));

    // A folder cannot be read, and changes nothing.
    QCOMPARE(checker.useWordList(m_dir.path()), SpellChecker::WordListResult::Unreadable);
    QCOMPARE(checker.wordListPath(), fresh);
    QVERIFY(checker.isKnown(u"Brask"));

    // A file in a folder that does not exist cannot be written.
    QCOMPARE(checker.useWordList(m_dir.filePath(u"missing/words.txt"_qs)), SpellChecker::WordListResult::NoFile);
    const SpellChecker::AddResult failed = checker.addToWordList(u"Morrow"_qs);
    QCOMPARE(failed.status, SpellChecker::AddResult::Status::WriteFailed);
    QVERIFY(!failed.reason.isEmpty());
}

void TestSpelling::noDictionary()
{
    SpellChecker checker;
    QCOMPARE(checker.openDictionary(u"xx_XX"_qs, m_dir.path()), SpellChecker::OpenResult::NoDictionary);
    // Joined as a path, "sub/../tiny" would reach the fixture. NoDictionary means a name holding a
    // path step is refused.
    QCOMPARE(checker.openDictionary(u"../tiny"_qs, m_dir.filePath(u"sub"_qs)),
             SpellChecker::OpenResult::NoDictionary);
    QCOMPARE(checker.openDictionary(QString(), m_dir.path()), SpellChecker::OpenResult::NoDictionary);
    QVERIFY(!checker.hasDictionary());
    // With no dictionary, misspellings finds nothing rather than flagging every word, and
    // suggestions come back empty.
    QVERIFY(checker.misspellings(u"teh wrold").empty());
    QVERIFY(checker.suggestions(u"wrold").isEmpty());

    // A failed open keeps the dictionary open before.
    openFixture(checker);
    QCOMPARE(checker.openDictionary(u"xx_XX"_qs, m_dir.path()), SpellChecker::OpenResult::NoDictionary);
    // language() and the misspelling check both still answer for "tiny" after the failed open.
    QCOMPARE(checker.language(), u"tiny"_qs);
    QCOMPARE(checker.misspellings(u"teh").size(), std::size_t(1));
}

void TestSpelling::installedLanguages()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The files are created empty, so only their names can matter. de_DE has no .aff and
    // readme.txt no pair, so the result expects neither.
    for (const char *name : {"en_GB.aff", "en_GB.dic", "de_DE.dic", "fr.aff", "fr.dic", "readme.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(InstalledSpellingLanguages(folder.path()), (QStringList{u"en_GB"_qs, u"fr"_qs}));
}

void TestSpelling::suggestions()
{
    SpellChecker checker;
    openFixture(checker);
    QVERIFY(checker.suggestions(u"wrold").contains(u"world"_qs));
    // The dictionary holds only lower-case "north". The capital in the suggestion follows the
    // capital of the misspelt word.
    QVERIFY(checker.suggestions(u"Nroth").contains(u"North"_qs));
}

void TestSpelling::eightBitDictionary()
{
    // Words reach a dictionary in its own code page, and come back from it.
    writeFile(u"latin.aff"_qs, "SET ISO8859-1\nTRY esianrtolcdugmphbyfvkw\xE9\n");
    writeFile(u"latin.dic"_qs, "2\ncaf\xE9\nna\xEFve\n");
    SpellChecker checker;
    QCOMPARE(checker.openDictionary(u"latin"_qs, m_dir.path()), SpellChecker::OpenResult::Opened);
    // The capitalised, accented word must pass, so the text reaches the dictionary converted to
    // its code page.
    QVERIFY(checker.misspellings(u"Café naïve").empty());
    // Two misspellings: "cafe" without its accent, and the Cyrillic word, which the code page
    // cannot hold. That word is reported as misspelt rather than dropped.
    QCOMPARE(checker.misspellings(u"cafe Боб").size(), std::size_t(2));
    // The suggestion comes back from the code page as the accented QString.
    QVERIFY(checker.suggestions(u"cafe").contains(u"café"_qs));
    // A word the code page cannot hold is known once the word list has it.
    QCOMPARE(checker.useWordList(writeFile(u"slavic.txt"_qs, "\xD0\x91\xD0\xBE\xD0\xB1\n")),
             SpellChecker::WordListResult::Read);
    QVERIFY(checker.misspellings(u"café Боб").empty());
}

void TestSpelling::checkNamesTheWords()
{
    SpellChecker checker;
    openFixture(checker);
    // One word gives the singular message.
    QCOMPARE(TextProblems(u"teh road", {}, &checker), QStringList{u"a misspelt word? \"teh\""_qs});
    // Several words give the plural message, and each word is named once even when it occurs
    // twice. The trailing-space problem is expected before the spelling problem.
    QCOMPARE(TextProblems(u"teh wrold, teh road ", {}, &checker),
             (QStringList{u"the text ends with a space"_qs, u"misspelt words? \"teh\", \"wrold\""_qs}));
    // Without a checker no spelling is checked, so a misspelt text yields no problem.
    QCOMPARE(TextProblems(u"teh road", {}), QStringList{});

    // Keys are never checked; the line is where the record starts, as saved.
    SpeechDictionary store;
    store.Add(u"A0_GANDOR_GREET__GOOD_F"_qs, u"hello\r\nworld"_qs);
    store.Add(u"A1_GANDOR_GREET__GOOD_F"_qs, u"hello Gandor"_qs);
    const std::vector<CheckProblem> problems = CheckStore(store, {}, &checker);
    // Two problems: one for the first record, and the spelling problem for "Gandor" in the second
    // record's text. The "GANDOR" in the keys is not flagged.
    QCOMPARE(problems.size(), std::size_t(2));
    QCOMPARE(problems[0].key, u"A0_GANDOR_GREET__GOOD_F"_qs);
    // CheckProblem is compared whole, so every field must match, including the empty first field
    // and the line.
    QCOMPARE(problems[1], (CheckProblem{QString(), 3, u"A1_GANDOR_GREET__GOOD_F"_qs,
                                        u"a misspelt word? \"Gandor\""_qs}));
}

void TestSpelling::defaultDictionary()
{
    // The test is skipped rather than failed, so the suite passes where no default dictionary is
    // installed.
    if (!InstalledSpellingLanguages().contains(DefaultSpellingLanguage.toString()))
        QSKIP("the default dictionary is not installed (Debian: hunspell-en-us)");
    SpellChecker checker;
    QCOMPARE(checker.openDictionary(DefaultSpellingLanguage.toString()), SpellChecker::OpenResult::Opened);
    // Against the real dictionary, the "\\n" marker, the curly apostrophe, the all-capital word
    // and the punctuation all pass.
    QVERIFY(checker.misspellings(u"Well met. Don’t take the road north\\nuntil the THAW, friend!").empty());
    QStringList found;
    for (const Misspelling &misspelling : checker.misspellings(u"Teh road is clsoed."))
        found << misspelling.word;
    // "Teh" is flagged even though it is capitalised at the start of the sentence.
    QCOMPARE(found, (QStringList{u"Teh"_qs, u"clsoed"_qs}));
    QVERIFY(checker.suggestions(u"clsoed").contains(u"closed"_qs));
}

// No QApplication is created, so the spelling code must work without one.
QTEST_APPLESS_MAIN(TestSpelling)
#include "tst_spelling.moc"
