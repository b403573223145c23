// Measuring texts as the speech box shows them, reading node keys back into
// their parts, and the statistics over a store.

#include "records/nodekeys.h"
#include "records/speechstats.h"
#include "records/textmeasure.h"
#include "storechanges.h"

#include <QTest>

using namespace records;

// Registers SpeechCounts with Qt's meta-type system.
Q_DECLARE_METATYPE(records::SpeechCounts)

class TestSpeechStats : public QObject
{
    Q_OBJECT

private slots:
    void measure_data();
    void measure();
    void shownLines();
    void limits_data();
    void limits();
    void parseNodeKey_data();
    void parseNodeKey();
    void generatedKeysParse();
    void statsOfFixture();
    void statsCountOverLimits();
    void liveKeepsCharactersInOrderOfFirstRecord();
    void liveFollowsStore_data();
    void liveFollowsStore();
};

// Each row gives a text and what MeasureText must find: shown lines, characters, longest line and
// words.
void TestSpeechStats::measure_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("words");

    // An empty text still shows one line, of no characters.
    QTest::newRow("empty") << QString() << 1 << 0 << 0 << 0;
    QTest::newRow("one line") << u"Hello there."_qs << 1 << 12 << 12 << 2;
    // The two characters backslash and n make a line break and are not counted: 5 + 5 = 10
    // characters, longest 5.
    QTest::newRow("marker") << u"Hello\\nthere"_qs << 2 << 10 << 5 << 2;
    // Two markers in a row leave an empty line between "a" and "b", so 3 lines and 2 characters.
    QTest::newRow("markers in a row") << u"a\\n\\nb"_qs << 3 << 2 << 1 << 2;
    // Markers at both ends give empty first and last lines around "ab".
    QTest::newRow("marker at the ends") << u"\\nab\\n"_qs << 3 << 2 << 2 << 1;
    // A typed CR LF also breaks the line and is not counted: 7 + 5 = 12 characters.
    QTest::newRow("typed CR LF") << u"one two\r\nthree"_qs << 2 << 12 << 7 << 3;
    // A lone LF and a lone CR each break a line.
    QTest::newRow("lone LF and CR") << u"a\nb\rc"_qs << 3 << 3 << 1 << 3;
    // A backslash not followed by n is an ordinary character.
    QTest::newRow("backslash alone") << u"a\\b"_qs << 1 << 3 << 3 << 1;
    QTest::newRow("backslash at the end") << u"a\\"_qs << 1 << 2 << 2 << 1;
    QTest::newRow("slash n is no marker") << u"a/nb"_qs << 1 << 4 << 4 << 1;
    // Blanks and tabs count as characters and separate words: 8 characters, 2 words.
    QTest::newRow("blanks and tabs") << u"  a\t b  "_qs << 1 << 8 << 8 << 2;
    // 30000 copies of "ab " make 90000 characters and 30000 words on one line.
    QTest::newRow("longer than a counting block") << u"ab "_qs.repeated(30000) << 1 << 90000 << 90000 << 30000;
    // The marker adds a line holding "c": 90001 characters, one more word, longest still 90000.
    QTest::newRow("break far into a long text") << u"ab "_qs.repeated(30000) + u"\\nc"_qs << 2 << 90001 << 90000
                                                 << 30001;
}

void TestSpeechStats::measure()
{
    QFETCH(QString, text);
    const TextMeasure measure = MeasureText(text);
    QTEST(measure.lines, "lines");
    QTEST(measure.characters, "characters");
    QTEST(measure.longestLine, "longest");
    QTEST(measure.words, "words");
    // ShownLines gives one entry per line MeasureText counts.
    QCOMPARE(ShownLines(text).size(), measure.lines);
}

void TestSpeechStats::shownLines()
{
    // The marker and a typed CR LF both split the text, and neither is kept in the lines.
    QCOMPARE(ShownLines(u"Hail!\\nWho goes\r\nthere?"_qs), (QStringList{u"Hail!"_qs, u"Who goes"_qs, u"there?"_qs}));
    // A text of only the marker shows two empty lines.
    QCOMPARE(ShownLines(u"\\n"_qs), (QStringList{QString(), QString()}));
}

