// Export to CSV and TSV and import back: the exact bytes of a small store, a
// fixture as a spreadsheet program saves it, random stores that come back
// unchanged, and what an import refuses.

#include "records/spreadsheet.h"
#include "records/textmeasure.h"

#include <QRandomGenerator>
#include <QTest>

using namespace records;

// Needed so QTest::addColumn<SheetFormat> can hold the format in roundTripOfRandomStores_data.
Q_DECLARE_METATYPE(records::SheetFormat)

class TestSpreadsheet : public QObject
{
    Q_OBJECT

private slots:
    void formatFromName();
    void exportBytes();
    void tsvQuotesTabsAndBreaks();
    void readsSpreadsheetFixture();
    void readsWindows1252AndLfOnly();
    void refusesWhatIsNoSheet_data();
    void refusesWhatIsNoSheet();
    void formulaCellsAreInert_data();
    void formulaCellsAreInert();
    void importTakesOneApostrophe_data();
    void importTakesOneApostrophe();
    void refusesMixedEncodings_data();
    void refusesMixedEncodings();
    void roundTripOfRandomStores_data();
    void roundTripOfRandomStores();
    void planRefusesAndCounts();
    void repeatedKeyIsNotApplied();
    void notesAreReadAndIgnored();
    void applyKeepsPlacesAndChangesTexts();
};

namespace {

// Encodes and parses with the same format. A refusal stops the whole run through qFatal, because
// callers index the returned rows straight away.
std::vector<SheetRow> exportAndRead(const SpeechDictionary &store, SheetFormat format)
{
    const SheetReadResult read = ParseSheet(EncodeSheet(store, format), format);
    if (!read.ok())
        qFatal("the export did not read back: %s", qPrintable(read.problem));
    return read.rows;
}

} // namespace

void TestSpreadsheet::formatFromName()
{
    // The suffix is matched without regard to case.
    QCOMPARE(SheetFormatForPath(u"/a/speech.tsv"_qs), SheetFormat::Tsv);
    QCOMPARE(SheetFormatForPath(u"speech.TSV"_qs), SheetFormat::Tsv);
    QCOMPARE(SheetFormatForPath(u"speech.csv"_qs), SheetFormat::Csv);
    // A path with no known suffix, even none at all, gives Csv.
    QCOMPARE(SheetFormatForPath(u"speech"_qs), SheetFormat::Csv);
}

void TestSpreadsheet::exportBytes()
{
    SpeechDictionary store;
    store.Add(u"A0_X"_qs, u"Hello, \"friend\"\\nBye"_qs);
    store.Add(u"A1_X"_qs, u"EMPTY"_qs);
    store.Add(u"A2_X"_qs, u"two\r\nlines}"_qs);
    store.Add(u"A3_X"_qs, u"\u00e9t\u00e9 \u20ac"_qs);
    // Every export starts with the byte order mark and the four-column header, with CR LF after
    // every row and an empty notes field. The comma and the doubled quotes force quoting. The
    // count 18 for the first text traces as 15 for "Hello, "friend"" plus 3 for "Bye": the
    // two-character marker counts nothing. "EMPTY" is counted as its five letters.
    QCOMPARE(EncodeSheet(store, SheetFormat::Csv),
             QByteArray("\xEF\xBB\xBFkey,text,characters,notes\r\n"
                        "A0_X,\"Hello, \"\"friend\"\"\\nBye\",18,\r\n"
                        "A1_X,EMPTY,5,\r\n"
                        "A2_X,\"two\r\nlines}\",9,\r\n"
                        "A3_X,\xC3\xA9t\xC3\xA9 \xE2\x82\xAC,5,\r\n"));
}

