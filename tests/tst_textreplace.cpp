// Replace in the records' texts: Replace All as a table of cases (case, whole
// words, line-break markers, texts Windows-1252 cannot store, keys never
// touched), Find Next's walk round the store, and Replace of one occurrence.

#include "records/textreplace.h"

#include <QTest>

using namespace records;

// Registers the status enum with Qt's type system, which QTest::addColumn needs before
// replaceOne_data can hold it in a column.
Q_DECLARE_METATYPE(records::ReplaceOneResult::Status)

class TestTextReplace : public QObject
{
    Q_OBJECT

private slots:
    // Each slot with a _data twin runs once per row that the twin adds; QFETCH and QTEST read that
    // row's columns by name.
    void replaceAll_data();
    void replaceAll();
    void replaceAllLeavesTheStore();
    void findNext_data();
    void findNext();
    void replaceOne_data();
    void replaceOne();
};

namespace {

// Keys that hold the words the cases look for: none of them may change.
QString keyOf(qsizetype position)
{
    // The key of text i carries i, so keyOf(2) is "A2_BOB_GREET__GOOD_F"; the words BOB and GREET
    // in it are what the "keys are never searched" rows look for.
    return u"A%1_BOB_GREET__GOOD_F"_qs.arg(position);
}

// Puts texts[i] under keyOf(i), so a position the search reports is also the index into the list
// the test started from.
SpeechDictionary storeOf(const QStringList &texts)
{
    SpeechDictionary store;
    for (qsizetype i = 0; i < texts.size(); ++i)
        store.Add(keyOf(i), texts[i]);
    return store;
}

} // namespace

