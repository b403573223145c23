// A long, seeded run of random user actions on the real windows. After every
// action the program must be in a sound state: one working window visible,
// both lists pairing with the store, no box left open, and every save holding
// exactly the store's records. Now and then every step is undone, which must
// give back the records of the run's start, and redone, which must give back
// the records before. A failure prints the seed and the actions.
//
// Replay: CINDRAL_SOAK_SEED=<seed> CINDRAL_SOAK_ACTIONS=<n> tst_soak

#include "guitest.h"

#include "document/recordlistmodel.h"
#include "document/speechdocument.h"
#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmhelp.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"
#include "windows/services/recovery.h"
#include "windowstate.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace GuiTest;

namespace {

// The bytes a speech file must hold, built without the program's writer:
// Windows-1252 is Latin-1 but for 0x80 to 0x9F.
std::optional<QByteArray> expectedFile(const records::SpeechDictionary &store)
{
    // Entry i of the table is the character written as byte 0x80 + i. The table is searched before
    // the Latin-1 range test in put, so an entry found here takes its table byte.
    static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QByteArray bytes;
    // Appends text to bytes one character at a time. It returns false at the first character that
    // has no single-byte form; what was already appended stays, but the caller then drops the
    // whole result.
    const auto put = [&](const QString &text) {
        for (QChar c : text) {
            const char16_t u = c.unicode();
            const auto at = std::find(std::begin(high), std::end(high), u);
            // The byte is 0x80 plus the index where the character was found: index 0 gives 0x80
            // and index 31 gives 0x9F.
            if (at != std::end(high))
                bytes += char(0x80 + (at - std::begin(high)));
            else if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
                bytes += char(u);
            else
                return false;
        }
        return true;
    };
    // Each record becomes key, " = { ", item and "}\r\n", in store order. A store holding K with
    // item "changed" must therefore give "K = { changed}\r\n".
    for (int i = 0; i < store.Count(); ++i) {
        if (!put(store.keyAt(i)) || !put(u" = { "_qs) || !put(store.itemAt(i)) || !put(u"}\r\n"_qs))
            return std::nullopt;
    }
    // An empty store gives an empty byte array, not nullopt, so a save of no records must write a
    // file of zero length.
    return bytes;
}

// The help window, if one is open now; looking for it does not make one.
frmHelp *helpWindow()
{
    // The first frmHelp found is returned even if it is hidden, so callers test isVisible
    // themselves.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *help = qobject_cast<frmHelp *>(window))
            return help;
    }
    return nullptr;
}

} // namespace

// One data row per seed. Every random pick in act, randomTyping and clickSomeRow draws from
// m_random, which randomUse seeds from the row.
class tst_Soak : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at test locations, so the run stays away from the user's own
    // settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup()
    {
        // The keeper goes before the forms are reset, the same order start() and randomUse use.
        m_keeper.reset();
        Forms::reset();
    }
    void randomUse_data();
    void randomUse();

private:
    void act();
    QString check();
    QString undoEverything();
    void start();
    QString randomTyping();
    void clickSomeRow(ListBox *list);

    QRandomGenerator m_random;
    QStringList m_actions;
    // Points at the FakeUiServices on randomUse's stack and is null outside a run. Answers and
    // save paths are queued on it before any action that may ask.
    FakeUiServices *m_ui = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The path of the last Ctrl+S whose file check() must compare with the store. It is empty when
    // the save was cancelled or refused, and once it has been checked.
    QString m_savedTo;
    // Counts the starts of the program in one data row, for the closing report.
    int m_runs = 0;
    // Each run of the program keeps its own recovery journal.
    std::unique_ptr<RecoveryKeeper> m_keeper;
};

void tst_Soak::randomUse_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("actions");
    // qEnvironmentVariableIntValue gives 0 for a value that is not a number, and such a run then
    // performs no actions.
    const int actions = qEnvironmentVariableIsSet("CINDRAL_SOAK_ACTIONS")
                            ? qEnvironmentVariableIntValue("CINDRAL_SOAK_ACTIONS")
                            : 6000;
    // A given seed replaces the four built-in rows, so one failing run can be replayed alone.
    if (qEnvironmentVariableIsSet("CINDRAL_SOAK_SEED")) {
        // toUInt gives 0 for a value that is not a number, so a malformed seed runs as seed 0.
        const quint32 seed = qEnvironmentVariable("CINDRAL_SOAK_SEED").toUInt();
        QTest::addRow("seed %u", seed) << seed << actions;
        return;
    }
    for (quint32 seed : {20261213u, 1u, 77u, 4099u})
        QTest::addRow("seed %u", seed) << seed << actions;
}

