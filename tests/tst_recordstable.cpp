// The records table's model and its filter without a window: the filters
// combined, sorting, a text stored in place as one undo step, the texts the
// speech file could not hold refused, and the rows following the document.

#include "document/recordstablefilter.h"
#include "document/recordstablemodel.h"
#include "document/speechdocument.h"
#include "records/nodekeys.h"

#include <QAbstractItemModelTester>
#include <QUndoStack>
#include <QtTest>

namespace {

using Status = RecordsTableFilter::Status;
using StoreStatus = RecordsTableModel::StoreResult::Status;

// Two characters over three situations, and a key that names none.
const SpeechDocument::Records Fixture = {
    {u"A0_BOB_GREET__GOOD_F"_qs, u"EMPTY"_qs},
    {u"A1_BOB_GREET__GOOD_F"_qs, u"Well met, traveller."_qs},
    {u"A2_BOB_QUEST__GOOD_F"_qs, u"Bring me a Frost Wyrm scale.\\nHurry."_qs},
    {u"B0_ANNA_BOSS_ATTACK__BAD_W"_qs, u"Die,  fool!"_qs},
    {u"B1_ANNA_BOSS_GREET__BAD_W"_qs, u"EMPTY"_qs},
    {u"NOTE_FROST"_qs, u"cold"_qs},
};

// The document, the table over it and the filter over that, each checked by
// Qt's model tester unless records come and go: the document tells a change
// once the store has made it, so the rows beside a removal already read as
// they will afterwards, which the tester takes for a fault.
struct Table
{
    // No skips both model testers, for tests in which records are removed.
    enum class Checked { Yes, No };

    // Builds the fixture document, then the model over it, then the filter over the model, in that
    // order because each takes the one before. Members are destroyed in reverse, so the testers
    // and the filter go before what they watch.
    explicit Table(Checked checked = Checked::Yes)
    {
        document.replaceAll(Fixture, u"Open"_qs);
        model = std::make_unique<RecordsTableModel>(document);
        filter = std::make_unique<RecordsTableFilter>(model.get());
        if (checked == Checked::No)
            return;
        modelTester = std::make_unique<QAbstractItemModelTester>(model.get());
        filterTester = std::make_unique<QAbstractItemModelTester>(filter.get());
    }

    // Reads the key column of the filter's rows from top to bottom, so the result shows filtering
    // and sorting together.
    QStringList shownKeys() const
    {
        QStringList keys;
        for (int row = 0; row < filter->rowCount(); ++row)
            keys << filter->index(row, RecordsTableModel::KeyColumn).data().toString();
        return keys;
    }

    // Maps a character name to its position in the model's name list, for setCharacter. An empty
    // name gives -1, which clears that filter, and so does a name the list lacks.
    int characterIndex(const QString &name) const
    {
        return name.isEmpty() ? -1 : int(model->characterNames().indexOf(name));
    }

    // Goes from the key to its store row through the document, then to the filter's row, and
    // returns that row's text cell.
    QModelIndex textOf(const QString &key) const
    {
        return filter->index(filter->rowOfStoreRow(document.records().indexOf(key)), RecordsTableModel::TextColumn);
    }

    SpeechDocument document;
    std::unique_ptr<RecordsTableModel> model;
    std::unique_ptr<RecordsTableFilter> filter;
    std::unique_ptr<QAbstractItemModelTester> modelTester;
    std::unique_ptr<QAbstractItemModelTester> filterTester;
};

// Gives the position of word in records::SituationWords, for setSituation, or -1 when the word is
// absent or empty, just as characterIndex does for names.
int situationIndex(const QString &word)
{
    const auto at = std::find(records::SituationWords.begin(), records::SituationWords.end(), QStringView(word));
    return at == records::SituationWords.end() ? -1 : int(at - records::SituationWords.begin());
}

} // namespace

// Lets QTest data columns and QFETCH carry the filter's Status enum.
Q_DECLARE_METATYPE(Status)