void TestSpreadsheet::tsvQuotesTabsAndBreaks()
{
    SpeechDictionary store;
    store.Add(u"K"_qs, u"a\tb"_qs);
    store.Add(u"L"_qs, u"a,b"_qs);
    store.Add(u"M"_qs, u" lead"_qs);
    // In TSV the tab forces quoting, but a comma does not, since it is no separator there. A
    // leading space is quoted in either format.
    QCOMPARE(EncodeSheet(store, SheetFormat::Tsv),
             QByteArray("\xEF\xBB\xBFkey\ttext\tcharacters\tnotes\r\n"
                        "K\t\"a\tb\"\t3\t\r\n"
                        "L\ta,b\t3\t\r\n"
                        "M\t\" lead\"\t5\t\r\n"));
}

// As a spreadsheet program saves it: columns moved, a note added, LF line ends,
// quotes, commas and line breaks inside fields, and a byte order mark.
void TestSpreadsheet::readsSpreadsheetFixture()
{
    // Columns are found by header name, whatever their case or order. The extra notes column is
    // allowed, and the characters column may be empty.
    const QByteArray bytes("\xEF\xBB\xBFnotes,Key,characters,TEXT\n"
                           "check this,A0_X,3,\"Hi, \"\"you\"\"\"\n"
                           ",A1_X,,\"first\nsecond}\"\n"
                           ",A2_X,,\"\"\n"
                           "\n");
    const SheetReadResult read = ParseSheet(bytes, SheetFormat::Csv);
    QVERIFY2(read.ok(), qPrintable(read.problem));
    QCOMPARE(read.rows.size(), std::size_t(3));
    QCOMPARE(read.rows[0].key, u"A0_X"_qs);
    QCOMPARE(read.rows[0].text, u"Hi, \"you\""_qs);
    QCOMPARE(read.rows[0].line, 2);
    QCOMPARE(read.rows[1].text, u"first\nsecond}"_qs);
    QCOMPARE(read.rows[2].line, 5);
    QCOMPARE(read.rows[2].text, QString());
}

void TestSpreadsheet::readsWindows1252AndLfOnly()
{
    // There is no byte order mark and no valid UTF-8 sequence, so the bytes are read as
    // Windows-1252. The semicolon is no CSV separator and stays in the key. A header with only key
    // and text is enough.
    const SheetReadResult read = ParseSheet(QByteArray("key,text\nK;1,caf\xE9 \x80\n"), SheetFormat::Csv);
    QVERIFY(read.ok());
    QCOMPARE(read.rows.size(), std::size_t(1));
    QCOMPARE(read.rows[0].key, u"K;1"_qs);
    QCOMPARE(read.rows[0].text, u"caf\u00e9 \u20ac"_qs);
}

void TestSpreadsheet::refusesWhatIsNoSheet_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("problem");

    QTest::newRow("empty") << QByteArray() << 1 << u"it has no header row"_qs;
    QTest::newRow("no text column") << QByteArray("key,words\r\nK,x\r\n") << 1
                                    << u"its first row does not name a \"key\" and a \"text\" column"_qs;
    QTest::newRow("open quote") << QByteArray("key,text\r\nK,\"never\r\nclosed\r\n") << 2
                                << u"a quoted field has no closing quote"_qs;
    QTest::newRow("text after a quote") << QByteArray("key,text\r\nK,\"a\"b\r\n") << 2
                                        << u"a quoted field is followed by more than a separator"_qs;
    // A row too short to reach the text column is refused, not read as an empty text.
    QTest::newRow("short row") << QByteArray("key,text\r\nK,a\r\nL\r\n") << 3 << u"the row has no \"text\" field"_qs;
}

void TestSpreadsheet::refusesWhatIsNoSheet()
{
    QFETCH(QByteArray, bytes);
    const SheetReadResult read = ParseSheet(bytes, SheetFormat::Csv);
    QCOMPARE(read.status, SheetReadResult::Status::NotASheet);
    QTEST(read.line, "line");
    QTEST(read.problem, "problem");
}