void tst_Soak::start()
{
    // Each start makes a new keeper over the same journals folder under m_dir, and the old one is
    // gone before the forms are reset.
    m_keeper.reset();
    Forms::reset();
    m_keeper = std::make_unique<RecoveryKeeper>(m_dir->filePath(u"journals"_qs));
    m_keeper->start();
    Forms::show(Forms::splash());
    ++m_runs;
}

QString tst_Soak::randomTyping()
{
    // The alphabet includes a character outside Windows-1252, for which expectedFile gives
    // nullopt. A save of such a record must be refused with a message, or check() reports a
    // mismatch.
    static const QString alphabet =
        u"abcXYZ019_!?\"-.,/;`'[]\\= \u00e9\u00df\u20ac\u4e00+e"_qs;
    QString text;
    // Gives a length of 0 to 4, so typing nothing is possible.
    const int length = int(m_random.bounded(5));
    for (int i = 0; i < length; ++i)
        text += alphabet[m_random.bounded(int(alphabet.size()))];
    return text;
}

void tst_Soak::clickSomeRow(ListBox *list)
{
    const int rows = list->model()->rowCount();
    // An empty list still gets a click, so clicks on nothing are exercised too.
    if (rows == 0) {
        click(list);
        return;
    }
    // Only the first 12 rows are picked from. scrollTo comes first so that the row is on screen
    // for clickRow.
    const int row = int(m_random.bounded(std::min(rows, 12)));
    list->scrollTo(list->model()->index(row, 0));
    clickRow(list, row);
}