class tst_RecordsTable : public QObject
{
    Q_OBJECT

private slots:
    void columnsShowTheRecords();
    void filtersCombine_data();
    void filtersCombine();
    void sorts_data();
    void sorts();
    void storedInPlaceAsOneUndoStep();
    void storeRefusals_data();
    void storeRefusals();
    void limitsReachTheStatus();
    void rowsFollowTheDocument();
};

void tst_RecordsTable::columnsShowTheRecords()
{
    Table table;
    // The stored text holds a typed CRLF and, further on, the two characters backslash and n.
    table.document.storeText(u"A1_BOB_GREET__GOOD_F"_qs, u"Line one\r\nline two\\nthree"_qs);
    const QModelIndex text = table.textOf(u"A1_BOB_GREET__GOOD_F"_qs);
    // The typed break as a mark, the marker as typed; the editor gets the exact text.
    QCOMPARE(text.data().toString(), u"Line one\u21b5line two\\nthree"_qs);
    QCOMPARE(text.data(Qt::EditRole).toString(), u"Line one\r\nline two\\nthree"_qs);
    // 21 equals 8 + 8 + 5 for "Line one", "line two" and "three", so neither the typed break nor
    // the two-character marker is counted.
    QCOMPARE(text.siblingAtColumn(RecordsTableModel::CharactersColumn).data().toInt(), 21);
    QCOMPARE(text.siblingAtColumn(RecordsTableModel::StatusColumn).data().toString(),
             u"a typed line break where the line-break marker \"\\n\" was meant?"_qs);
    // The placeholder's status reads EMPTY, and the plain "cold" has no status.
    QCOMPARE(table.textOf(u"A0_BOB_GREET__GOOD_F"_qs).siblingAtColumn(RecordsTableModel::StatusColumn).data(),
             QVariant(u"EMPTY"_qs));
    QCOMPARE(table.textOf(u"NOTE_FROST"_qs).siblingAtColumn(RecordsTableModel::StatusColumn).data().toString(),
             QString());
    // Texts are edited here, keys never.
    QVERIFY(text.flags() & Qt::ItemIsEditable);
    QVERIFY(!(text.siblingAtColumn(RecordsTableModel::KeyColumn).flags() & Qt::ItemIsEditable));
    QVERIFY(!table.filter->setData(text.siblingAtColumn(RecordsTableModel::KeyColumn), u"X"_qs));
    // Names come in the order their keys first appear, and NOTE_FROST names no character.
    QCOMPARE(table.model->characterNames(), (QStringList{u"BOB"_qs, u"ANNA"_qs}));
}