// A limit of 0 means no limit of that kind.
void TestSpeechStats::limits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("perLine");
    QTest::addColumn<int>("perBox");
    QTest::addColumn<bool>("tooLong");
    QTest::addColumn<bool>("tooMany");

    QTest::newRow("no limits") << u"a very long line indeed\\nx\\ny"_qs << 0 << 0 << false << false;
    // Reaching a limit exactly is within it.
    QTest::newRow("exactly at both") << u"abcde\\nabcde"_qs << 5 << 2 << false << false;
    QTest::newRow("one character over") << u"abcdef\\nabc"_qs << 5 << 2 << true << false;
    QTest::newRow("one line over") << u"a\\nb\\nc"_qs << 5 << 2 << false << true;
    QTest::newRow("both") << u"abcdef\\nb\\nc"_qs << 5 << 2 << true << true;
    // "abc\\n" shows "abc" and an empty line; the marker is not counted, so 3 is within the
    // per-line limit.
    QTest::newRow("markers are not characters") << u"abc\\n"_qs << 3 << 0 << false << false;
}

void TestSpeechStats::limits()
{
    QFETCH(QString, text);
    QFETCH(int, perLine);
    QFETCH(int, perBox);
    const LimitVerdict verdict = JudgeLimits(MeasureText(text), BoxLimits{perLine, perBox});
    QTEST(verdict.lineTooLong, "tooLong");
    QTEST(verdict.tooManyLines, "tooMany");
}

// Each row gives a key, whether it parses, and the parts expected when it does.
void TestSpeechStats::parseNodeKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("boss");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("encounter");

    // The parts read as prefix, number, name, an optional _BOSS, the situation, a double
    // underscore, the encounter type and a final marker letter.
    QTest::newRow("boss") << u"A0_BOB_BOSS_GREET__BAD_F"_qs << true << u"A"_qs << u"0"_qs << u"BOB"_qs << true
                          << u"GREET"_qs << u"BAD"_qs;
    QTest::newRow("plain, windowed") << u"Q12_ANNA_DIE__NEUTRAL_W"_qs << true << u"Q"_qs << u"12"_qs
                                     << u"ANNA"_qs << false << u"DIE"_qs << u"NEUTRAL"_qs;
    // The prefix may be empty; the key then starts with the number.
    QTest::newRow("empty prefix") << u"0_BOB_GREET__GOOD_F"_qs << true << QString() << u"0"_qs << u"BOB"_qs
                                  << false << u"GREET"_qs << u"GOOD"_qs;
    // Digits may sit inside the prefix; the number is the digit run just before the first part's
    // underscore, here 70.
    QTest::newRow("doubled prefix with digits") << u"Q7Q70_BOB_JOIN__GOOD_F"_qs << true << u"Q7Q"_qs
                                                << u"70"_qs << u"BOB"_qs << false << u"JOIN"_qs << u"GOOD"_qs;
    QTest::newRow("prefix with blank") << u"TRY AGAIN0_BOB_QUEST__GOOD_F"_qs << true << u"TRY AGAIN"_qs
                                       << u"0"_qs << u"BOB"_qs << false << u"QUEST"_qs << u"GOOD"_qs;
    // The name may hold underscores; it is whatever lies between the number and the situation.
    QTest::newRow("name with underscore") << u"A3_MAD_MAX_ATTACK__BAD_W"_qs << true << u"A"_qs << u"3"_qs
                                          << u"MAD_MAX"_qs << false << u"ATTACK"_qs << u"BAD"_qs;
    // Each failing row breaks one rule: a single underscore, a situation word not known, a marker
    // other than F or W, no digits, an empty name, an unrelated key, an empty key.
    QTest::newRow("single underscore before type") << u"A0_BOB_GREET_BAD_F"_qs << false << QString()
                                                   << QString() << QString() << false << QString() << QString();
    QTest::newRow("unknown situation") << u"A0_BOB_HELLO__BAD_F"_qs << false << QString() << QString()
                                       << QString() << false << QString() << QString();
    QTest::newRow("bad marker") << u"A0_BOB_GREET__BAD_X"_qs << false << QString() << QString() << QString()
                                << false << QString() << QString();
    QTest::newRow("no number") << u"A_BOB_GREET__BAD_F"_qs << false << QString() << QString() << QString()
                               << false << QString() << QString();
    QTest::newRow("no name") << u"A0__GREET__BAD_F"_qs << false << QString() << QString() << QString()
                             << false << QString() << QString();
    QTest::newRow("other key") << u"INTRO_TEXT"_qs << false << QString() << QString() << QString() << false
                               << QString() << QString();
    QTest::newRow("empty key") << QString() << false << QString() << QString() << QString() << false
                               << QString() << QString();
}

