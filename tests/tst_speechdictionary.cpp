#include "records/speechdictionary.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>
#include <utility>

using records::SpeechDictionary;
using Result = SpeechDictionary::Result;

namespace {

QString resultName(Result result)
{
    switch (result) {
    case Result::Ok:
        return QStringLiteral("ok");
    case Result::DuplicateKey:
        return QStringLiteral("dup");
    case Result::KeyNotFound:
        return QStringLiteral("missing");
    }
    return {};
}

// Runs a script of space-separated steps: "+key:text" Add, "=key:text" SetItem,
// "-key" Remove, "!" RemoveAll. Returns the results of Add and Remove, in order.
QStringList runScript(SpeechDictionary &store, const QString &script)
{
    QStringList results;
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
        const QChar op = step.front();
        const QString rest = step.mid(1);
        const QString key = rest.section(u':', 0, 0);
        const QString text = rest.section(u':', 1);
        if (op == u'+')
            results.append(resultName(store.Add(key, text)));
        else if (op == u'=')
            store.SetItem(key, text);
        else if (op == u'-')
            results.append(resultName(store.Remove(key)));
        else if (op == u'!')
            store.RemoveAll();
        else
            qFatal("bad script step");
    }
    return results;
}

// "key:text" per record, in store order, built from Keys and Items side by side.
QString contents(const SpeechDictionary &store)
{
    const QStringList keys = store.Keys();
    const QStringList items = store.Items();
    if (keys.size() != items.size() || keys.size() != store.Count())
        return QStringLiteral("<Keys, Items and Count disagree>");
    QStringList records;
    for (qsizetype i = 0; i < keys.size(); ++i)
        records.append(keys[i] + u':' + items[i]);
    return records.join(u' ');
}

} // namespace

class TestSpeechDictionary final : public QObject
{
    Q_OBJECT

private slots:
    void operations_data();
    void operations();
    void failedStepsChangeNothing_data();
    void failedStepsChangeNothing();
    void directReadsMatchCopies();
    void revisionGrowsWithEveryChange();
    void holdsMaxRecords();
    void addAllStopsAtFirstPresentKey_data();
    void addAllStopsAtFirstPresentKey();
    void addAllMatchesOneAddPerKey();
    void stampsRunningOutAreRenumbered();
    void insertAtPlacesRecord_data();
    void insertAtPlacesRecord();
    void insertAtAfterStampsRunOut();
    void swapRecordsExchangesWholeStores();
    void matchesPlainListUnderRandomWork_data();
    void matchesPlainListUnderRandomWork();
};

