// The document on its own, without a window: every change, the signals that
// tell it, the history and its budget, and the lists' model following it.

#include "document/recordlistmodel.h"
#include "document/speechdocument.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <functional>

namespace {

using Change = std::function<void(SpeechDocument &)>;

// Three records as an opened file holds them: saved, with no steps before.
void open(SpeechDocument &document)
{
    document.replaceAll({{u"K0"_qs, u"EMPTY"_qs}, {u"K1"_qs, u"EMPTY"_qs}, {u"K2"_qs, u"EMPTY"_qs}}, u"Open"_qs);
    document.markSaved();
}

// Every signal of the document, in the order it came, as "name(arguments)".
struct SignalLog
{
    explicit SignalLog(SpeechDocument &document)
    {
        const auto note = [this](const QString &what) { seen << what; };
        QObject::connect(&document, &SpeechDocument::textChanged, &context,
                         [note](int row) { note(u"textChanged(%1)"_qs.arg(row)); });
        QObject::connect(&document, &SpeechDocument::rowsInserted, &context, [note](int first, int last) {
            note(u"rowsInserted(%1,%2)"_qs.arg(first).arg(last));
        });
        QObject::connect(&document, &SpeechDocument::rowsRemoved, &context, [note](int first, int last) {
            note(u"rowsRemoved(%1,%2)"_qs.arg(first).arg(last));
        });
        QObject::connect(&document, &SpeechDocument::allReplaced, &context, [note] { note(u"allReplaced"_qs); });
        QObject::connect(&document, &SpeechDocument::savedStateChanged, &context, [note, &document] {
            note(document.hasUnsavedRecords() ? u"unsaved"_qs : u"saved state"_qs);
        });
        QObject::connect(&document, &SpeechDocument::saved, &context, [note] { note(u"saved"_qs); });
        QObject::connect(&document, &SpeechDocument::profileChanged, &context,
                         [note] { note(u"profileChanged"_qs); });
    }

    QObject context;
    QStringList seen;
};

void addBob(SpeechDocument &document, int count)
{
    document.addNodeKeys(count, u"BOB"_qs, QString(), u"GREET"_qs, u"GOOD"_qs, u"F"_qs, u"A"_qs);
}

} // namespace

class tst_SpeechDocument : public QObject
{
    Q_OBJECT

private slots:
    void changes_data();
    void changes();
    void limitIsKeptByReplace();
    void latestStepKeptOverBudget();
    void modelFollowsRows_data();
    void modelFollowsRows();
};