void TestSpreadsheet::formulaCellsAreInert_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("cell");

    // A text starting with =, +, -, @, a tab or a CR gets an apostrophe in front. One that already
    // starts with an apostrophe gets another, so removing one on import restores it. Quoting is
    // added on top where quotes or a CR need it.
    QTest::newRow("hyperlink") << u"=HYPERLINK(\"http://x\")"_qs << QByteArray("\"'=HYPERLINK(\"\"http://x\"\")\"");
    QTest::newRow("sum") << u"-2+3"_qs << QByteArray("'-2+3");
    QTest::newRow("plus") << u"+1"_qs << QByteArray("'+1");
    QTest::newRow("at") << u"@SUM(1)"_qs << QByteArray("'@SUM(1)");
    QTest::newRow("tab") << u"\tcmd"_qs << QByteArray("'\tcmd");
    QTest::newRow("carriage return") << u"\rcmd"_qs << QByteArray("\"'\rcmd\"");
    QTest::newRow("apostrophe") << u"'tis"_qs << QByteArray("''tis");
    QTest::newRow("apostrophe alone") << u"'"_qs << QByteArray("''");
    QTest::newRow("inside is harmless") << u"a=b-c"_qs << QByteArray("a=b-c");
    // A leading space keeps the cell from being read as a formula, so it gets no apostrophe, only
    // the quoting every leading blank gets.
    QTest::newRow("blank first") << u" =x"_qs << QByteArray("\" =x\"");
}

// Texts and keys alike, since both are cells.
void TestSpreadsheet::formulaCellsAreInert()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, cell);
    SpeechDictionary store;
    store.Add(text, text);
    const QByteArray bytes = EncodeSheet(store, SheetFormat::Csv);
    const QByteArray characters = QByteArray::number(MeasureText(text).characters);
    // The line after the header must hold the key cell, the same text cell, MeasureText's count
    // and an empty note.
    QCOMPARE(bytes.sliced(bytes.indexOf("\r\n") + 2), cell + ',' + cell + ',' + characters + ",\r\n");
    const std::vector<SheetRow> rows = exportAndRead(store, SheetFormat::Csv);
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows[0].key, text);
    QCOMPARE(rows[0].text, text);
}

void TestSpreadsheet::importTakesOneApostrophe_data()
{
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<QString>("text");

    QTest::newRow("formula") << QByteArray("'=1+1") << u"=1+1"_qs;
    // Only one apostrophe is removed, before a formula character or another apostrophe, mirroring
    // what the export adds.
    QTest::newRow("two apostrophes") << QByteArray("''x") << u"'x"_qs;
    QTest::newRow("three apostrophes") << QByteArray("'''x") << u"''x"_qs;
    // Not written by the export: an apostrophe before plain text is the text's own.
    QTest::newRow("own apostrophe") << QByteArray("'x") << u"'x"_qs;
    // A lone apostrophe is kept, matching the export writing "''" for it.
    QTest::newRow("apostrophe alone") << QByteArray("'") << u"'"_qs;
}

void TestSpreadsheet::importTakesOneApostrophe()
{
    QFETCH(QByteArray, cell);
    const SheetReadResult read = ParseSheet("key,text\r\nK," + cell + "\r\n", SheetFormat::Csv);
    QVERIFY2(read.ok(), qPrintable(read.problem));
    QTEST(read.rows.at(0).text, "text");
}

void TestSpreadsheet::refusesMixedEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("problem");

    // Read as Windows-1252, every accented text would turn to mojibake.
    QTest::newRow("stray byte in UTF-8") << QByteArray("key,text\r\nA,\xC3\xA9t\xC3\xA9\r\nB,\r\nC,caf\xE9\r\n") << 4
                                         << u"the byte 0xE9 is not UTF-8, though the rest of the file is written in UTF-8"_qs;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFkey,text\nA,\x80\n") << 2
                                     << u"the byte 0x80 is not UTF-8, though the rest of the file is written in UTF-8"_qs;
    QTest::newRow("cut sequence") << QByteArray("key,text\n\xE2\x82\xAC,x\xE2\x82\n") << 2
                                  << u"the byte 0xE2 is not UTF-8, though the rest of the file is written in UTF-8"_qs;
    // Here the file is otherwise read as Windows-1252, and the refusal comes from the byte having
    // no character there.
    QTest::newRow("undefined in 1252") << QByteArray("key,text\nA,caf\xE9\nB,\x81\n") << 3
                                       << u"the byte 0x81 is neither UTF-8 nor a Windows-1252 character"_qs;
}

