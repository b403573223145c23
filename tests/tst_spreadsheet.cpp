// Export to CSV and TSV and import back: the exact bytes of a small store, a
// fixture as a spreadsheet program saves it, random stores that come back
// unchanged, and what an import refuses.

#include "records/spreadsheet.h"

#include <QRandomGenerator>
#include <QTest>

using namespace records;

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
    void roundTripOfRandomStores_data();
    void roundTripOfRandomStores();
    void planRefusesAndCounts();
};

namespace {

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
    QCOMPARE(SheetFormatForPath(u"/a/speech.tsv"_qs), SheetFormat::Tsv);
    QCOMPARE(SheetFormatForPath(u"speech.TSV"_qs), SheetFormat::Tsv);
    QCOMPARE(SheetFormatForPath(u"speech.csv"_qs), SheetFormat::Csv);
    QCOMPARE(SheetFormatForPath(u"speech"_qs), SheetFormat::Csv);
}

void TestSpreadsheet::exportBytes()
{
    SpeechDictionary store;
    store.Add(u"A0_X"_qs, u"Hello, \"friend\"\\nBye"_qs);
    store.Add(u"A1_X"_qs, u"EMPTY"_qs);
    store.Add(u"A2_X"_qs, u"two\r\nlines}"_qs);
    store.Add(u"A3_X"_qs, u"\u00e9t\u00e9 \u20ac"_qs);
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
    QRandomGenerator random(20261213);
    static const char16_t alphabet[] = u"ab ,;\"'\t\r\n}{=\\n/\u00e9\u20ac\u4e2d\u00a0";
    const int letters = int(std::size(alphabet)) - 1;
    for (int round = 0; round < 200; ++round) {
        SpeechDictionary store;
        const int records = random.bounded(8);
        for (int r = 0; r < records; ++r) {
            QString key = u"K%1"_qs.arg(r);
            QString text;
            const int length = random.bounded(12);
            for (int i = 0; i < length; ++i)
                text += QChar(alphabet[random.bounded(letters)]);
            if (random.bounded(4) == 0)
                key += text; // keys may hold anything as well
            store.Add(key, text);
        }
        const std::vector<SheetRow> rows = exportAndRead(store, format);
        QCOMPARE(int(rows.size()), store.Count());
        for (int r = 0; r < store.Count(); ++r) {
            QCOMPARE(rows[std::size_t(r)].key, store.keyAt(r));
            QCOMPARE(rows[std::size_t(r)].text, store.itemAt(r));
        }
        const ImportPlan plan = PlanImport(store, rows);
        QVERIFY(!plan.changesAnything());
        QCOMPARE(plan.unchanged, store.Count());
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
    const std::vector<SheetRow> rows{{2, u"A"_qs, u"new, \"quoted\"\r\nline}"_qs},
                                     {3, u"B"_qs, u"same"_qs},
                                     {4, u"Z"_qs, u"who?"_qs},
                                     {5, u"C"_qs, u"\u4e2d"_qs},
                                     {6, u"D"_qs, u"\u20ac fine"_qs},
                                     {7, u"A"_qs, u"again"_qs}};
    const ImportPlan plan = PlanImport(store, rows);
    QCOMPARE(plan.changes.size(), std::size_t(2));
    QCOMPARE(plan.changes[0].key, u"A"_qs);
    QCOMPARE(plan.changes[0].text, u"new, \"quoted\"\r\nline}"_qs);
    QCOMPARE(plan.changes[1].key, u"D"_qs);
    QCOMPARE(plan.changes[1].text, u"\u20ac fine"_qs);
    QCOMPARE(plan.unchanged, 1);
    QCOMPARE(plan.unknownKeys, QStringList{u"Z"_qs});
    QCOMPARE(plan.unstorableKeys, QStringList{u"C"_qs});
    QCOMPARE(plan.repeatedKeys, QStringList{u"A"_qs});
}

QTEST_APPLESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