void TestSpeechDictionary::operations_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty store") << "" << QStringList() << "";
    QTest::newRow("insertion order, not key order")
            << "+K2:b +K10:c +K1:a" << QStringList{"ok", "ok", "ok"} << "K2:b K10:c K1:a";
    QTest::newRow("keys are case-sensitive")
            << "+A0_X:one +a0_X:two" << QStringList{"ok", "ok"} << "A0_X:one a0_X:two";
    QTest::newRow("duplicate keeps text and order")
            << "+A0_X:one +B:two +A0_X:three" << QStringList{"ok", "ok", "dup"}
            << "A0_X:one B:two";
    QTest::newRow("SetItem replaces in place")
            << "+K1:a +K2:b +K3:c =K2:new" << QStringList{"ok", "ok", "ok"}
            << "K1:a K2:new K3:c";
    QTest::newRow("SetItem of a missing key appends")
            << "+K1:a =K2:b" << QStringList{"ok"} << "K1:a K2:b";
    QTest::newRow("SetItem with the empty key appends")
            << "+K1:a =:typed" << QStringList{"ok"} << "K1:a :typed";
    QTest::newRow("empty key taken out again")
            << "+K1:a =:typed -" << QStringList{"ok", "ok"} << "K1:a";
    QTest::newRow("empty text is kept")
            << "+K1: =K1:" << QStringList{"ok"} << "K1:";
    QTest::newRow("remove closes the gap")
            << "+K1:a +K2:b +K3:c -K2" << QStringList{"ok", "ok", "ok", "ok"} << "K1:a K3:c";
    QTest::newRow("remove first and last")
            << "+K1:a +K2:b +K3:c -K1 -K3" << QStringList{"ok", "ok", "ok", "ok", "ok"} << "K2:b";
    QTest::newRow("removed key re-added goes to the end")
            << "+K1:a +K2:b +K3:c -K1 +K1:again" << QStringList{"ok", "ok", "ok", "ok", "ok"}
            << "K2:b K3:c K1:again";
    QTest::newRow("removed key set again goes to the end")
            << "+K1:a +K2:b -K1 =K1:again" << QStringList{"ok", "ok", "ok"} << "K2:b K1:again";
    QTest::newRow("remove of a missing key")
            << "+K1:a +K2:b -k1" << QStringList{"ok", "ok", "missing"} << "K1:a K2:b";
    QTest::newRow("remove on an empty store") << "-K1" << QStringList{"missing"} << "";
    QTest::newRow("remove twice")
            << "+K1:a -K1 -K1" << QStringList{"ok", "ok", "missing"} << "";
    QTest::newRow("RemoveAll empties") << "+K1:a +K2:b !" << QStringList{"ok", "ok"} << "";
    QTest::newRow("RemoveAll on an empty store") << "!" << QStringList() << "";
    QTest::newRow("Add after RemoveAll stands first")
            << "+K1:a +K2:b ! +K2:new +K3:c" << QStringList{"ok", "ok", "ok", "ok"}
            << "K2:new K3:c";
}

void TestSpeechDictionary::operations()
{
    QFETCH(QString, script);
    QFETCH(QStringList, results);
    QFETCH(QString, expected);

    SpeechDictionary store;
    QCOMPARE(runScript(store, script), results);
    QCOMPARE(contents(store), expected);
    for (int position = 0; position < store.Count(); ++position) {
        QCOMPARE(store.indexOf(store.keyAt(position)), position);
        QVERIFY(store.contains(store.keyAt(position)));
    }
}

void TestSpeechDictionary::failedStepsChangeNothing_data()
{
    QTest::addColumn<QString>("failingStep");

    QTest::newRow("duplicate Add") << "+K2:other";
    QTest::newRow("duplicate Add of the empty key") << "+:other";
    QTest::newRow("Remove of a missing key") << "-K4";
    QTest::newRow("Remove differing in case") << "-k2";
}

void TestSpeechDictionary::failedStepsChangeNothing()
{
    QFETCH(QString, failingStep);

    SpeechDictionary store;
    runScript(store, "+K1:a +K2:b +:c +K3:d -K1");
    const QStringList keys = store.Keys();
    const QStringList items = store.Items();
    const quint64 revision = store.revision();

    const QStringList results = runScript(store, failingStep);
    QCOMPARE(results.size(), 1);
    QVERIFY(results.first() != "ok");
    QCOMPARE(store.Keys(), keys);
    QCOMPARE(store.Items(), items);
    QCOMPARE(store.revision(), revision);
}

void TestSpeechDictionary::directReadsMatchCopies()
{
    SpeechDictionary store;
    runScript(store, "+A:1 +B:2 +C:3 +D:4 -B =A:one +B:again -D");
    const QStringList keys = store.Keys();
    const QStringList items = store.Items();
    QCOMPARE(keys, (QStringList{"A", "C", "B"}));
    QCOMPARE(items, (QStringList{"one", "3", "again"}));
    for (int position = 0; position < store.Count(); ++position) {
        QCOMPARE(store.keyAt(position), keys[position]);
        QCOMPARE(store.itemAt(position), items[position]);
    }
    QCOMPARE(store.indexOf("D"), -1);
    QVERIFY(!store.contains("D"));

    // Blanks are part of a key: nothing is trimmed.
    QCOMPARE(store.Add(" A", "x"), Result::Ok);
    QCOMPARE(store.Add("A ", "y"), Result::Ok);
    QCOMPARE(store.indexOf(" A"), 3);
    QCOMPARE(store.indexOf("A "), 4);
    QCOMPARE(store.itemAt(store.indexOf("A")), "one");
}