void TestSpreadsheet::refusesMixedEncodings()
{
    QFETCH(QByteArray, bytes);
    const SheetReadResult read = ParseSheet(bytes, SheetFormat::Csv);
    QCOMPARE(read.status, SheetReadResult::Status::NotASheet);
    QTEST(read.line, "line");
    QTEST(read.problem, "problem");
    QVERIFY(read.rows.empty());
}

void TestSpreadsheet::roundTripOfRandomStores_data()
{
    QTest::addColumn<SheetFormat>("format");
    QTest::newRow("csv") << SheetFormat::Csv;
    QTest::newRow("tsv") << SheetFormat::Tsv;
}

// Any store comes back unchanged: export, read, plan finds nothing to change,
// and every text read equals the record's.
void TestSpreadsheet::roundTripOfRandomStores()
{
    QFETCH(SheetFormat, format);
    // The fixed seed makes all 200 rounds the same on every run. bounded(n) gives 0 to n-1, so a
    // store has 0 to 7 records and a text has up to 11 alphabet characters after any beginning.
    QRandomGenerator random(20261213);
    static const char16_t alphabet[] = u"ab ,;\"'\t\r\n}{=\\n/\u00e9\u20ac\u4e2d\u00a0+-@";
    // What spreadsheets would run as formulas, and apostrophes before them.
    static const char16_t *const beginnings[] = {u"=", u"+", u"-", u"@", u"\t", u"\r", u"'", u"''", u"'=", u"'''+"};
    // std::size counts the literal's terminating null. Subtracting one keeps it from ever being
    // picked.
    const int letters = int(std::size(alphabet)) - 1;
    for (int round = 0; round < 200; ++round) {
        SpeechDictionary store;
        const int records = random.bounded(8);
        for (int r = 0; r < records; ++r) {
            QString key = u"K%1"_qs.arg(r);
            QString text;
            const int length = random.bounded(12);
            // Half the texts start with a formula character or apostrophes, to exercise the
            // prefixing both ways.
            if (random.bounded(2) == 0)
                text += QString::fromUtf16(beginnings[random.bounded(int(std::size(beginnings)))]);
            for (int i = 0; i < length; ++i)
                text += QChar(alphabet[random.bounded(letters)]);
            if (random.bounded(4) == 0)
                key += text; // keys may hold anything as well
            store.Add(key, text);
        }
        const std::vector<SheetRow> rows = exportAndRead(store, format);
        QCOMPARE(int(rows.size()), store.Count());
        for (int r = 0; r < store.Count(); ++r) {
            // Rows must come back in store order, key and text alike.
            QCOMPARE(rows[std::size_t(r)].key, store.keyAt(r));
            QCOMPARE(rows[std::size_t(r)].text, store.itemAt(r));
        }
        const ImportPlan plan = PlanImport(store, rows);
        QVERIFY(!plan.changesAnything());
        QCOMPARE(plan.unchanged, store.Count());
        // Reading back its own export, the plan finds every record unchanged and no unknown or
        // repeated keys.
        QVERIFY(plan.unknownKeys.isEmpty() && plan.repeatedKeys.isEmpty());
    }
}

void TestSpreadsheet::planRefusesAndCounts()
{
    SpeechDictionary store;
    store.Add(u"A"_qs, u"old"_qs);
    store.Add(u"B"_qs, u"same"_qs);
    store.Add(u"C"_qs, u"old"_qs);
    store.Add(u"D"_qs, u"old"_qs);
    const std::vector<SheetRow> rows{{2, u"A"_qs, u"new, \"quoted\"\r\nline}"_qs, {}},
                                     {3, u"B"_qs, u"same"_qs, {}},
                                     {4, u"Z"_qs, u"who?"_qs, {}},
                                     {5, u"C"_qs, u"\u4e2d"_qs, {}},
                                     {6, u"D"_qs, u"\u20ac fine"_qs, {}},
                                     {7, u"A"_qs, u"again"_qs, {}}};
    const ImportPlan plan = PlanImport(store, rows);
    // A is given twice: neither of its rows is taken.
    QCOMPARE(plan.changes.size(), std::size_t(1));
    QCOMPARE(plan.changes[0].key, u"D"_qs);
    QCOMPARE(plan.changes[0].text, u"\u20ac fine"_qs);
    // Only B counts as unchanged. Z is unknown, and C's text is one the store cannot hold, so
    // neither is counted.
    QCOMPARE(plan.unchanged, 1);
    QCOMPARE(plan.unknownKeys, QStringList{u"Z"_qs});
    QCOMPARE(plan.unstorableKeys, QStringList{u"C"_qs});
    QCOMPARE(plan.repeatedKeys, QStringList{u"A"_qs});
}