void tst_SpeechDocument::changes_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("expectedSignals");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("unsaved");

    const QStringList keys{u"K0"_qs, u"K1"_qs, u"K2"_qs};
    const QStringList empty{u"EMPTY"_qs, u"EMPTY"_qs, u"EMPTY"_qs};
    const QStringList batch = keys + QStringList{u"A0_BOB_GREET__GOOD_F"_qs, u"A1_BOB_GREET__GOOD_F"_qs};

    QTest::newRow("store a text")
        << Change([](SpeechDocument &d) { QVERIFY(d.storeText(u"K1"_qs, u"Hi"_qs)); })
        << QStringList{u"textChanged(1)"_qs, u"unsaved"_qs} << keys
        << QStringList{u"EMPTY"_qs, u"Hi"_qs, u"EMPTY"_qs} << true;
    QTest::newRow("store under a missing key")
        << Change([](SpeechDocument &d) { QVERIFY(!d.storeText(u"K9"_qs, u"Hi"_qs)); }) << QStringList()
        << keys << empty << false;
    QTest::newRow("remove a record")
        << Change([](SpeechDocument &d) { QVERIFY(d.removeRecord(u"K0"_qs)); })
        << QStringList{u"rowsRemoved(0,0)"_qs, u"unsaved"_qs} << QStringList{u"K1"_qs, u"K2"_qs}
        << QStringList{u"EMPTY"_qs, u"EMPTY"_qs} << true;
    QTest::newRow("remove a missing key")
        << Change([](SpeechDocument &d) { QVERIFY(!d.removeRecord(QString())); }) << QStringList() << keys
        << empty << false;
    QTest::newRow("add a batch") << Change([](SpeechDocument &d) { addBob(d, 2); })
                                 << QStringList{u"rowsInserted(3,4)"_qs, u"unsaved"_qs} << batch
                                 << empty + QStringList{u"EMPTY"_qs, u"EMPTY"_qs} << true;
    QTest::newRow("a batch of none") << Change([](SpeechDocument &d) { addBob(d, 0); }) << QStringList() << keys
                                     << empty << false;
    QTest::newRow("replace all") << Change([](SpeechDocument &d) {
        QCOMPARE(d.replaceAll({{u"X"_qs, u"x"_qs}, {u"X"_qs, u"later"_qs}}, u"Import"_qs), 0);
    }) << QStringList{u"allReplaced"_qs, u"unsaved"_qs} << QStringList{u"X"_qs} << QStringList{u"later"_qs} << true;
    // An empty store is never unsaved work.
    QTest::newRow("clear") << Change([](SpeechDocument &d) { d.replaceAll({}, u"Clear Database"_qs); })
                           << QStringList{u"allReplaced"_qs} << QStringList() << QStringList() << false;
    // Replace All: many texts as one step, told row by row, never as a reset.
    QTest::newRow("set several texts") << Change([](SpeechDocument &d) {
        const int steps = d.undoStack()->count();
        QVERIFY(d.setTexts({{0, u"a"_qs}, {2, u"c"_qs}}, u"Replace All"_qs));
        QCOMPARE(d.undoStack()->count(), steps + 1);
    }) << QStringList{u"textChanged(0)"_qs, u"textChanged(2)"_qs, u"unsaved"_qs} << keys
                                       << QStringList{u"a"_qs, u"EMPTY"_qs, u"c"_qs} << true;
    QTest::newRow("set no texts") << Change([](SpeechDocument &d) { QVERIFY(!d.setTexts({}, u"Replace All"_qs)); })
                                  << QStringList() << keys << empty << false;
    QTest::newRow("undo and redo several texts") << Change([](SpeechDocument &d) {
        d.setTexts({{0, u"a"_qs}, {1, u"b"_qs}}, u"Replace All"_qs);
        d.undo();
        QCOMPARE(d.records().Items(), (QStringList{u"EMPTY"_qs, u"EMPTY"_qs, u"EMPTY"_qs}));
        d.redo();
    }) << QStringList{u"textChanged(0)"_qs, u"textChanged(1)"_qs, u"unsaved"_qs, u"textChanged(0)"_qs,
                      u"textChanged(1)"_qs, u"saved state"_qs, u"textChanged(0)"_qs, u"textChanged(1)"_qs,
                      u"unsaved"_qs}
                                                 << keys << QStringList{u"a"_qs, u"b"_qs, u"EMPTY"_qs} << true;
    QTest::newRow("undo a store") << Change([](SpeechDocument &d) {
        d.storeText(u"K2"_qs, u"Hi"_qs);
        d.undo();
    }) << QStringList{u"textChanged(2)"_qs, u"unsaved"_qs, u"textChanged(2)"_qs, u"saved state"_qs} << keys << empty
                                  << false;
    QTest::newRow("undo a removal") << Change([](SpeechDocument &d) {
        d.removeRecord(u"K1"_qs);
        d.undo();
    }) << QStringList{u"rowsRemoved(1,1)"_qs, u"unsaved"_qs, u"rowsInserted(1,1)"_qs, u"saved state"_qs} << keys
                                    << empty << false;
    QTest::newRow("undo and redo a batch") << Change([](SpeechDocument &d) {
        addBob(d, 2);
        d.undo();
        d.redo();
    }) << QStringList{u"rowsInserted(3,4)"_qs, u"unsaved"_qs, u"rowsRemoved(3,4)"_qs, u"saved state"_qs,
                      u"rowsInserted(3,4)"_qs, u"unsaved"_qs}
                                           << batch << empty + QStringList{u"EMPTY"_qs, u"EMPTY"_qs} << true;
    QTest::newRow("undo a clear") << Change([](SpeechDocument &d) {
        d.replaceAll({}, u"New"_qs);
        d.undo();
    }) << QStringList{u"allReplaced"_qs, u"allReplaced"_qs} << keys << empty << false;
    QTest::newRow("save") << Change([](SpeechDocument &d) {
        d.storeText(u"K0"_qs, u"Hi"_qs);
        d.markSaved();
    }) << QStringList{u"textChanged(0)"_qs, u"unsaved"_qs, u"saved state"_qs, u"saved"_qs} << keys
                          << QStringList{u"Hi"_qs, u"EMPTY"_qs, u"EMPTY"_qs} << false;
    QTest::newRow("text held under a new key") << Change([](SpeechDocument &d) {
        d.holdTextForAMoment(QString(), u"typed"_qs);
        QCOMPARE(d.records().Keys(), (QStringList{u"K0"_qs, u"K1"_qs, u"K2"_qs, QString()}));
        d.endHeldText();
    }) << QStringList{u"rowsInserted(3,3)"_qs, u"rowsRemoved(3,3)"_qs} << keys << empty << false;
    QTest::newRow("text held under a present key") << Change([](SpeechDocument &d) {
        d.holdTextForAMoment(u"K1"_qs, u"typed"_qs);
        QCOMPARE(d.records().itemAt(1), u"typed"_qs);
        d.endHeldText();
    }) << QStringList{u"textChanged(1)"_qs, u"textChanged(1)"_qs} << keys << empty << false;
    QTest::newRow("profile") << Change([](SpeechDocument &d) {
        CharacterProfile profile;
        profile.name = u"BOB"_qs;
        profile.named = true;
        d.setProfile(profile);
        d.setProfile(profile);
    }) << QStringList{u"profileChanged"_qs} << keys << empty << false;
}