void TestSpeechStats::parseNodeKey()
{
    QFETCH(QString, key);
    QFETCH(bool, parsed);
    const std::optional<NodeKeyParts> parts = ParseNodeKey(key);
    QCOMPARE(parts.has_value(), parsed);
    // The parts are compared only when the key parsed.
    if (!parts)
        return;
    QTEST(parts->prefix.toString(), "prefix");
    QTEST(parts->number.toString(), "number");
    QTEST(parts->name.toString(), "name");
    QTEST(parts->boss, "boss");
    QTEST(parts->situation.toString(), "situation");
    QTEST(parts->encounterType.toString(), "encounter");
}

// Every key that a batch makes reads back as the parts it was made from.
void TestSpeechStats::generatedKeysParse()
{
    // Names include inner underscores and a non-ASCII letter.
    for (const QString &name : {u"BOB"_qs, u"X_1_Y"_qs, u"ÉLAN"_qs}) {
        for (const QString &boss : {QString(), u"_BOSS"_qs}) {
            for (const QStringView situation : SituationWords) {
                for (const QString &encounter : {u"GOOD"_qs, u"BAD"_qs, u"NEUTRAL"_qs}) {
                    // KeyTail builds everything after the number and NodeKey puts prefix AB and
                    // number 17 in front.
                    const QString tail = KeyTail(name, boss, situation.toString(), encounter, u"W"_qs);
                    const QString key = NodeKey(u"AB"_qs, 17, tail);
                    const std::optional<NodeKeyParts> parts = ParseNodeKey(key);
                    QVERIFY2(parts, qPrintable(key));
                    QCOMPARE(parts->prefix, u"AB");
                    QCOMPARE(parts->number, u"17");
                    QCOMPARE(parts->name, name);
                    QCOMPARE(parts->boss, !boss.isEmpty());
                    QCOMPARE(parts->situation, situation);
                    QCOMPARE(parts->encounterType, encounter);
                    QCOMPARE(parts->windowedMarker, u'W');
                }
            }
        }
    }
}

// The six counts read here as records, EMPTY texts, other texts, texts over limits, words and
// characters, traced from the fixture below.
void TestSpeechStats::statsOfFixture()
{
    SpeechDictionary store;
    store.Add(u"A0_BOB_BOSS_GREET__BAD_F"_qs, u"Well met.\\nStay a while"_qs); // 5 words, 21 characters
    store.Add(u"A1_BOB_BOSS_GREET__BAD_F"_qs, u"EMPTY"_qs);
    store.Add(u"A0_ANNA_DIE__GOOD_W"_qs, u"Farewell"_qs);                      // 1 word, 8 characters
    store.Add(u"A0_BOB_BOSS_DIE__BAD_F"_qs, u"No!"_qs);                        // 1 word, 3 characters
    store.Add(u"INTRO"_qs, u"The tale begins"_qs);                             // 3 words, 15 characters
    store.Add(u"A1_ANNA_DIE__GOOD_W"_qs, u"EMPTY"_qs);

    const SpeechStats stats = ComputeSpeechStats(store);
    // 6 records, 2 EMPTY, 4 others, none over limits (none given), 5 + 1 + 1 + 3 = 10 words and 21
    // + 8 + 3 + 15 = 47 characters.
    QCOMPARE(stats.total, (SpeechCounts{6, 2, 4, 0, 10, 47}));
    // INTRO does not parse as a node key, so it is counted apart.
    QCOMPARE(stats.otherKeys, (SpeechCounts{1, 0, 1, 0, 3, 15}));

    QCOMPARE(stats.characters.size(), std::size_t(2));
    // A character is its name with _BOSS if present and its encounter type: BOB_BOSS has two GREET
    // records and one DIE, giving 6 words and 24 characters.
    QCOMPARE(stats.characters[0].title, u"BOB_BOSS (BAD)"_qs);
    QCOMPARE(stats.characters[0].counts, (SpeechCounts{3, 1, 2, 0, 6, 24}));
    QCOMPARE(stats.characters[1].title, u"ANNA (GOOD)"_qs);
    QCOMPARE(stats.characters[1].counts, (SpeechCounts{2, 1, 1, 0, 1, 8}));

    // All six situations are listed, at fixed places, even those with no record; place 0 here has
    // none.
    QCOMPARE(stats.situations.size(), std::size_t(6));
    QCOMPARE(stats.situations[1].title, u"GREET"_qs);
    QCOMPARE(stats.situations[1].counts, (SpeechCounts{2, 1, 1, 0, 5, 21}));
    QCOMPARE(stats.situations[5].title, u"DIE"_qs);
    // DIE gathers both ANNA records and BOB_BOSS's: 3 records, 1 EMPTY, 2 words, 8 + 3 = 11
    // characters.
    QCOMPARE(stats.situations[5].counts, (SpeechCounts{3, 1, 2, 0, 2, 11}));
    QCOMPARE(stats.situations[0].counts, SpeechCounts{});
}