void TestSpeechDictionary::revisionGrowsWithEveryChange()
{
    SpeechDictionary store;
    quint64 last = store.revision();
    const auto changed = [&] {
        const bool grew = store.revision() > last;
        last = store.revision();
        return grew;
    };

    QCOMPARE(store.Add("K1", "a"), Result::Ok);
    QVERIFY(changed());
    store.SetItem("K1", "b");
    QVERIFY(changed());
    store.SetItem("K2", "c");
    QVERIFY(changed());
    QCOMPARE(store.Remove("K1"), Result::Ok);
    QVERIFY(changed());
    store.RemoveAll();
    QVERIFY(changed());

    QCOMPARE(store.Remove("K1"), Result::KeyNotFound);
    QVERIFY(!changed());
    store.RemoveAll();
    QVERIFY(!changed());
    QCOMPARE(store.Add("K3", "d"), Result::Ok);
    QVERIFY(changed());
    QCOMPARE(store.Add("K3", "e"), Result::DuplicateKey);
    QVERIFY(!changed());
    QCOMPARE(store.insertAt(0, "K4", "f"), Result::Ok);
    QVERIFY(changed());
    QCOMPARE(store.insertAt(0, "K4", "g"), Result::DuplicateKey);
    QVERIFY(!changed());

    // Swapping with a store that has seen more changes still moves forward.
    SpeechDictionary other;
    for (int i = 0; i < 50; ++i)
        other.SetItem("O", QString::number(i));
    store.swapRecords(other);
    QVERIFY(changed());
    QVERIFY(other.revision() >= 50);
    store.swapRecords(other);
    QVERIFY(changed());
}

void TestSpeechDictionary::holdsMaxRecords()
{
    QCOMPARE(SpeechDictionary::MaxRecords, 32767);

    SpeechDictionary store;
    for (int i = 0; i < SpeechDictionary::MaxRecords; ++i)
        QCOMPARE(store.Add(QStringLiteral("K%1").arg(i), QStringLiteral("T%1").arg(i)), Result::Ok);
    QCOMPARE(store.Count(), SpeechDictionary::MaxRecords);

    const QStringList keys = store.Keys();
    const QStringList items = store.Items();
    QCOMPARE(keys.size(), SpeechDictionary::MaxRecords);
    QCOMPARE(items.size(), SpeechDictionary::MaxRecords);
    for (int i = 0; i < SpeechDictionary::MaxRecords; ++i) {
        QCOMPARE(keys[i], QStringLiteral("K%1").arg(i));
        QCOMPARE(items[i], QStringLiteral("T%1").arg(i));
    }
    QCOMPARE(store.indexOf("K32766"), 32766);

    // Removing from the middle moves every later record up by one.
    QCOMPARE(store.Remove("K100"), Result::Ok);
    QCOMPARE(store.indexOf("K99"), 99);
    QCOMPARE(store.indexOf("K101"), 100);
    QCOMPARE(store.indexOf("K32766"), 32765);
    QCOMPARE(store.keyAt(32765), "K32766");

    store.RemoveAll();
    QCOMPARE(store.Count(), 0);
    QCOMPARE(store.Add("K5", "x"), Result::Ok);
    QCOMPARE(store.indexOf("K5"), 0);
}