void tst_SpeechDocument::changes()
{
    QFETCH(Change, change);
    QFETCH(QStringList, expectedSignals);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, texts);
    QFETCH(bool, unsaved);

    SpeechDocument document;
    open(document);
    SignalLog log(document);
    change(document);
    QCOMPARE(log.seen, expectedSignals);
    QCOMPARE(document.records().Keys(), keys);
    QCOMPARE(document.records().Items(), texts);
    QCOMPARE(document.hasUnsavedRecords(), unsaved);
}

// The limit is the document's: records beyond it are left out and counted.
void tst_SpeechDocument::limitIsKeptByReplace()
{
    SpeechDocument document;
    SpeechDocument::Records many;
    for (int i = 0; i <= SpeechDocument::MaxRecords; ++i)
        many.emplace_back(u"K%1"_qs.arg(i), u"EMPTY"_qs);
    // A repeated key takes no place of its own.
    many.emplace_back(u"K0"_qs, u"again"_qs);
    QCOMPARE(document.replaceAll(many, u"Open"_qs), 1);
    QCOMPARE(document.count(), SpeechDocument::MaxRecords);
    QCOMPARE(document.records().itemAt(0), u"again"_qs);
    QVERIFY(!document.records().contains(u"K%1"_qs.arg(SpeechDocument::MaxRecords)));
}