void TestTextReplace::replaceAll_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("with");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<QStringList>("after"); // every text once the changes are applied
    // textsChanged counts records whose text differs afterwards; occurrences counts the matches
    // replaced across them all, so "any case" gives 1 and 2.
    QTest::addColumn<int>("textsChanged");
    QTest::addColumn<int>("occurrences");
    QTest::addColumn<QStringList>("refused"); // keys

    const QStringList met{u"Bob met bob."_qs, u"No one."_qs};
    // Without matching case both "Bob" and "bob" in the first text are replaced; "No one." has no
    // match and stays.
    QTest::newRow("any case") << met << u"bob"_qs << u"Rob"_qs << false << false
                              << QStringList{u"Rob met Rob."_qs, u"No one."_qs} << 1 << 2 << QStringList{};
    // With case matched only the lower-case "bob" is taken: one occurrence in one text.
    QTest::newRow("match case") << met << u"bob"_qs << u"Rob"_qs << true << false
                                << QStringList{u"Bob met Rob."_qs, u"No one."_qs} << 1 << 1 << QStringList{};
    QTest::newRow("parts of words") << QStringList{u"Bob and Bobby"_qs} << u"bob"_qs << u"Rob"_qs << false << false
                                    << QStringList{u"Rob and Robby"_qs} << 1 << 2 << QStringList{};
    // As whole words "Bobby" and "ABob" stay, while the apostrophe in "bob's" ends a word, so each
    // text changes once.
    QTest::newRow("whole words") << QStringList{u"Bob and Bobby"_qs, u"bob's hat, ABob"_qs} << u"bob"_qs << u"Rob"_qs
                                 << false << true << QStringList{u"Rob and Bobby"_qs, u"Rob's hat, ABob"_qs} << 2 << 2
                                 << QStringList{};
    // "é" counts as a letter, so "Bobé" holds no whole "Bob"; only the lone word after the blank
    // changes.
    QTest::newRow("whole words beside accents") << QStringList{u"Bobé Bob"_qs} << u"Bob"_qs << u"Rob"_qs << true << true
                                                << QStringList{u"Bobé Rob"_qs} << 1 << 1 << QStringList{};
    // The two-character marker backslash-n separates words: the "n" before "Bob" in "Hi\nBob" does
    // not join it into one word.
    QTest::newRow("a marker parts whole words")
        << QStringList{u"Hi\\nBob"_qs, u"Bob\\nBye"_qs} << u"Bob"_qs << u"Rob"_qs << true << true
        << QStringList{u"Hi\\nRob"_qs, u"Rob\\nBye"_qs} << 2 << 2 << QStringList{};
    // The "n" inside a marker is no word of its own, so the first text keeps it; in "n\nn" the two
    // outer n's are whole words, one text and two occurrences.
    QTest::newRow("a marker's n is no whole word")
        << QStringList{u"a\\n b"_qs, u"n\\nn"_qs} << u"n"_qs << u"and"_qs << true << true
        << QStringList{u"a\\n b"_qs, u"and\\nand"_qs} << 1 << 2 << QStringList{};
    // Without whole words the marker is ordinary text: its "n" matches exactly and becomes "N".
    QTest::newRow("markers are plain text otherwise")
        << QStringList{u"a\\nb"_qs} << u"n"_qs << u"N"_qs << true << false << QStringList{u"a\\Nb"_qs} << 1 << 1
        << QStringList{};
    // Typed "/n" becomes the marker: two in the first text and one at the end of "a/b/n" make
    // three occurrences in two texts, and the lone "/" is left.
    QTest::newRow("/n to the marker")
        << QStringList{u"One/nTwo/nThree"_qs, u"a/b/n"_qs} << u"/n"_qs << u"\\n"_qs << true << false
        << QStringList{u"One\\nTwo\\nThree"_qs, u"a/b\\n"_qs} << 2 << 3 << QStringList{};
    QTest::newRow("the marker to a blank") << QStringList{u"One\\nTwo"_qs} << u"\\n"_qs << u" "_qs << false << false
                                           << QStringList{u"One Two"_qs} << 1 << 1 << QStringList{};
    // The Cyrillic replacement can't be stored, so no text changes at all; both texts holding
    // "Bob" are refused by key, while "Nothing", with no match, is not.
    QTest::newRow("unstorable replacement, named by key")
        << QStringList{u"Hi Bob"_qs, u"Nothing"_qs, u"Bob!"_qs} << u"Bob"_qs << u"Боб"_qs << false << false
        << QStringList{u"Hi Bob"_qs, u"Nothing"_qs, u"Bob!"_qs} << 0 << 0 << QStringList{keyOf(0), keyOf(2)};
    // The euro sign, en dash and curly quotes lie outside Latin-1 but Windows-1252 holds them, so
    // this text is stored.
    QTest::newRow("storable beyond Latin-1") << QStringList{u"Ten gold"_qs} << u"gold"_qs << u"€ – “gold”"_qs
                                             << false << false << QStringList{u"Ten € – “gold”"_qs} << 1 << 1
                                             << QStringList{};
    // A text is refused when its result can't be stored even with a storable replacement: the
    // snowman keeps the first text as it was and names its key, while the second still changes.
    QTest::newRow("a text that holds an unstorable character already")
        << QStringList{u"☃ Bob"_qs, u"Bob"_qs} << u"Bob"_qs << u"Rob"_qs << false << false
        << QStringList{u"☃ Bob"_qs, u"Rob"_qs} << 1 << 1 << QStringList{keyOf(0)};
    QTest::newRow("keys are never searched") << QStringList{u"EMPTY"_qs, u"Hello"_qs} << u"BOB"_qs << u"ROB"_qs << false
                                             << false << QStringList{u"EMPTY"_qs, u"Hello"_qs} << 0 << 0 << QStringList{};
    // Replacing "Bob" by "Bob" leaves the first text equal, so it is no change; in "bob Bob" only
    // the lower-case word counts, one occurrence.
    QTest::newRow("the same text is no change")
        << QStringList{u"Bob"_qs, u"bob Bob"_qs} << u"bob"_qs << u"Bob"_qs << false << false
        << QStringList{u"Bob"_qs, u"Bob Bob"_qs} << 1 << 1 << QStringList{};
    // Matches come from the original text: three single "a"s each become "aa", six in all, and the
    // new "a"s are not matched again.
    QTest::newRow("the replacement is not searched again") << QStringList{u"aaa"_qs} << u"a"_qs << u"aa"_qs << true
                                                           << false << QStringList{u"aaaaaa"_qs} << 1 << 3
                                                           << QStringList{};
    QTest::newRow("nothing to find") << QStringList{u"Hello"_qs} << QString() << u"x"_qs << false << false
                                     << QStringList{u"Hello"_qs} << 0 << 0 << QStringList{};
    // An empty replacement deletes: both "well"s, of either case, go, leaving ", .".
    QTest::newRow("to nothing") << QStringList{u"Well, well."_qs} << u"well"_qs << QString() << false << false
                                << QStringList{u", ."_qs} << 1 << 2 << QStringList{};
    // A typed CR LF pair stays as it is and bounds the words beside it.
    QTest::newRow("typed line breaks stay") << QStringList{u"Bob\r\nBob"_qs} << u"Bob"_qs << u"Rob"_qs << true << true
                                            << QStringList{u"Rob\r\nRob"_qs} << 1 << 2 << QStringList{};
}