void TestSpeechDictionary::addAllStopsAtFirstPresentKey_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("added");

    QTest::newRow("all new") << QStringList{u"K1"_qs} << QStringList{u"A"_qs, u"B"_qs, u"C"_qs} << 3;
    QTest::newRow("present key stops") << QStringList{u"K1"_qs, u"B"_qs}
                                       << QStringList{u"A"_qs, u"B"_qs, u"C"_qs} << 1;
    QTest::newRow("repeated in the list") << QStringList{}
                                          << QStringList{u"A"_qs, u"B"_qs, u"A"_qs, u"C"_qs} << 2;
    QTest::newRow("empty key present") << QStringList{QString()} << QStringList{u""_qs, u"X"_qs} << 0;
    QTest::newRow("nothing to add") << QStringList{u"K1"_qs} << QStringList{} << 0;
}

void TestSpeechDictionary::addAllStopsAtFirstPresentKey()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, keys);
    QFETCH(int, added);

    SpeechDictionary store;
    for (const QString &key : before)
        store.Add(key, u"old"_qs);
    const quint64 revision = store.revision();
    QCOMPARE(store.AddAll(std::vector<QString>(keys.cbegin(), keys.cend()), u"EMPTY"_qs), added);
    QCOMPARE(store.Keys(), before + keys.mid(0, added));
    QCOMPARE(store.revision() != revision, added > 0);
    for (qsizetype i = 0; i < added; ++i) {
        QCOMPARE(store.indexOf(keys[i]), int(before.size() + i));
        QCOMPARE(store.itemAt(int(before.size() + i)), u"EMPTY"_qs);
    }
    // The records added this way are found and removed like any other.
    if (added > 0) {
        QCOMPARE(store.Remove(keys.first()), Result::Ok);
        QCOMPARE(store.Add(keys.first(), u"again"_qs), Result::Ok);
        QCOMPARE(store.Keys().last(), keys.first());
    }
}

// Batches of keys into a store that already holds some of them: the same
// store as one Add per key would give.
void TestSpeechDictionary::addAllMatchesOneAddPerKey()
{
    QRandomGenerator random(7);
    SpeechDictionary batched;
    SpeechDictionary single;
    for (int round = 0; round < 300; ++round) {
        std::vector<QString> keys;
        const int count = int(random.bounded(60));
        for (int i = 0; i < count; ++i)
            keys.push_back(u"K"_qs + QString::number(random.bounded(2000)));
        const QString text = QString::number(round);
        int expected = 0;
        for (const QString &key : keys) {
            if (single.Add(key, text) != Result::Ok)
                break;
            ++expected;
        }
        QCOMPARE(batched.AddAll(keys, text), expected);
        if (random.bounded(3) == 0 && batched.Count() > 0) {
            const QString gone = batched.keyAt(int(random.bounded(batched.Count())));
            QCOMPARE(batched.Remove(gone), single.Remove(gone));
        }
        QCOMPARE(batched.Keys(), single.Keys());
        QCOMPARE(batched.Items(), single.Items());
    }
    for (int i = 0; i < single.Count(); ++i)
        QCOMPARE(batched.indexOf(single.keyAt(i)), i);
}

void TestSpeechDictionary::stampsRunningOutAreRenumbered()
{
    SpeechDictionary store;
    for (const char *key : {"K1", "K2", "K3"})
        store.Add(QString::fromLatin1(key), u"x"_qs);
    store.Remove(u"K2"_qs);
    store.m_nextStamp = std::numeric_limits<quint32>::max();

    QCOMPARE(store.Add(u"K4"_qs, u"y"_qs), Result::Ok);
    QCOMPARE(store.Add(u"K1"_qs, u"z"_qs), Result::DuplicateKey);
    QCOMPARE(store.Keys(), (QStringList{u"K1"_qs, u"K3"_qs, u"K4"_qs}));
    QCOMPARE(store.m_nextStamp, quint32(4));
    for (const char *key : {"K1", "K3", "K4"})
        QCOMPARE(store.indexOf(QString::fromLatin1(key)), int(store.Keys().indexOf(QString::fromLatin1(key))));
    QCOMPARE(store.Remove(u"K3"_qs), Result::Ok);
    QCOMPARE(store.Keys(), (QStringList{u"K1"_qs, u"K4"_qs}));

    store.m_nextStamp = std::numeric_limits<quint32>::max() - 1;
    QCOMPARE(store.AddAll({u"K5"_qs, u"K6"_qs}, u"z"_qs), 2);
    QCOMPARE(store.Keys(), (QStringList{u"K1"_qs, u"K4"_qs, u"K5"_qs, u"K6"_qs}));
    QCOMPARE(store.indexOf(u"K6"_qs), 3);
}