void tst_Soak::act()
{
    // Takes the last visible of the three forms, and a visible help window overrides it. check()
    // requires exactly one to be visible.
    QWidget *visible = nullptr;
    for (QWidget *w : {static_cast<QWidget *>(Forms::who()), static_cast<QWidget *>(Forms::addnode()),
                       static_cast<QWidget *>(Forms::editor())}) {
        if (w->isVisible())
            visible = w;
    }
    if (frmHelp *help = helpWindow(); help && help->isVisible())
        visible = help;
    Q_ASSERT(visible);

    const auto note = [&](const QString &what) { m_actions << what; };
    const auto typeInto = [&](QWidget *field) {
        const QString text = randomTyping();
        note(u"type '%1' into %2"_qs.arg(text, field->objectName()));
        click(field);
        type(field, text);
    };
    const auto press = [&](QWidget *button) {
        note(u"click %1"_qs.arg(button->objectName()));
        click(button);
    };
    // New and "Clear Database" ask about unsaved records: any answer, a save to a side file.
    const auto answerClearing = [&](bool clearing) {
        if (!clearing)
            return;
        // bounded(3) gives 0, 1 or 2, and each is cast straight to UiServices::Answer.
        const int answer = int(m_random.bounded(3));
        note(u"answering %1 to a question about unsaved records"_qs.arg(answer));
        m_ui->answers.enqueue(UiServices::Answer(answer));
        // The side path is queued in case the answer leads to a save dialog.
        m_ui->savePaths.enqueue(m_dir->filePath(u"on-clear.txt"_qs));
    };
    const auto close = [&](QWidget *form) {
        const int answer = int(m_random.bounded(3));
        note(u"close %1 answering %2"_qs.arg(form->objectName()).arg(answer));
        m_ui->answers.enqueue(UiServices::Answer(answer));
        m_ui->savePaths.enqueue(m_dir->filePath(u"on-close.txt"_qs));
        form->close();
        // Answers and paths left unused are dropped, so they cannot feed a later, unrelated
        // question.
        m_ui->answers.clear();
        m_ui->savePaths.clear();
    };

    // Out of 100: 0 to 1 closes the window (2%), 2 to 5 presses Tab (4%), and the rest acts on the
    // visible form.
    const int pick = int(m_random.bounded(100));
    if (pick < 2) {
        close(visible);
        return;
    }
    if (pick < 6) {
        note(u"Tab"_qs);
        key(visible, Qt::Key_Tab);
        return;
    }

    if (auto *who = qobject_cast<frmWho *>(visible)) {
        // Cases 3 and 4 both fall to Done, so Done is pressed 2 times in 5.
        switch (m_random.bounded(5)) {
        case 0: typeInto(who->txtName()); break;
        case 1: press(who->Option1(int(m_random.bounded(3)))); break;
        case 2: press(who->chkBoss()); break;
        default:
            // Half the time the name is set straight to one of N0 to N3, so Done often sees a name
            // that was already used.
            if (m_random.bounded(2))
                who->txtName()->setText(u"N"_qs + QString::number(m_random.bounded(4)));
            press(who->cmdDone());
        }
    } else if (auto *addnode = qobject_cast<frmAddnode *>(visible)) {
        // Cases 3 to 6 all press cmdAddit, so it is pressed 4 times in 7.
        switch (m_random.bounded(7)) {
        case 0: typeInto(addnode->txtPrefix()); break;
        case 1:
            note(u"count field"_qs);
            click(addnode->txtNumAdd());
            // bounded(-1, 4) gives -1 to 3, so the count field also gets a negative number and
            // zero.
            type(addnode, QString::number(m_random.bounded(-1, 4)));
            break;
        case 2: press(addnode->Option1(int(m_random.bounded(6)))); break;
        case 3: press(addnode->chkWindowed()); break;
        default: press(addnode->cmdAddit());
        }
    } else if (auto *editor = qobject_cast<frmSelect *>(visible)) {
        static const char *buttons[] = {"cmdAdd", "cmdRemove", "cmdRemoveAll", "cmdAddEm",
                                        "cmdNewGuy", "cmdSeeit"};
        static const Qt::Key shortcuts[] = {Qt::Key_N, Qt::Key_S, Qt::Key_D, Qt::Key_G, Qt::Key_A};
        // Undo is listed twice, so it is picked twice as often as redo.
        static const char *history[] = {"undoAction", "undoAction", "redoAction"};
        // Out of 16: 0 to 2 clicks lstKeys, 3 lstItems, 4 to 5 types, 6 to 9 presses buttons, 10
        // to 12 uses shortcuts, 13 opens a menu, and 14 to 15 sends history keys.
        const int choice = int(m_random.bounded(16));
        if (choice < 3) {
            note(u"row of lstKeys"_qs);
            clickSomeRow(editor->lstKeys());
        } else if (choice < 4) {
            note(u"row of lstItems"_qs);
            clickSomeRow(editor->lstItems());
        } else if (choice < 6) {
            typeInto(editor->txtValue());
        } else if (choice < 10) {
            // cmdRemoveAll is kept only 1 time in 4, so each button choice ends in clearing with
            // chance 1/6 × 1/4 = 1/24.
            const char *name = buttons[m_random.bounded(int(std::size(buttons)))];
            // Clearing is rare in real use; keep records around most of the time.
            if (qstrcmp(name, "cmdRemoveAll") == 0 && m_random.bounded(4))
                name = "cmdAdd";
            answerClearing(qstrcmp(name, "cmdRemoveAll") == 0);
            press(editor->findChild<QPushButton *>(QString::fromLatin1(name)));
            // Leftover answers are dropped, as in close.
            m_ui->answers.clear();
            m_ui->savePaths.clear();
        } else if (choice < 13) {
            const Qt::Key key = shortcuts[m_random.bounded(int(std::size(shortcuts)))];
            if (key == Qt::Key_S) {
                // A quarter of the saves cancel the dialog by queueing nullopt. The others delete
                // speech.txt first, so a stale file from an earlier save cannot pass the check.
                const bool cancel = m_random.bounded(4) == 0;
                m_savedTo = cancel ? QString() : m_dir->filePath(u"speech.txt"_qs);
                m_ui->savePaths.enqueue(cancel ? std::nullopt : std::optional<QString>(m_savedTo));
                QFile::remove(m_savedTo);
            }
            note(u"Ctrl+%1"_qs.arg(QKeySequence(key).toString()));
            answerClearing(key == Qt::Key_N);
            // The message count before the keypress tells whether the save was refused.
            const int before = int(m_ui->messages.size());
            GuiTest::key(editor, key, Qt::ControlModifier);
            if (key == Qt::Key_N) {
                m_ui->answers.clear();
                m_ui->savePaths.clear();
            }
            if (key == Qt::Key_S && !m_savedTo.isEmpty() && m_ui->messages.size() != before)
                m_savedTo.clear(); // refused with a message; nothing to compare
        } else if (choice >= 14) {
            // The editor's keys: in the value box they undo typing, elsewhere a change of the store.
            const char *name = history[m_random.bounded(int(std::size(history)))];
            note(u"keys of %1"_qs.arg(QLatin1StringView(name)));
            // The shortcut goes through the window rather than trigger(), so the widget that has
            // focus decides what it does.
            QTest::keySequence(windowOf(editor), editor->findChild<QAction *>(QString::fromLatin1(name))->shortcut());
        } else {
            static const char *items[] = {"aboutit", "getEmail", "visitPage"};
            const char *name = items[m_random.bounded(3)];
            note(u"menu %1"_qs.arg(QLatin1StringView(name)));
            editor->findChild<QAction *>(QString::fromLatin1(name))->trigger();
        }
    } else if (auto *help = qobject_cast<frmHelp *>(visible)) {
        if (m_random.bounded(2))
            press(help->cmdOk());
        else
            close(help);
    }
}