void tst_RecordsTable::filtersCombine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QStringList>("keys");

    // Lists every fixture key in store order, the expected result when no filter is set.
    const QStringList all = [] {
        QStringList keys;
        for (const auto &[key, text] : Fixture)
            keys << key;
        return keys;
    }();
    QTest::newRow("nothing set") << QString() << QString() << QString() << Status::All << all;
    // Filters combine by AND. "frost" hits A2 through its text and NOTE_FROST through its key.
    // "scale.\\nh" matches because the marker is searched as its two stored characters.
    QTest::newRow("text in a key or a text, case ignored")
        << u"frost"_qs << QString() << QString() << Status::All
        << QStringList{u"A2_BOB_QUEST__GOOD_F"_qs, u"NOTE_FROST"_qs};
    QTest::newRow("text across the marker") << u"scale.\\nh"_qs << QString() << QString() << Status::All
                                            << QStringList{u"A2_BOB_QUEST__GOOD_F"_qs};
    QTest::newRow("character") << QString() << u"ANNA"_qs << QString() << Status::All
                               << QStringList{u"B0_ANNA_BOSS_ATTACK__BAD_W"_qs, u"B1_ANNA_BOSS_GREET__BAD_W"_qs};
    QTest::newRow("situation") << QString() << QString() << u"GREET"_qs << Status::All
                               << QStringList{u"A0_BOB_GREET__GOOD_F"_qs, u"A1_BOB_GREET__GOOD_F"_qs,
                                              u"B1_ANNA_BOSS_GREET__BAD_W"_qs};
    QTest::newRow("EMPTY") << QString() << QString() << QString() << Status::Empty
                           << QStringList{u"A0_BOB_GREET__GOOD_F"_qs, u"B1_ANNA_BOSS_GREET__BAD_W"_qs};
    QTest::newRow("filled") << QString() << QString() << QString() << Status::Filled
                            << QStringList{u"A1_BOB_GREET__GOOD_F"_qs, u"A2_BOB_QUEST__GOOD_F"_qs,
                                           u"B0_ANNA_BOSS_ATTACK__BAD_W"_qs, u"NOTE_FROST"_qs};
    QTest::newRow("with problems") << QString() << QString() << QString() << Status::WithProblems
                                   << QStringList{u"B0_ANNA_BOSS_ATTACK__BAD_W"_qs};
    QTest::newRow("character and situation") << QString() << u"BOB"_qs << u"GREET"_qs << Status::All
                                             << QStringList{u"A0_BOB_GREET__GOOD_F"_qs, u"A1_BOB_GREET__GOOD_F"_qs};
    QTest::newRow("situation and EMPTY") << QString() << QString() << u"GREET"_qs << Status::Empty
                                         << QStringList{u"A0_BOB_GREET__GOOD_F"_qs, u"B1_ANNA_BOSS_GREET__BAD_W"_qs};
    QTest::newRow("all four") << u"b1"_qs << u"ANNA"_qs << u"GREET"_qs << Status::Empty
                              << QStringList{u"B1_ANNA_BOSS_GREET__BAD_W"_qs};
    // Neither frost record belongs to ANNA, so nothing is shown.
    QTest::newRow("text and a character that does not say it")
        << u"frost"_qs << u"ANNA"_qs << QString() << Status::All << QStringList();
    // "e" keeps every filled record, and NOTE_FROST keeps its place only through its key, since
    // "cold" has no e.
    QTest::newRow("filled with a text") << u"e"_qs << QString() << QString() << Status::Filled
                                        << QStringList{u"A1_BOB_GREET__GOOD_F"_qs, u"A2_BOB_QUEST__GOOD_F"_qs,
                                                       u"B0_ANNA_BOSS_ATTACK__BAD_W"_qs, u"NOTE_FROST"_qs};
}

void tst_RecordsTable::filtersCombine()
{
    QFETCH(QString, text);
    QFETCH(QString, character);
    QFETCH(QString, situation);
    QFETCH(Status, status);
    QFETCH(QStringList, keys);

    Table table;
    table.filter->setText(text);
    table.filter->setCharacter(table.characterIndex(character));
    table.filter->setSituation(situationIndex(situation));
    table.filter->setStatus(status);
    QCOMPARE(table.shownKeys(), keys);
    // Sorted, the same rows.
    table.filter->sort(RecordsTableModel::KeyColumn, Qt::DescendingOrder);
    QStringList descending = keys;
    std::sort(descending.begin(), descending.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) > 0;
    });
    QCOMPARE(table.shownKeys(), descending);
    // Every filter let go: every record again.
    table.filter->setText({});
    table.filter->setCharacter(-1);
    table.filter->setSituation(-1);
    table.filter->setStatus(Status::All);
    QCOMPARE(table.filter->rowCount(), int(Fixture.size()));
}