void TestSpeechDictionary::insertAtPlacesRecord_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");
    // Gaps left by removals, and none: stamps 1, 2, 3 in a row need renumbering.
    QTest::newRow("front") << "+K1:a +K2:b +K3:c" << 0 << "N:n K1:a K2:b K3:c";
    QTest::newRow("middle, no gap") << "+K1:a +K2:b +K3:c" << 1 << "K1:a N:n K2:b K3:c";
    QTest::newRow("into the removed place") << "+K1:a +K2:b +K3:c -K2" << 1 << "K1:a N:n K3:c";
    QTest::newRow("end") << "+K1:a +K2:b" << 2 << "K1:a K2:b N:n";
    QTest::newRow("past the end") << "+K1:a" << 7 << "K1:a N:n";
    QTest::newRow("before the front") << "+K1:a" << -3 << "N:n K1:a";
    QTest::newRow("empty store") << "" << 0 << "N:n";
    QTest::newRow("after clearing") << "+K1:a +K2:b ! +K3:c +K4:d" << 1 << "K3:c N:n K4:d";
}

void TestSpeechDictionary::insertAtPlacesRecord()
{
    QFETCH(QString, script);
    QFETCH(int, position);
    QFETCH(QString, expected);
    SpeechDictionary store;
    runScript(store, script);
    QCOMPARE(store.insertAt(position, "N", "n"), Result::Ok);
    QCOMPARE(contents(store), expected);
    // Every key is still found at its place, and later steps keep the order.
    const QStringList keys = store.Keys();
    for (qsizetype i = 0; i < keys.size(); ++i)
        QCOMPARE(store.indexOf(keys[i]), int(i));
    QCOMPARE(store.insertAt(0, "N", "x"), Result::DuplicateKey);
    QCOMPARE(store.Add("Z", "z"), Result::Ok);
    QCOMPARE(store.Remove("N"), Result::Ok);
    QCOMPARE(store.keyAt(store.Count() - 1), u"Z"_qs);
    QCOMPARE(store.Count(), int(keys.size()));
}

void TestSpeechDictionary::insertAtAfterStampsRunOut()
{
    SpeechDictionary store;
    runScript(store, "+K1:a +K2:b +K3:c");
    store.m_nextStamp = std::numeric_limits<quint32>::max();
    QCOMPARE(store.insertAt(3, "K4", "d"), Result::Ok);
    QCOMPARE(store.insertAt(1, "K5", "e"), Result::Ok);
    QCOMPARE(contents(store), u"K1:a K5:e K2:b K3:c K4:d"_qs);
    for (const char *key : {"K1", "K5", "K2", "K3", "K4"})
        QCOMPARE(store.indexOf(QString::fromLatin1(key)), int(store.Keys().indexOf(QString::fromLatin1(key))));
}