// Clear Database, Open, Import and New on records above the history's budget
// can still be undone once: the newest step stays, the older ones go first.
void tst_SpeechDocument::latestStepKeptOverBudget()
{
    SpeechDocument document;
    const QString longText(1000, u'x');
    SpeechDocument::Records large;
    for (int i = 0; i < 20000; ++i)
        large.emplace_back(u"K%1"_qs.arg(i), longText);
    document.replaceAll({{u"A"_qs, u"a"_qs}}, u"Open"_qs);
    document.storeText(u"A"_qs, u"b"_qs);
    document.replaceAll(large, u"Open"_qs);
    QVERIFY(document.historyChars() > SpeechDocument::HistoryBudget);
    QCOMPARE(document.undoStack()->count(), 1);
    document.markSaved();

    for (const QString &command : {u"Clear Database"_qs, u"New"_qs}) {
        document.replaceAll({}, command);
        QCOMPARE(document.undoStack()->count(), 1);
        QCOMPARE(document.undoStack()->undoText(), command);
        document.undo();
        QCOMPARE(document.count(), 20000);
        QCOMPARE(document.records().itemAt(19999), longText);
        QVERIFY(!document.hasUnsavedRecords());
        document.redo();
        QCOMPARE(document.count(), 0);
        document.undo();
    }
    // An import of every text: the newest step again.
    SpeechDocument::Records imported = large;
    for (auto &record : imported)
        record.second = u"y"_qs;
    document.replaceAll(imported, u"Import"_qs);
    QVERIFY(document.undoStack()->canUndo());
    document.undo();
    QCOMPARE(document.records().itemAt(0), longText);
}

void tst_SpeechDocument::modelFollowsRows_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<RecordListModel::Column>("column");
    QTest::addColumn<QStringList>("expected");

    const auto store = Change([](SpeechDocument &d) { d.storeText(u"K1"_qs, u"Hi"_qs); });
    QTest::newRow("store, texts") << store << RecordListModel::Column::Items
                                  << QStringList{u"dataChanged(1,1)"_qs};
    QTest::newRow("store, keys") << store << RecordListModel::Column::Keys << QStringList();
    QTest::newRow("remove") << Change([](SpeechDocument &d) { d.removeRecord(u"K1"_qs); })
                            << RecordListModel::Column::Keys << QStringList{u"rowsRemoved(1,1)"_qs};
    QTest::newRow("batch") << Change([](SpeechDocument &d) { addBob(d, 3); }) << RecordListModel::Column::Items
                           << QStringList{u"rowsInserted(3,5)"_qs};
    QTest::newRow("undo a batch") << Change([](SpeechDocument &d) {
        addBob(d, 3);
        d.undo();
    }) << RecordListModel::Column::Keys << QStringList{u"rowsInserted(3,5)"_qs, u"rowsRemoved(3,5)"_qs};
    QTest::newRow("several texts") << Change([](SpeechDocument &d) {
        d.setTexts({{0, u"a"_qs}, {2, u"c"_qs}}, u"Replace All"_qs);
    }) << RecordListModel::Column::Items << QStringList{u"dataChanged(0,0)"_qs, u"dataChanged(2,2)"_qs};
    QTest::newRow("replace all") << Change([](SpeechDocument &d) { d.replaceAll({}, u"New"_qs); })
                                 << RecordListModel::Column::Keys << QStringList{u"modelReset"_qs};
}

void tst_SpeechDocument::modelFollowsRows()
{
    QFETCH(Change, change);
    QFETCH(RecordListModel::Column, column);
    QFETCH(QStringList, expected);

    SpeechDocument document;
    open(document);
    RecordListModel model(document, column);
    QStringList seen;
    connect(&model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from, const QModelIndex &to) {
        seen << u"dataChanged(%1,%2)"_qs.arg(from.row()).arg(to.row());
    });
    connect(&model, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int first, int last) {
        seen << u"rowsInserted(%1,%2)"_qs.arg(first).arg(last);
    });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex &, int first, int last) {
        seen << u"rowsRemoved(%1,%2)"_qs.arg(first).arg(last);
    });
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { seen << u"modelReset"_qs; });
    change(document);
    QCOMPARE(seen, expected);

    // The rows are the records, row by row.
    QCOMPARE(model.rowCount(), document.count());
    const QStringList records = column == RecordListModel::Column::Keys ? document.records().Keys()
                                                                        : document.records().Items();
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.index(row).data(RecordListModel::RecordRole).toString(), records[row]);
}

QTEST_GUILESS_MAIN(tst_SpeechDocument)
#include "tst_speechdocument.moc"