void tst_RecordsTable::sorts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("keys");

    // A column of -1 asks the proxy for source order.
    QTest::newRow("store order") << -1 << Qt::AscendingOrder
                                 << QStringList{u"A0_BOB_GREET__GOOD_F"_qs, u"A1_BOB_GREET__GOOD_F"_qs,
                                                u"A2_BOB_QUEST__GOOD_F"_qs, u"B0_ANNA_BOSS_ATTACK__BAD_W"_qs,
                                                u"B1_ANNA_BOSS_GREET__BAD_W"_qs, u"NOTE_FROST"_qs};
    // Text sorts ignore case, which puts "cold" between "Bring" and "Die". The two EMPTY texts
    // keep store order, A0 before B1, in both directions.
    QTest::newRow("text, equal texts in store order")
        << int(RecordsTableModel::TextColumn) << Qt::AscendingOrder
        << QStringList{u"A2_BOB_QUEST__GOOD_F"_qs, u"NOTE_FROST"_qs, u"B0_ANNA_BOSS_ATTACK__BAD_W"_qs,
                       u"A0_BOB_GREET__GOOD_F"_qs, u"B1_ANNA_BOSS_GREET__BAD_W"_qs, u"A1_BOB_GREET__GOOD_F"_qs};
    QTest::newRow("text descending, equal texts still in store order")
        << int(RecordsTableModel::TextColumn) << Qt::DescendingOrder
        << QStringList{u"A1_BOB_GREET__GOOD_F"_qs, u"A0_BOB_GREET__GOOD_F"_qs, u"B1_ANNA_BOSS_GREET__BAD_W"_qs,
                       u"B0_ANNA_BOSS_ATTACK__BAD_W"_qs, u"NOTE_FROST"_qs, u"A2_BOB_QUEST__GOOD_F"_qs};
    // Counts sort as numbers: "cold" with 4 comes before the two EMPTY with 5, and the longer
    // texts come after.
    QTest::newRow("characters as numbers")
        << int(RecordsTableModel::CharactersColumn) << Qt::AscendingOrder
        << QStringList{u"NOTE_FROST"_qs, u"A0_BOB_GREET__GOOD_F"_qs, u"B1_ANNA_BOSS_GREET__BAD_W"_qs,
                       u"B0_ANNA_BOSS_ATTACK__BAD_W"_qs, u"A1_BOB_GREET__GOOD_F"_qs, u"A2_BOB_QUEST__GOOD_F"_qs};
    // Rows with a blank status come first in store order, then the two EMPTY rows, then B0.
    QTest::newRow("status") << int(RecordsTableModel::StatusColumn) << Qt::AscendingOrder
                            << QStringList{u"A1_BOB_GREET__GOOD_F"_qs, u"A2_BOB_QUEST__GOOD_F"_qs,
                                           u"NOTE_FROST"_qs, u"A0_BOB_GREET__GOOD_F"_qs,
                                           u"B1_ANNA_BOSS_GREET__BAD_W"_qs, u"B0_ANNA_BOSS_ATTACK__BAD_W"_qs};
}

void tst_RecordsTable::sorts()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, keys);

    Table table;
    // Because a key-descending sort comes first, each row has to replace a sort already in place.
    // For -1, this shows that store order comes back.
    table.filter->sort(RecordsTableModel::KeyColumn, Qt::DescendingOrder);
    table.filter->sort(column, order);
    QCOMPARE(table.shownKeys(), keys);
}