void TestSpeechDictionary::swapRecordsExchangesWholeStores()
{
    SpeechDictionary full;
    std::vector<QString> keys;
    for (int i = 0; i < SpeechDictionary::MaxRecords; ++i)
        keys.push_back(u"A%1_BOB"_qs.arg(i));
    QCOMPARE(full.AddAll(keys, u"EMPTY"_qs), SpeechDictionary::MaxRecords);
    full.SetItem(u"A7_BOB"_qs, u"seven"_qs);
    SpeechDictionary held;
    runScript(held, "+X:x");

    full.swapRecords(held);
    QCOMPARE(contents(full), u"X:x"_qs);
    QCOMPARE(held.Count(), SpeechDictionary::MaxRecords);
    QCOMPARE(held.itemAt(7), u"seven"_qs);
    QCOMPARE(held.indexOf(u"A32766_BOB"_qs), 32766);
    QVERIFY(!held.contains(u"X"_qs));
    QVERIFY(!full.contains(u"A0_BOB"_qs));

    // Each side goes on as the store it received.
    QCOMPARE(full.Add(u"Y"_qs, u"y"_qs), Result::Ok);
    QCOMPARE(held.Add(u"A0_BOB"_qs, u"again"_qs), Result::DuplicateKey);
    QCOMPARE(held.Remove(u"A0_BOB"_qs), Result::Ok);
    QCOMPARE(held.insertAt(0, u"A0_BOB"_qs, u"back"_qs), Result::Ok);
    QCOMPARE(held.keyAt(0), u"A0_BOB"_qs);
    held.swapRecords(full);
    QCOMPARE(contents(held), u"X:x Y:y"_qs);
    QCOMPARE(full.itemAt(0), u"back"_qs);
    QCOMPARE(full.Count(), SpeechDictionary::MaxRecords);
}

// The store against a plain list of pairs, over many random steps: on a small key set,
// so keys are removed and re-added often, and on a large one that is rarely cleared,
// so the key index holds thousands of keys and removes them from the middle of its
// probe runs.
void TestSpeechDictionary::matchesPlainListUnderRandomWork_data()
{
    QTest::addColumn<int>("keySet");
    QTest::addColumn<int>("clearOneIn");
    QTest::newRow("small key set") << 40 << 10;
    QTest::newRow("large key set") << 3000 << 20000;
}

void TestSpeechDictionary::matchesPlainListUnderRandomWork()
{
    QFETCH(int, keySet);
    QFETCH(int, clearOneIn);
    QRandomGenerator random(20240229);
    SpeechDictionary store;
    QList<std::pair<QString, QString>> model;
    const auto modelIndex = [&](const QString &key) {
        for (qsizetype i = 0; i < model.size(); ++i) {
            if (model[i].first == key)
                return int(i);
        }
        return -1;
    };

    for (int step = 0; step < 20000; ++step) {
        const QString key = random.bounded(8) == 0 ? QString() : QString::number(random.bounded(keySet));
        const QString text = QString::number(step);
        const int at = modelIndex(key);
        if (random.bounded(clearOneIn) == 0) {
            store.RemoveAll();
            model.clear();
            continue;
        }
        switch (random.bounded(10)) {
        case 0:
        case 1:
        case 2:
        case 3:
            QCOMPARE(store.Remove(key), at < 0 ? Result::KeyNotFound : Result::Ok);
            if (at >= 0)
                model.removeAt(at);
            break;
        case 4:
            if (at < 0) {
                const int position = int(random.bounded(int(model.size()) + 1));
                QCOMPARE(store.insertAt(position, key, text), Result::Ok);
                model.insert(position, {key, text});
            } else {
                QCOMPARE(store.insertAt(0, key, text), Result::DuplicateKey);
            }
            break;
        case 5:
            store.SetItem(key, text);
            if (at >= 0)
                model[at].second = text;
            else
                model.append({key, text});
            break;
        default:
            QCOMPARE(store.Add(key, text), at < 0 ? Result::Ok : Result::DuplicateKey);
            if (at < 0)
                model.append({key, text});
            break;
        }
        QCOMPARE(store.Count(), int(model.size()));
        QCOMPARE(store.indexOf(key), modelIndex(key));
        if (step % 1000 == 0) {
            for (qsizetype i = 0; i < model.size(); ++i)
                QCOMPARE(store.indexOf(model[i].first), int(i));
        }
    }
    for (qsizetype i = 0; i < model.size(); ++i) {
        QCOMPARE(store.keyAt(int(i)), model[i].first);
        QCOMPARE(store.itemAt(int(i)), model[i].second);
    }
}

QTEST_GUILESS_MAIN(TestSpeechDictionary)
#include "tst_speechdictionary.moc"