// The first row of a repeated key used to be applied while the summary said
// the key was refused.
void TestSpreadsheet::repeatedKeyIsNotApplied()
{
    SpeechDictionary store;
    store.Add(u"A"_qs, u"old"_qs);
    store.Add(u"B"_qs, u"old"_qs);
    const SheetReadResult read =
        ParseSheet("key,text\r\nA,first\r\nB,new\r\nA,second\r\nA,third\r\n", SheetFormat::Csv);
    QVERIFY(read.ok());
    const ImportPlan plan = PlanImport(store, read.rows);
    QCOMPARE(plan.repeatedKeys, QStringList{u"A"_qs});
    QCOMPARE(plan.changes.size(), std::size_t(1));
    QCOMPARE(plan.changes[0].key, u"B"_qs);
    // The plan's refusal of A must hold when applied: A keeps its old text while B takes the new
    // one.
    const ImportResult applied = ApplyImport(store, plan);
    QCOMPARE(applied.records[0].second, u"old"_qs);
    QCOMPARE(applied.records[1].second, u"new"_qs);
}

void TestSpreadsheet::notesAreReadAndIgnored()
{
    SpeechDictionary store;
    store.Add(u"A"_qs, u"old"_qs);
    store.Add(u"B"_qs, u"old"_qs);
    const SheetReadResult read =
        ParseSheet("key,text,characters,notes\r\nA,old,3,ask Bob\r\nB,new,3,\r\n", SheetFormat::Csv);
    QVERIFY(read.ok());
    QCOMPARE(read.rows[0].note, u"ask Bob"_qs);
    QCOMPARE(read.rows[1].note, QString());
    const ImportPlan plan = PlanImport(store, read.rows);
    // notedKeys lists the keys whose note is not empty. A is noted yet unchanged, and the notes do
    // not alter the plan otherwise.
    QCOMPARE(plan.notedKeys, QStringList{u"A"_qs});
    QCOMPARE(plan.unchanged, 1);
    QCOMPARE(plan.changes.size(), std::size_t(1));
}

void TestSpreadsheet::applyKeepsPlacesAndChangesTexts()
{
    SpeechDictionary store;
    store.Add(u"A"_qs, u"a"_qs);
    store.Add(u"B"_qs, u"b"_qs);
    store.Add(u"C"_qs, u"c"_qs);
    ImportPlan plan;
    plan.changes = {{u"C"_qs, u"new c"_qs}, {u"A"_qs, u"new a"_qs}, {u"GONE"_qs, u"x"_qs}};
    // Changes land at their records' places whatever their order in the plan. A key not in the
    // store is reported as missing and not added.
    const ImportResult result = ApplyImport(store, plan);
    const std::vector<std::pair<QString, QString>> expected{
        {u"A"_qs, u"new a"_qs}, {u"B"_qs, u"b"_qs}, {u"C"_qs, u"new c"_qs}};
    QVERIFY(result.records == expected);
    QCOMPARE(result.changed, 2);
    QCOMPARE(result.missingKeys, QStringList{u"GONE"_qs});
    // The store itself is left as it was; ApplyImport returns the changed records separately.
    QCOMPARE(store.itemAt(0), u"a"_qs);
}

// No QApplication is created; export and import run without one.
QTEST_APPLESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