QString tst_Soak::check()
{
    // Any modal widget still active after an action fails the check.
    if (QApplication::activeModalWidget())
        return u"a box is left open"_qs;

    int working = 0;
    for (QWidget *w : {static_cast<QWidget *>(Forms::who()), static_cast<QWidget *>(Forms::addnode()),
                       static_cast<QWidget *>(Forms::editor())})
        working += w->isVisible();
    if (frmHelp *help = helpWindow())
        working += help->isVisible();
    if (working != 1)
        return u"%1 working windows are visible"_qs.arg(working);

    frmSelect *editor = Forms::editor();
    const records::SpeechDictionary &store = editor->mMyDictionary();
    // Each list must have one row per record, and row n must show key n or item n through
    // RecordRole.
    for (ListBox *list : {editor->lstKeys(), editor->lstItems()}) {
        const QAbstractItemModel *model = list->model();
        if (model->rowCount() != store.Count())
            return u"%1 has %2 rows for %3 records"_qs.arg(list->objectName()).arg(model->rowCount()).arg(store.Count());
        const bool keys = list == editor->lstKeys();
        for (int row = 0; row < store.Count(); ++row) {
            const QString shown = model->index(row, 0).data(RecordListModel::RecordRole).toString();
            if (shown != (keys ? store.keyAt(row) : store.itemAt(row)))
                return u"row %1 of %2 does not pair with the store"_qs.arg(row).arg(list->objectName());
        }
    }

    // Once written, the journal holds exactly what the windows and the store
    // show; it exists whenever records are unsaved or a draft is under Value,
    // and never when nothing is.
    m_keeper->checkNow();
    // The check is awaited, so the journal on disk reflects the state after this action before it
    // is read.
    m_keeper->waitForWrites();
    const QString journal = m_keeper->journalPath();
    if (QFile::exists(journal)) {
        const records::JournalReadResult read = records::ReadJournal(journal);
        if (!read.ok())
            return u"the journal cannot be read: %1"_qs.arg(read.problem);
        // Written as !(==), so only operator== is needed on the state.
        if (!(read.state == WindowState::shown()))
            return u"the journal holds\n%1\nbut the windows show\n%2"_qs.arg(
                WindowState::describe(read.state), WindowState::describe(WindowState::shown()));
    } else if (Forms::document()->hasUnsavedRecords()) {
        return u"records are unsaved but there is no journal"_qs;
    } else if (editor->hasValueDraft()) {
        return u"text typed under Value is not stored but there is no journal"_qs;
    }
    // An empty value box with nothing unsaved must have no journal, whatever was read above.
    if (!Forms::document()->hasUnsavedRecords() && editor->txtValue()->document()->isEmpty() && QFile::exists(journal))
        return u"a journal is kept with nothing to lose"_qs;

    if (!m_savedTo.isEmpty()) {
        // exchange empties m_savedTo, so each save is compared only once.
        const QString path = std::exchange(m_savedTo, QString());
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return u"the save wrote no file"_qs;
        // A store that cannot be encoded, where expected is nullopt, also counts as a mismatch.
        if (std::optional<QByteArray> expected = expectedFile(store); !expected || *expected != file.readAll())
            return u"the saved file does not hold the store's records"_qs;
    }
    return {};
}