void TestTextReplace::replaceAll()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, what);
    QFETCH(QString, with);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWords);
    QFETCH(QStringList, after);

    const SpeechDictionary store = storeOf(texts);
    const ReplaceAllResult result = ReplaceInTexts(store, what, with, {matchCase, wholeWords});
    QTEST(result.textsChanged(), "textsChanged");
    QTEST(result.occurrences, "occurrences");
    QTEST(result.refusedKeys, "refused");
    // Applies the returned changes to a copy of the texts, so the expected list checks both which
    // positions change and what they become.
    QStringList applied = texts;
    int previous = -1;
    for (const TextChange &change : result.changes) {
        // Strictly rising positions mean the changes come in store order with no text twice; the
        // next check shows no unchanged text is reported.
        QVERIFY2(change.position > previous, "changes in store order, each text once");
        QVERIFY(change.text != texts[change.position]);
        applied[change.position] = change.text;
        previous = change.position;
    }
    QCOMPARE(applied, after);
}

// ReplaceInTexts takes the store as const and only reports: the revision, texts and keys stay as
// they were.
void TestTextReplace::replaceAllLeavesTheStore()
{
    const SpeechDictionary store = storeOf({u"Bob"_qs, u"bob"_qs});
    const quint64 revision = store.revision();
    // The default options don't match case here, so "BOB" finds both texts.
    QCOMPARE(ReplaceInTexts(store, u"BOB"_qs, u"ROB"_qs, {}).textsChanged(), 2);
    QCOMPARE(store.revision(), revision);
    QCOMPARE(store.Items(), (QStringList{u"Bob"_qs, u"bob"_qs}));
    QCOMPARE(store.Keys(), (QStringList{keyOf(0), keyOf(1)}));
}