void TestSpeechStats::statsCountOverLimits()
{
    SpeechDictionary store;
    store.Add(u"A0_BOB_GREET__BAD_F"_qs, u"abcdef"_qs);
    store.Add(u"A1_BOB_GREET__BAD_F"_qs, u"abc\\nabc\\nabc"_qs);
    store.Add(u"A2_BOB_GREET__BAD_F"_qs, u"abc"_qs);
    store.Add(u"A3_BOB_GREET__BAD_F"_qs, u"EMPTY"_qs);
    QCOMPARE(ComputeSpeechStats(store).total.overLimits, 0);
    // With 5 per line and 2 lines per box, "abcdef" is too long and the three-line text has too
    // many lines; "abc" and EMPTY are within.
    QCOMPARE(ComputeSpeechStats(store, BoxLimits{5, 2}).total.overLimits, 2);
    QCOMPARE(ComputeSpeechStats(store, BoxLimits{5, 2}).characters[0].counts.overLimits, 2);
    // A limit of 3 lines allows the three-line text, and 0 per line sets no line limit.
    QCOMPARE(ComputeSpeechStats(store, BoxLimits{0, 3}).total.overLimits, 0);
}

// A character is listed where its first record is, so removing that record can
// move it behind another, and removing its last record takes it off the list.
void TestSpeechStats::liveKeepsCharactersInOrderOfFirstRecord()
{
    SpeechDictionary store;
    store.Add(u"A0_BOB_GREET__BAD_F"_qs, u"Hi"_qs);
    store.Add(u"A0_ANNA_DIE__GOOD_W"_qs, u"Bye"_qs);
    store.Add(u"A1_BOB_GREET__BAD_F"_qs, u"EMPTY"_qs);
    LiveSpeechStats live;
    // reset counts the whole store once; later calls report row changes.
    live.reset(store);
    const auto titles = [&] {
        QStringList titles;
        for (const SpeechStats::Group &group : live.stats().characters)
            titles << group.title;
        return titles;
    };
    QCOMPARE(titles(), (QStringList{u"BOB (BAD)"_qs, u"ANNA (GOOD)"_qs}));

    // removed gets only the row range. Without row 0, BOB's first record is the one after ANNA's,
    // so BOB moves behind ANNA.
    live.removed(0, 0);
    store.Remove(u"A0_BOB_GREET__BAD_F"_qs);
    QCOMPARE(titles(), (QStringList{u"ANNA (GOOD)"_qs, u"BOB (BAD)"_qs}));

    store.Remove(u"A1_BOB_GREET__BAD_F"_qs);
    // Removing BOB's last record takes him off the list, leaving ANNA's one record of 1 word and 3
    // characters.
    live.removed(1, 1);
    QCOMPARE(titles(), QStringList{u"ANNA (GOOD)"_qs});
    QCOMPARE(live.total(), (SpeechCounts{1, 0, 1, 0, 1, 3}));

    store.insertAt(0, u"A7_BOB_BOSS_GREET__BAD_F"_qs, u"Ha"_qs);
    // inserted gets the store to read the new row; BOB_BOSS is a different title from BOB, and its
    // record now comes first.
    live.inserted(store, 0, 0);
    QCOMPARE(titles(), (QStringList{u"BOB_BOSS (BAD)"_qs, u"ANNA (GOOD)"_qs}));
    // After the changes, the kept statistics equal a fresh count of the store.
    QVERIFY(live.stats() == ComputeSpeechStats(store));
}

void TestSpeechStats::liveFollowsStore_data()
{
    // Rows carry a seed and box limits, which the test fetches.
    addFollowRows();
}

// Random changes, each told as its row signal: after every one the kept
// statistics are those of counting the store again.
void TestSpeechStats::liveFollowsStore()
{
    QFETCH(quint32, seed);
    QFETCH(BoxLimits, limits);
    LiveSpeechStats live;
    // The callback runs with the changed store and a description of where it is, which is shown if
    // the check fails.
    followRandomChanges(live, seed, limits, [&](const SpeechDictionary &store, const QString &where) {
        const SpeechStats counted = ComputeSpeechStats(store, limits);
        QVERIFY2(live.stats() == counted, qPrintable(where));
        QVERIFY(live.total() == counted.total);
    });
}

QTEST_APPLESS_MAIN(TestSpeechStats)
#include "tst_speechstats.moc"