void tst_RecordsTable::storedInPlaceAsOneUndoStep()
{
    Table table;
    table.filter->setStatus(Status::Empty);
    table.filter->sort(RecordsTableModel::KeyColumn, Qt::DescendingOrder);
    const QModelIndex text = table.textOf(u"A0_BOB_GREET__GOOD_F"_qs);
    // With only EMPTY rows shown and keys descending, B1 is row 0 and A0 is row 1.
    QCOMPARE(text.row(), 1);
    const int steps = table.document.undoStack()->count();
    QSignalSpy changed(table.filter.get(), &QAbstractItemModel::dataChanged);

    // The edit goes through the filter to store row 0 as one undo step and one dataChanged for
    // filter row 1. The typed break in the new text counts as a problem.
    QVERIFY(table.filter->setData(text, u"Hello.\r\nAgain."_qs));
    QCOMPARE(table.document.records().itemAt(0), u"Hello.\r\nAgain."_qs);
    QCOMPARE(table.document.undoStack()->count(), steps + 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
    // No longer EMPTY, but the row stays where the author works until the filter changes.
    QCOMPARE(table.shownKeys(), (QStringList{u"B1_ANNA_BOSS_GREET__BAD_W"_qs, u"A0_BOB_GREET__GOOD_F"_qs}));
    QVERIFY(!table.model->isEmptyText(0));
    QVERIFY(table.model->hasProblems(0));

    // The same text again is no step.
    QVERIFY(table.filter->setData(text, u"Hello.\r\nAgain."_qs));
    QCOMPARE(table.document.undoStack()->count(), steps + 1);

    // Undo restores EMPTY, and the same index reads it. Switching the status filter away and back
    // applies it afresh, which shows both EMPTY rows again.
    table.document.undo();
    QCOMPARE(table.document.records().itemAt(0), u"EMPTY"_qs);
    QCOMPARE(text.data().toString(), u"EMPTY"_qs);
    QVERIFY(table.model->isEmptyText(0));
    table.filter->setStatus(Status::Filled);
    table.filter->setStatus(Status::Empty);
    QCOMPARE(table.shownKeys(), (QStringList{u"B1_ANNA_BOSS_GREET__BAD_W"_qs, u"A0_BOB_GREET__GOOD_F"_qs}));
}

void tst_RecordsTable::storeRefusals_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<StoreStatus>("status");

    // A text made of characters that Windows-1252 holds is stored, while "ą" lies outside it and
    // is refused.
    QTest::newRow("Windows-1252 characters") << u"A1_BOB_GREET__GOOD_F"_qs << u"\u201cCaf\u00e9\u201d \u20ac5\u2026"_qs
                                             << StoreStatus::Stored;
    QTest::newRow("a character Windows-1252 lacks") << u"A1_BOB_GREET__GOOD_F"_qs << u"Kraków \u0105"_qs
                                                    << StoreStatus::Unrepresentable;
    // On reading back, this text would end its record at "}" and start a record X. A "}" without
    // such a following record line is stored.
    QTest::newRow("a text that would read back as two records")
        << u"A1_BOB_GREET__GOOD_F"_qs << u"Done.}\r\n\r\nX = { more"_qs << StoreStatus::Ambiguous;
    QTest::newRow("a closing brace alone is fine") << u"A1_BOB_GREET__GOOD_F"_qs << u"Done.}\r\nmore"_qs
                                                   << StoreStatus::Stored;
    QTest::newRow("the text it holds") << u"A1_BOB_GREET__GOOD_F"_qs << u"Well met, traveller."_qs
                                       << StoreStatus::Unchanged;
}

void tst_RecordsTable::storeRefusals()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(StoreStatus, status);

    Table table;
    const int row = table.document.records().indexOf(key);
    const QString before = table.document.records().itemAt(row);
    const int steps = table.document.undoStack()->count();
    // checkText must give the same status as storeText. storeText also returns the key and a
    // reason, which is non-empty only for Ambiguous.
    QCOMPARE(table.model->checkText(row, text).status, status);
    const RecordsTableModel::StoreResult result = table.model->storeText(row, text);
    QCOMPARE(result.status, status);
    QCOMPARE(result.key, key);
    QCOMPARE(result.refused(), status == StoreStatus::Unrepresentable || status == StoreStatus::Ambiguous);
    QCOMPARE(result.reason.isEmpty(), status != StoreStatus::Ambiguous);
    // Only Stored changes the text and adds one undo step. Unchanged changes nothing, yet setData
    // still returns true, while a refused text makes it return false.
    const bool stored = status == StoreStatus::Stored;
    QCOMPARE(table.document.records().itemAt(row), stored ? text : before);
    QCOMPARE(table.document.undoStack()->count(), steps + (stored ? 1 : 0));
    // Through the view's path as well: a refused text is no change.
    QCOMPARE(table.filter->setData(table.textOf(key), text), !result.refused());
}

void tst_RecordsTable::limitsReachTheStatus()
{
    Table table;
    const int row = table.document.records().indexOf(u"A1_BOB_GREET__GOOD_F"_qs);
    QVERIFY(!table.model->hasProblems(row));
    QSignalSpy changed(table.filter.get(), &QAbstractItemModel::dataChanged);
    // A line limit of 10 turns A1's 20-character line into a problem, and the model emits
    // dataChanged so that views can repaint.
    table.model->setLimits({10, 0});
    QVERIFY(table.model->hasProblems(row));
    QCOMPARE(table.model->statusText(row), u"a line of 20 characters is longer than the box's 10"_qs);
    QVERIFY(!changed.isEmpty());
    // With WithProblems, A2 joins A1 and B0, while NOTE_FROST's four-character "cold" stays out.
    table.filter->setStatus(Status::WithProblems);
    QCOMPARE(table.shownKeys(), (QStringList{u"A1_BOB_GREET__GOOD_F"_qs, u"A2_BOB_QUEST__GOOD_F"_qs,
                                             u"B0_ANNA_BOSS_ATTACK__BAD_W"_qs}));
}