void TestTextReplace::findNext_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<int>("position");
    // from is the character offset inside the text at position where the search begins.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("foundPosition"); // -1: none
    QTest::addColumn<int>("foundStart");

    const QStringList texts{u"Bob, Bob"_qs, u"none"_qs, u"and Bob"_qs};
    QTest::newRow("from the start") << texts << u"bob"_qs << false << 0 << 0 << 0 << 0;
    // From offset 1 the first "Bob" at 0 is passed, and the second starts at 5 in "Bob, Bob".
    QTest::newRow("later in the same text") << texts << u"bob"_qs << false << 0 << 1 << 0 << 5;
    // Offset 6 is past both matches in text 0; text 1 has none, and "and Bob" has one at 4.
    QTest::newRow("on to a later record") << texts << u"bob"_qs << false << 0 << 6 << 2 << 4;
    // Past the only match in text 2, the search wraps to the first text and finds offset 0.
    QTest::newRow("wraps round") << texts << u"bob"_qs << false << 2 << 5 << 0 << 0;
    // From offset 9, past the second "Bob" at 8, the rest of the store is searched and then the
    // start text from its beginning, finding 0.
    QTest::newRow("the start text's beginning last") << QStringList{u"Bob and Bob"_qs, u"x"_qs} << u"bob"_qs << false << 0
                                                     << 9 << 0 << 0;
    // Position 7 lies outside three texts: the search starts at text 0 and drops the offset, since
    // offset 3 there would find 5.
    QTest::newRow("outside the store: from the first") << texts << u"bob"_qs << false << 7 << 3 << 0 << 0;
    QTest::newRow("keys are not searched") << texts << u"GREET"_qs << false << 0 << 0 << -1 << 0;
    QTest::newRow("whole words skip a part") << QStringList{u"Bobby"_qs, u"Bob"_qs} << u"bob"_qs << true << 0 << 0 << 1 << 0;
    QTest::newRow("none") << texts << u"dragon"_qs << false << 0 << 0 << -1 << 0;
    QTest::newRow("nothing to find") << texts << QString() << false << 0 << 0 << -1 << 0;
    QTest::newRow("empty store") << QStringList{} << u"bob"_qs << false << 0 << 0 << -1 << 0;
}

void TestTextReplace::findNext()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, what);
    QFETCH(bool, wholeWords);
    QFETCH(int, position);
    QFETCH(int, from);
    QFETCH(int, foundPosition);
    QFETCH(int, foundStart);

    // matchCase is false in every row; the spot compared holds the text's position, the start and
    // the search term's length.
    const std::optional<TextSpot> spot = FindInTexts(storeOf(texts), what, {false, wholeWords}, position, from);
    if (foundPosition < 0) {
        QVERIFY(!spot);
        return;
    }
    QVERIFY(spot);
    QCOMPARE(*spot, (TextSpot{foundPosition, foundStart, what.size()}));
}

void TestTextReplace::replaceOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("with");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<ReplaceOneResult::Status>("status");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("resumeAt");

    using Status = ReplaceOneResult::Status;
    // resumeAt lies just after the replacement: 8 plus the six characters of "Robert" gives 14.
    QTest::newRow("replaced") << u"Bob met bob"_qs << 8 << u"Robert"_qs << false << Status::Replaced
                              << u"Bob met Robert"_qs << 14;
    // Only the spot at 0 is replaced; resumeAt is 0 + 1, after the single "x".
    QTest::newRow("only that one") << u"bob bob"_qs << 0 << u"x"_qs << false << Status::Replaced << u"x bob"_qs << 1;
    // The spot's three characters at 0 are "Bo " now, not "bob", so nothing is replaced and the
    // text comes back empty.
    QTest::newRow("the text changed since") << u"Bo met bob"_qs << 0 << u"Rob"_qs << false << Status::NotThere
                                            << QString() << 0;
    // Start 2 with length 3 runs past the end of the three-character text.
    QTest::newRow("past the end") << u"bob"_qs << 2 << u"Rob"_qs << false << Status::NotThere << QString() << 0;
    // "Bob" at 0 is part of "Bobby", so with whole words the spot no longer matches.
    QTest::newRow("no longer a whole word") << u"Bobby"_qs << 0 << u"Rob"_qs << true << Status::NotThere << QString()
                                            << 0;
    QTest::newRow("unstorable") << u"Hi bob"_qs << 3 << u"Боб"_qs << false << Status::Unstorable << QString() << 0;
}

void TestTextReplace::replaceOne()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QString, with);
    QFETCH(bool, wholeWords);

    const QString what = u"bob"_qs;
    // The spot's record position 0 plays no part, as the text itself is passed; its length is
    // always that of "bob".
    const ReplaceOneResult result = ReplaceAtSpot(text, {0, start, what.size()}, what, with, {false, wholeWords});
    QTEST(result.status, "status");
    QTEST(result.text, "after");
    QTEST(int(result.resumeAt), "resumeAt");
}

QTEST_APPLESS_MAIN(TestTextReplace)
#include "tst_textreplace.moc"