QString tst_Soak::undoEverything()
{
    frmSelect *editor = Forms::editor();
    // At HistoryLimit steps or more, older steps may already be gone, so the round trip is
    // skipped.
    const QUndoStack *steps = Forms::document()->undoStack();
    // Older steps than the history keeps are gone; the start is out of reach then.
    if (steps->count() >= SpeechDocument::HistoryLimit)
        return {};
    const records::SpeechDictionary &store = editor->mMyDictionary();
    const QStringList keys = store.Keys();
    const QStringList items = store.Items();
    const bool unsaved = Forms::document()->hasUnsavedRecords();
    // The index is kept so that redo stops there, leaving undone any steps the user had undone.
    const int index = steps->index();
    auto *undo = editor->findChild<QAction *>(u"undoAction"_qs);
    auto *redo = editor->findChild<QAction *>(u"redoAction"_qs);
    // Goes through the actions, the same path as the menu and the shortcuts.
    while (steps->canUndo())
        undo->trigger();
    if (!store.Keys().isEmpty() || !store.Items().isEmpty())
        return u"undoing every step leaves %1 records of a run that began with none"_qs.arg(store.Count());
    // Back to where the user was, steps undone before left undone.
    while (steps->index() < index)
        redo->trigger();
    if (store.Keys() != keys || store.Items() != items)
        return u"redoing every step does not give back the records"_qs;
    // The saved state must round-trip as well: a store that was unsaved must come back unsaved.
    if (Forms::document()->hasUnsavedRecords() != unsaved)
        return u"undoing and redoing every step changed the saved state"_qs;
    return {};
}

void tst_Soak::randomUse()
{
    QFETCH(quint32, seed);
    QFETCH(int, actions);
    // Seeding per row makes each row's sequence depend on its seed alone.
    m_random.seed(seed);
    m_actions.clear();
    m_runs = 0;
    FakeUiServices ui;
    m_ui = &ui;
    m_dir = std::make_unique<QTemporaryDir>();
    start();

    for (int done = 0; done < actions; ++done) {
        act();
        // Runs the round trip after every 150th action (done 149, 299, and so on) and right before
        // a restart.
        if (done % 150 == 149 || Forms::programEnded()) {
            m_actions << u"-- undo every step, then redo them"_qs;
            if (const QString problem = undoEverything(); !problem.isEmpty())
                QFAIL(qPrintable(u"After action %1 of seed %2: %3\nReplay: CINDRAL_SOAK_SEED=%2 CINDRAL_SOAK_ACTIONS=%4\nLast actions:\n  %5"_qs
                                     .arg(done + 1).arg(seed).arg(problem).arg(done + 1)
                                     .arg(m_actions.mid(std::max<qsizetype>(0, m_actions.size() - 40)).join(u"\n  "_qs))));
        }
        if (Forms::programEnded()) {
            m_actions << u"-- the program ended; start again"_qs;
            // The end path hides everything and asks nothing more.
            for (QWidget *w : QApplication::topLevelWidgets())
                QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
            // A normal end leaves no journal behind.
            m_keeper->finish();
            // finish() has to run before this test of the journals folder.
            QVERIFY(QDir(m_dir->filePath(u"journals"_qs)).isEmpty());
            start();
        }
        const QString problem = check();
        if (!problem.isEmpty()) {
            // Only the last 40 actions are printed. The replay line gives done + 1 as the count,
            // so a replay stops at the failing action.
            const QStringList last = m_actions.mid(std::max<qsizetype>(0, m_actions.size() - 40));
            QFAIL(qPrintable(u"After action %1 of seed %2: %3\nReplay: CINDRAL_SOAK_SEED=%2 CINDRAL_SOAK_ACTIONS=%4\nLast actions:\n  %5"_qs
                                 .arg(done + 1).arg(seed).arg(problem).arg(done + 1)
                                 .arg(last.join(u"\n  "_qs))));
        }
        // Keep the store from growing without end: long runs stay quick. As a
        // step of its own, so that undoing every step still reaches the start.
        if (frmSelect *editor = Forms::editor(); editor->mMyDictionary().Count() > 300) {
            m_actions << u"-- the store is emptied"_qs;
            // The store is emptied through replaceAll, which makes the emptying a step of its own.
            Forms::document()->replaceAll({}, u"Empty"_qs);
        }
    }
    qInfo("seed %u: %d actions survived, %d runs of the program, %d messages answered", seed,
          actions, m_runs, int(ui.messages.size()));
    // The teardown order matches cleanup: keeper first, then forms.
    m_keeper.reset();
    Forms::reset();
    m_ui = nullptr;
}

QTEST_MAIN(tst_Soak)
#include "tst_soak.moc"