void tst_RecordsTable::rowsFollowTheDocument()
{
    // Built unchecked because records are removed here.
    Table table(Table::Checked::No);
    table.filter->setCharacter(table.characterIndex(u"ANNA"_qs));
    table.filter->sort(RecordsTableModel::KeyColumn, Qt::DescendingOrder);
    QCOMPARE(table.shownKeys(), (QStringList{u"B1_ANNA_BOSS_GREET__BAD_W"_qs, u"B0_ANNA_BOSS_ATTACK__BAD_W"_qs}));

    // A removed record goes as one row; its undo brings it back in its sorted place.
    QSignalSpy removed(table.filter.get(), &QAbstractItemModel::rowsRemoved);
    // Removing the shown B1 emits one rowsRemoved. Removing the hidden A0 emits none, but B0's
    // store row drops from 3 to 2 because a record before it went.
    QVERIFY(table.document.removeRecord(u"B1_ANNA_BOSS_GREET__BAD_W"_qs));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(table.shownKeys(), QStringList{u"B0_ANNA_BOSS_ATTACK__BAD_W"_qs});
    QVERIFY(table.document.removeRecord(u"A0_BOB_GREET__GOOD_F"_qs));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(table.filter->storeRow(0), 2);
    // The two undos bring back A0 and then B1, which returns to the top of the sorted view at
    // store row 4.
    table.document.undo();
    table.document.undo();
    QCOMPARE(table.shownKeys(), (QStringList{u"B1_ANNA_BOSS_GREET__BAD_W"_qs, u"B0_ANNA_BOSS_ATTACK__BAD_W"_qs}));
    QCOMPARE(table.filter->storeRow(0), 4);

    // Sorted by status, an undone removal comes back where its status sorts.
    table.filter->setCharacter(0);
    table.filter->sort(RecordsTableModel::StatusColumn, Qt::AscendingOrder);
    const QStringList byStatus = table.shownKeys();
    QVERIFY(table.document.removeRecord(u"A0_BOB_GREET__GOOD_F"_qs));
    table.document.undo();
    QCOMPARE(table.shownKeys(), byStatus);
    table.filter->sort(RecordsTableModel::KeyColumn, Qt::DescendingOrder);

    // A new character's batch comes in, with its name to filter by.
    QSignalSpy names(table.model.get(), &RecordsTableModel::characterNamesChanged);
    // Adding three CARL keys announces the new name once. Filtered by CARL and sorted by key
    // descending, they show C2, C1, C0, and undoing the batch leaves the CARL filter with no rows.
    table.document.addNodeKeys(3, u"CARL"_qs, QString(), u"DIE"_qs, u"NEUTRAL"_qs, u"F"_qs, u"C"_qs);
    QCOMPARE(names.count(), 1);
    table.filter->setCharacter(table.characterIndex(u"CARL"_qs));
    QCOMPARE(table.shownKeys(), (QStringList{u"C2_CARL_DIE__NEUTRAL_F"_qs, u"C1_CARL_DIE__NEUTRAL_F"_qs,
                                             u"C0_CARL_DIE__NEUTRAL_F"_qs}));
    table.document.undo();
    QCOMPARE(table.filter->rowCount(), 0);

    // Every record replaced: the table starts again, its filters kept.
    table.document.replaceAll({{u"C9_CARL_DIE__NEUTRAL_F"_qs, u"EMPTY"_qs}}, u"Open"_qs);
    // After replaceAll, the name list holds only CARL, so index 0 now names it.
    QCOMPARE(table.model->characterNames(), QStringList{u"CARL"_qs});
    table.filter->setCharacter(0);
    QCOMPARE(table.shownKeys(), QStringList{u"C9_CARL_DIE__NEUTRAL_F"_qs});
}

QTEST_GUILESS_MAIN(tst_RecordsTable)
#include "tst_recordstable.moc"
