// The recovery journal of a run's unsaved work: kept while there is something
// to lose, owned by one running copy, offered at the next start when its copy
// is gone, and written when the program is told to end.

#include "guitest.h"

#include "document/speechdocument.h"
#include "records/recoveryjournal.h"
#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"
#include "windows/services/recovery.h"
#include "windowstate.h"

#include <QAction>
#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace GuiTest;
using records::RecoveryState;
using Answer = UiServices::Answer;

// Registers RecoveryState with Qt's meta-type system so that it can be held in a QVariant.
Q_DECLARE_METATYPE(records::RecoveryState)

namespace {

// When ChildFolder is set, main runs childMain with the variable's value as the journal folder.
// ChildQuits makes that child leave its event loop by itself.
constexpr char ChildFolder[] = "CINDRAL_RECOVERY_CHILD";
constexpr char ChildQuits[] = "CINDRAL_RECOVERY_CHILD_QUITS";
// The text left unstored in the value box. Its curly quotes, no-break space, line break and brace
// text must all come back unchanged from a journal.
const QString TypedValue = u"Typed \u201cjust now\u201d,\u00a0not stored\n} = { "_qs;

// The program's first road: a character, a batch of three, one stored text,
// and a further text typed but not stored.
void typeSomeRecords()
{
    // The splash is shown first so that the character window follows it as it does in a real run.
    Forms::show(Forms::splash());
    frmWho *who = Forms::who();
    who->txtName()->setText(u"Bob"_qs);
    click(who->cmdDone());
    click(Forms::addnode()->txtNumAdd());
    // A batch of three records under the add window's prefix.
    Forms::addnode()->txtNumAdd()->setText(u"3"_qs);
    click(Forms::addnode()->cmdAddit());
    frmSelect *editor = Forms::editor();
    // Row 1 is selected, so cmdAdd stores the text into the second of the three records.
    clickRow(editor->lstKeys(), 1);
    editor->txtValue()->setPlainText(u"Typed \u201cjust now\u201d\nand not saved"_qs);
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
    // Left in the value box only, never stored, so the journal has to carry it as the editor's
    // value.
    editor->txtValue()->setPlainText(TypedValue);
}

// What typeSomeRecords leaves, written out by hand.
RecoveryState typedState()
{
    // The three keys a batch of three gives for BOB. The stored text has its line break as CR LF,
    // while the editor field keeps TypedValue with '\n'.
    RecoveryState state;
    state.keys = {u"A0_BOB_RANDOM__GOOD_F"_qs, u"A1_BOB_RANDOM__GOOD_F"_qs, u"A2_BOB_RANDOM__GOOD_F"_qs};
    state.texts = {u"EMPTY"_qs, u"Typed \u201cjust now\u201d\r\nand not saved"_qs, u"EMPTY"_qs};
    state.addnode = records::AddnodeFields{{u"BOB"_qs, u"GOOD"_qs, {}}, 0, false, u"A"_qs, u"3"_qs};
    state.editor = records::EditorFields{{u"BOB"_qs, u"GOOD"_qs, {}}, u"A"_qs, TypedValue};
    state.characterNamed = true;
    return state;
}

// A state unlike anything the windows start with: every field differs.
RecoveryState otherState(int records)
{
    // Every key and text carries its index, a non-ASCII letter, a character outside the Basic
    // Multilingual Plane, CR LF and brace text. The add and editor fields hold values the windows
    // do not start with, so a partial restore shows up as a difference.
    RecoveryState state;
    for (int i = 0; i < records; ++i) {
        state.keys << u"Q%1_\u00c9VE_BOSS_QUEST__BAD_W"_qs.arg(i);
        state.texts << u"line one\r\n} = { \U0001F600 %1"_qs.arg(i);
    }
    state.addnode = records::AddnodeFields{{u"\u00c9VE"_qs, u"BAD"_qs, u"_BOSS"_qs}, 2, true, u"q"_qs, u"7"_qs};
    state.editor = records::EditorFields{{u"\u00c9VE"_qs, u"BAD"_qs, u"_BOSS"_qs}, u"Q"_qs, u"half a\nthought"_qs};
    state.characterNamed = true;
    return state;
}

RecoveryState shownState()
{
    // What the running windows show at this moment, read back as a state, so that it can be
    // compared with a journal.
    return WindowState::shown();
}

using WindowState::describe;

// Both arguments are evaluated once into copies and compared with ==. On a difference, both states
// are printed through describe.
#define COMPARE_STATE(actual, expected)                                                            \
    do {                                                                                           \
        const RecoveryState a_ = (actual), e_ = (expected);                                        \
        if (!(a_ == e_))                                                                           \
            QFAIL(qPrintable(u"states differ\nactual: "_qs + describe(a_) + u"\nexpected: "_qs     \
                             + describe(e_)));                                                     \
    } while (false)

bool setModified(const QString &path, const QDateTime &time)
{
    // Opened ReadWrite because QFileDevice::setFileTime works only on an open file, and ReadWrite
    // does not truncate it. The function returns false if either the open or the time change
    // fails.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// A lock as a killed copy leaves it: its process is gone.
bool leaveCrashedLock(const QString &journal, const QByteArray &pid = "999999999")
{
    // A real lock is taken so that QLockFile writes its usual contents. The unlock then deletes
    // the file, and the contents are written back with the first line, the pid, replaced.
    QLockFile lock(journal + u".lock"_qs);
    // With a timeout of 0 this fails at once if a lock is already held, and the caller gets false.
    if (!lock.tryLock(0))
        return false;
    QFile lockFile(journal + u".lock"_qs);
    if (!lockFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray contents = lockFile.readAll();
    lockFile.close();
    lock.unlock();
    // mid drops everything up to the first newline, so only the pid line changes. With no newline,
    // indexOf gives -1 and mid(0) keeps everything, so the new pid line is put in front of the old
    // contents.
    return GuiTest::writeFile(lockFile.fileName(), pid + '\n' + contents.mid(contents.indexOf('\n') + 1));
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are included and the list is sorted by name, so "x.journal" comes before
    // "x.journal.lock".
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A process environment whose home and data folders are all under `root`.
QProcessEnvironment privateEnvironment(const QString &root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets a child run without a display.
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    // Every home and XDG folder points below root, so a child's standard paths, and with them its
    // journal and lock, stay inside the temporary folder.
    environment.insert(u"HOME"_qs, root + u"/home"_qs);
    environment.insert(u"XDG_DATA_HOME"_qs, root + u"/data"_qs);
    environment.insert(u"XDG_CONFIG_HOME"_qs, root + u"/config"_qs);
    environment.insert(u"XDG_CACHE_HOME"_qs, root + u"/cache"_qs);
    environment.insert(u"XDG_RUNTIME_DIR"_qs, root + u"/runtime"_qs);
    QDir().mkpath(root + u"/runtime"_qs);
    // Qt expects the runtime folder to be readable and writable by its owner only, hence 0700.
    QFile::setPermissions(root + u"/runtime"_qs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return environment;
}

// The lock files under `folder`, at any depth.
QStringList locksUnder(const QString &folder)
{
    QStringList locks;
    // Searches every depth below root, because the real program's data folder is found only from
    // where its lock appears.
    QDirIterator it(folder, {u"*.journal.lock"_qs}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        locks << it.next();
    return locks;
}

// The child: the real windows with a keeper, records typed, and then waits
// for its end; it says "ready" once the work is typed.
int childMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    FakeUiServices ui;
    // The keeper works in the folder named by ChildFolder and keeps its journal if the run ends
    // abruptly.
    RecoveryKeeper keeper(qEnvironmentVariable(ChildFolder));
    keeper.start();
    keeper.keepJournalAtAbruptEnd();
    typeSomeRecords();
    // A zero-time single shot runs once the event loop has started, after the typing. Qt::endl
    // flushes "ready" so that the parent sees it through the pipe.
    QTimer::singleShot(0, [] {
        QTextStream(stdout) << "ready" << Qt::endl;
        // The event loop ends with no window closed, as at the desktop session's end.
        if (qEnvironmentVariableIsSet(ChildQuits))
            QCoreApplication::exit(0);
    });
    const int result = app.exec();
    // finish runs only when the windows ended the program. An end signal or a bare exit skips it,
    // so the journal and its state stay on disk.
    if (Forms::programEnded())
        keeper.finish();
    // The forms are reset once the event loop has ended.
    Forms::reset();
    return result;
}

} // namespace

class tst_Recovery : public QObject, private WindowsTest
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void journalHoldsWindowsAndStore();
    void writtenSoonAfterAChange_data();
    void writtenSoonAfterAChange();
    void unchangedStateIsNotWrittenAgain();
    void nothingUnsavedNoJournal();
    void typedTextAloneIsKept();
    void saveRemovesJournalAtOnce();
    void normalEndRemovesJournal();
    void offersOrphanedJournal_data();
    void offersOrphanedJournal();
    void recoveredProfileMakesRightKeys();
    void liveCopysJournalIsNeverTouched();
    void severalOrphansOneAfterTheOther();
    void damagedJournalIsSetAside();
    void unwritableJournalIsReportedOnce_data();
    void unwritableJournalIsReportedOnce();
    void failureAfterARecoveryIsToldAgain();
    void draftKeepsJournalThroughASave();
    void closingWithADraftAsks_data();
    void closingWithADraftAsks();
    void endSignalWritesJournal_data();
    void endSignalWritesJournal();
    void realProgramLeavesLiveCopysJournal();
    void realProgramKeepsOfferedJournalOnSigterm();
    void conflictingJournalsAreShownAndKept();
    void recordsBeyondTheLimitStayInTheirJournal();
    void hostileJournalFolder();
    void lockNamingOwnPidIsStale();
    void vanishedLockIsTakenAgain_data();
    void vanishedLockIsTakenAgain();

private:
    // A "data" folder under a fresh temporary folder. It does not exist until writeOrphan or
    // something else creates it.
    QString folder() const { return m_dir->filePath(u"data"_qs); }
    // Returns the journal's path, or an empty string if either the write or the lock fails;
    // callers check for the empty string.
    QString writeOrphan(const RecoveryState &state, const QString &name) const
    {
        const QString path = QDir(folder()).filePath(u"journal-%1.journal"_qs.arg(name));
        QDir().mkpath(folder());
        // As a killed copy leaves it: the journal and its lock.
        return records::WriteJournal(state, path).ok() && leaveCrashedLock(path) ? path : QString();
    }

    // Replaced in every init. The unique_ptr destroys the previous QTemporaryDir, which removes
    // that folder, so each test starts with nothing in its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Recovery::init()
{
    openWindows();
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_Recovery::cleanup()
{
    closeWindows();
}

void tst_Recovery::journalHoldsWindowsAndStore()
{
    RecoveryKeeper keeper(folder());
    keeper.start();
    typeSomeRecords();
    // checkNow makes the keeper look at once, and waitForWrites holds until the resulting write
    // has finished.
    keeper.checkNow();
    keeper.waitForWrites();
    const records::JournalReadResult read = records::ReadJournal(keeper.journalPath());
    QCOMPARE(read.status, records::JournalReadResult::Status::Read);
    COMPARE_STATE(read.state, typedState());
    // The journal matches both the hand-written state and what the windows show.
    COMPARE_STATE(read.state, shownState());
    // Only the journal and its lock are in the folder.
    const QString name = QFileInfo(keeper.journalPath()).fileName();
    // Only the journal and its lock remain in the folder, with no temporary files left over.
    QCOMPARE(filesIn(folder()), (QStringList{name, name + u".lock"_qs}));
}

void tst_Recovery::writtenSoonAfterAChange_data()
{
    // Each row makes one change after a first journal was already written. The journal must then
    // come to match the windows again.
    QTest::addColumn<std::function<void()>>("change");

    QTest::newRow("store") << std::function<void()>([] {
        Forms::document()->removeRecord(u"A0_BOB_RANDOM__GOOD_F"_qs);
        Forms::editor()->ListKeys();
        Forms::editor()->ListItems();
    });
    // Stores a text without redrawing the editor's lists, and the journal must still catch up.
    QTest::newRow("store, no redraw") << std::function<void()>([] {
        Forms::document()->storeText(u"A2_BOB_RANDOM__GOOD_F"_qs, u"quiet"_qs);
    });
    QTest::newRow("value box") << std::function<void()>([] { Forms::editor()->txtValue()->appendPlainText(u"more"_qs); });
    QTest::newRow("editor label") << std::function<void()>([] {
        CharacterProfile profile = Forms::document()->profile();
        profile.prefix = u"ZZ"_qs;
        Forms::document()->setProfile(profile);
    });
    QTest::newRow("profile label") << std::function<void()>([] {
        CharacterProfile profile = Forms::document()->profile();
        profile.name = u"EVE"_qs;
        Forms::document()->setProfile(profile);
    });
    QTest::newRow("situation") << std::function<void()>([] { Forms::addnode()->Option1(4)->setChecked(true); });
    QTest::newRow("windowed") << std::function<void()>([] { Forms::addnode()->chkWindowed()->setChecked(true); });
    QTest::newRow("count") << std::function<void()>([] { Forms::addnode()->txtNumAdd()->setText(u"12"_qs); });
}

void tst_Recovery::writtenSoonAfterAChange()
{
    QFETCH(std::function<void()>, change);
    RecoveryKeeper keeper(folder());
    keeper.start();
    typeSomeRecords();
    keeper.checkNow();
    keeper.waitForWrites();

    change();
    // Within about a second, without being asked.
    QTRY_VERIFY_WITH_TIMEOUT(records::ReadJournal(keeper.journalPath()).state == shownState(), 3000);
}

void tst_Recovery::unchangedStateIsNotWrittenAgain()
{
    RecoveryKeeper keeper(folder());
    keeper.start();
    typeSomeRecords();
    QSignalSpy written(&keeper, &RecoveryKeeper::journalWritten);
    keeper.checkNow();
    // The first check writes once, and the signal's argument is true.
    QTRY_COMPARE(written.size(), 1);
    keeper.checkNow();
    keeper.checkNow();
    keeper.waitForWrites();
    // Pending events are delivered so that any late journalWritten emission would be counted
    // before the count is compared.
    QCoreApplication::processEvents();
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().first().toBool(), true);
}

void tst_Recovery::nothingUnsavedNoJournal()
{
    RecoveryKeeper keeper(folder());
    keeper.start();
    Forms::show(Forms::splash());
    // A shown splash and a named character are not yet work, so no journal is written and the
    // editor stays hidden.
    keeper.checkNow();
    // A character chosen is no work yet.
    Forms::who()->txtName()->setText(u"Bob"_qs);
    click(Forms::who()->cmdDone());
    keeper.checkNow();
    keeper.waitForWrites();
    QVERIFY(!QFile::exists(keeper.journalPath()));
    QVERIFY(!Forms::editor()->isVisible());
}

void tst_Recovery::typedTextAloneIsKept()
{
    RecoveryKeeper keeper(folder());
    keeper.start();
    Forms::editor()->txtValue()->setPlainText(u"an idea"_qs);
    keeper.checkNow();
    keeper.waitForWrites();
    // A text in the value box alone, with no records, is enough for a journal, and the journal has
    // no keys.
    const records::JournalReadResult read = records::ReadJournal(keeper.journalPath());
    QVERIFY(read.ok());
    QVERIFY(read.state.keys.isEmpty());
    QCOMPARE(read.state.editor->value, u"an idea"_qs);

    Forms::editor()->txtValue()->clear();
    // After the box is cleared, one checkNow removes the journal; no waitForWrites is needed for
    // the removal.
    keeper.checkNow();
    QVERIFY(!QFile::exists(keeper.journalPath()));
}

void tst_Recovery::saveRemovesJournalAtOnce()
{
    RecoveryKeeper keeper(folder());
    keeper.start();
    typeSomeRecords();
    keeper.checkNow();
    keeper.waitForWrites();
    QVERIFY(QFile::exists(keeper.journalPath()));

    // The typed text stored, nothing is left under Value that a record lacks.
    click(Forms::editor()->findChild<QPushButton *>(u"cmdAdd"_qs));
    // Gone with the save itself.
    QVERIFY(!saveByCtrlS(*m_ui, Forms::editor(), m_dir->filePath(u"speech.txt"_qs)).isEmpty());
    QVERIFY(!QFile::exists(keeper.journalPath()));

    // Editing after the save makes a new one.
    Forms::editor()->txtValue()->setPlainText(u"after the save"_qs);
    keeper.checkNow();
    keeper.waitForWrites();
    QCOMPARE(records::ReadJournal(keeper.journalPath()).state.editor->value, u"after the save"_qs);
}

void tst_Recovery::normalEndRemovesJournal()
{
    RecoveryKeeper keeper(folder());
    keeper.start();
    typeSomeRecords();
    keeper.checkNow();
    keeper.waitForWrites();
    // Close without the text typed under Value, and without saving.
    m_ui->answers.enqueue(Answer::Yes);
    m_ui->answers.enqueue(Answer::No);
    QVERIFY(Forms::editor()->close());
    QVERIFY(Forms::programEnded());
    keeper.finish();
    // finish after the program's end leaves the folder empty, with the lock removed too.
    QCOMPARE(filesIn(folder()), QStringList());
}

void tst_Recovery::offersOrphanedJournal_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("question");

    // The question's wording covers the plural, the singular and the case with no records.
    const QString five = u"Recover 5 speech records from a run that did not end normally?"_qs;
    QTest::newRow("recover 5") << 5 << Answer::Yes << five;
    QTest::newRow("recover 1") << 1 << Answer::Yes
                               << u"Recover 1 speech record from a run that did not end normally?"_qs;
    QTest::newRow("recover typed text only") << 0 << Answer::Yes
                                             << u"Recover the unsaved text from a run that did not end normally?"_qs;
    QTest::newRow("discard") << 5 << Answer::No << five;
    // Cancel stands for Later, which Escape and the close button also give.
    QTest::newRow("later (Escape, close button)") << 5 << Answer::Cancel << five;
}

void tst_Recovery::offersOrphanedJournal()
{
    QFETCH(int, records);
    QFETCH(Answer, answer);
    QFETCH(QString, question);
    const RecoveryState orphan = otherState(records);
    const QString path = writeOrphan(orphan, u"gone"_qs);
    QVERIFY(!path.isEmpty());

    RecoveryKeeper keeper(folder());
    keeper.start();
    Forms::show(Forms::splash());
    m_ui->answers.enqueue(answer);
    // The question is asked once, offering Recover, Discard and Later.
    keeper.offerRecovery();
    QCOMPARE(m_ui->questions, QStringList{question});
    QCOMPARE(m_ui->choiceButtons, (QList<QStringList>{{u"Recover"_qs, u"Discard"_qs, u"Later"_qs}}));

    switch (answer) {
    case Answer::Yes:
        // After Recover the windows show the orphan's state, and the editor replaces the character
        // window. The store has unsaved records only when the orphan had records.
        COMPARE_STATE(shownState(), orphan);
        QVERIFY(Forms::editor()->isVisible());
        QVERIFY(!Forms::who()->isVisible());
        QCOMPARE(Forms::document()->hasUnsavedRecords(), records > 0);
        // The work moved into this run's journal; the old one went.
        QVERIFY(!QFile::exists(path));
        COMPARE_STATE(records::ReadJournal(keeper.journalPath()).state, orphan);
        // Taking the records back is one step that Undo takes back whole.
        if (records > 0) {
            // Undo empties the dictionary in one step, and redo restores the orphan's keys and
            // texts in their order.
            Forms::editor()->findChild<QAction *>(u"undoAction"_qs)->trigger();
            QCOMPARE(Forms::editor()->mMyDictionary().Count(), 0);
            Forms::editor()->findChild<QAction *>(u"redoAction"_qs)->trigger();
            QCOMPARE(Forms::editor()->mMyDictionary().Keys(), orphan.keys);
            QCOMPARE(Forms::editor()->mMyDictionary().Items(), orphan.texts);
        }
        break;
    case Answer::No:
        // Discard deletes the journal and leaves the program at the character window, with no
        // editor created.
        QVERIFY(!QFile::exists(path));
        QVERIFY(!Forms::editorExists());
        QVERIFY(Forms::who()->isVisible());
        break;
    case Answer::Cancel: {
        QVERIFY(QFile::exists(path));
        QVERIFY(!Forms::editorExists());
        // Later keeps the journal but frees its lock, so the next keeper sees it as an orphan and
        // asks a second time.
        QVERIFY(!QFile::exists(path + u".lock"_qs));
        // Asked again at the next start.
        keeper.finish();
        RecoveryKeeper next(folder());
        next.start();
        m_ui->answers.enqueue(Answer::Yes);
        next.offerRecovery();
        QCOMPARE(m_ui->questions.size(), 2);
        COMPARE_STATE(shownState(), orphan);
        break;
    }
    }
}

// The labels come back with the records, so "Add More" goes on with the same character.
void tst_Recovery::recoveredProfileMakesRightKeys()
{
    writeOrphan(typedState(), u"gone"_qs);
    RecoveryKeeper keeper(folder());
    keeper.start();
    Forms::show(Forms::splash());
    m_ui->answers.enqueue(Answer::Yes);
    keeper.offerRecovery();

    // After recovery "Add More" opens the add window. A prefix "b" with a count of 1 gives B0 with
    // the recovered BOB and GOOD labels, the prefix in upper case.
    click(Forms::editor()->findChild<QPushButton *>(u"cmdAddEm"_qs));
    QVERIFY(Forms::addnode()->isVisible());
    Forms::addnode()->txtPrefix()->setText(u"b"_qs);
    Forms::addnode()->txtNumAdd()->setText(u"1"_qs);
    click(Forms::addnode()->cmdAddit());
    QCOMPARE(Forms::editor()->mMyDictionary().Keys().last(), u"B0_BOB_RANDOM__GOOD_F"_qs);
}

void tst_Recovery::liveCopysJournalIsNeverTouched()
{
    RecoveryKeeper running(folder());
    running.start();
    typeSomeRecords();
    running.checkNow();
    running.waitForWrites();
    QFile journal(running.journalPath());
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QByteArray before = journal.readAll();
    journal.close();
    // Even a lock file older than any stale time belongs to its live owner.
    QVERIFY(setModified(running.journalPath() + u".lock"_qs, QDateTime::currentDateTime().addDays(-2)));

    RecoveryKeeper second(folder());
    second.start();
    m_ui->answers.enqueue(Answer::No);
    // No question is asked, so the queued No is never used and the live copy's journal bytes stay
    // the same.
    second.offerRecovery();
    QCOMPARE(m_ui->questions, QStringList());
    second.finish();

    QVERIFY(journal.open(QIODevice::ReadOnly));
    QCOMPARE(journal.readAll(), before);
}

void tst_Recovery::severalOrphansOneAfterTheOther()
{
    RecoveryState first = otherState(2);
    RecoveryState second = otherState(5);
    // The second orphan's keys start with R instead of Q, so the two orphans do not share a key.
    second.keys.replaceInStrings(u"Q"_qs, u"R"_qs);
    const QString firstPath = writeOrphan(first, u"first"_qs);
    const QString secondPath = writeOrphan(second, u"second"_qs);
    // The older journal comes first.
    QVERIFY(setModified(firstPath, QDateTime::currentDateTime().addSecs(-60)));
    // A copy that went before it had anything to keep leaves only its lock.
    {
        // A lock with no journal, written the same way as leaveCrashedLock writes one.
        QLockFile leftover(QDir(folder()).filePath(u"journal-empty.journal.lock"_qs));
        QVERIFY(leftover.tryLock(0));
        QFile lockFile(leftover.fileName());
        QVERIFY(lockFile.open(QIODevice::ReadWrite));
        const QByteArray contents = lockFile.readAll();
        leftover.unlock();
        // A pid that no process has.
        QVERIFY(GuiTest::writeFile(lockFile.fileName(), "999999999\n" + contents.mid(contents.indexOf('\n') + 1)));
    }

    RecoveryKeeper keeper(folder());
    keeper.start();
    Forms::show(Forms::splash());
    m_ui->answers << Answer::Yes << Answer::Yes;
    keeper.offerRecovery();
    QCOMPARE(m_ui->questions,
             (QStringList{u"Recover 2 speech records from a run that did not end normally?"_qs,
                          u"Recover 5 speech records from a run that did not end normally?"_qs}));
    // The first orphan's keys come first, then the second's. Afterwards only this run's journal
    // and lock are in the folder: the leftover lock and both orphans are gone.
    QCOMPARE(Forms::editor()->mMyDictionary().Keys(), first.keys + second.keys);
    const QString own = QFileInfo(keeper.journalPath()).fileName();
    QCOMPARE(filesIn(folder()), (QStringList{own, own + u".lock"_qs}));
}

void tst_Recovery::damagedJournalIsSetAside()
{
    QByteArray bytes = records::EncodeJournal(otherState(3));
    // XOR with 0x20 flips one bit of the middle byte. No lock is written, so the journal counts as
    // having no owner.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
    const QString path = QDir(folder()).filePath(u"journal-gone.journal"_qs);
    QVERIFY(writeFile(path, bytes));

    RecoveryKeeper keeper(folder());
    keeper.start();
    keeper.offerRecovery();
    QVERIFY(m_ui->questions.isEmpty());
    // The damaged journal is renamed to .damaged with its bytes unchanged, and one message names
    // it by its native path.
    QVERIFY(!QFile::exists(path));
    QFile aside(path + u".damaged"_qs);
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), bytes);
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY2(m_ui->messages.first().contains(QDir::toNativeSeparators(aside.fileName())), qPrintable(m_ui->messages.first()));

    // Never offered, never removed.
    keeper.finish();
    RecoveryKeeper next(folder());
    next.start();
    next.offerRecovery();
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY(aside.exists());
}

void tst_Recovery::unwritableJournalIsReportedOnce_data()
{
    QTest::addColumn<bool>("folderIsFile");
    QTest::newRow("data folder is a file") << true;
    QTest::newRow("journal path is a folder") << false;
}

void tst_Recovery::unwritableJournalIsReportedOnce()
{
    QFETCH(bool, folderIsFile);
    // Two ways to make writes fail: the data folder's path is taken by a plain file, or, after
    // start, a folder occupies the journal's own path.
    if (folderIsFile)
        QVERIFY(writeFile(folder(), "in the way"));
    RecoveryKeeper keeper(folder());
    keeper.start();
    if (!folderIsFile)
        QVERIFY(QDir().mkpath(keeper.journalPath()));

    QSignalSpy told(&keeper, &RecoveryKeeper::journalBehind);
    typeSomeRecords();
    keeper.checkNow();
    keeper.waitForWrites();
    // journalBehind is emitted once, with a message naming the journal's native path.
    QTRY_COMPARE(told.size(), 1);
    const QString message = told.first().first().toString();
    QVERIFY2(message.startsWith(u"Unsaved work cannot be kept for recovery in "_qs), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(keeper.journalPath()) + u": "_qs), qPrintable(message));
    // Told on the editor, not in a box that would take the keys.
    const auto *notice = Forms::editor()->findChild<QLabel *>(u"journalNotice"_qs);
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), message);
    QCOMPARE(m_ui->messages, QStringList());

    // Editing goes on, without a word more; the notice stays.
    Forms::editor()->txtValue()->setPlainText(u"still working"_qs);
    // Storing still works, and the count stays at three, so cmdAdd changed an existing record. No
    // second journalBehind is emitted and the notice stays visible.
    click(Forms::editor()->findChild<QPushButton *>(u"cmdAdd"_qs));
    keeper.checkNow();
    keeper.waitForWrites();
    QTest::qWait(0);
    QCOMPARE(told.size(), 1);
    QVERIFY(notice->isVisible());
    QCOMPARE(m_ui->messages, QStringList());
    QCOMPARE(Forms::editor()->mMyDictionary().Count(), 3);
}

// A failure after a success is told again, each run of failures once, and the
// notice takes none of the keys being typed.
void tst_Recovery::failureAfterARecoveryIsToldAgain()
{
    RecoveryKeeper keeper(folder());
    keeper.start();
    QSignalSpy told(&keeper, &RecoveryKeeper::journalBehind);
    QVERIFY(QDir().mkpath(keeper.journalPath()));
    typeSomeRecords();
    frmSelect *editor = Forms::editor();
    // The editor's client size before any notice, compared again after the notice appears and
    // after it goes.
    const QSize client = editor->centralWidget()->size();
    const auto writeAfter = [&](const QString &typed) {
        editor->txtValue()->setPlainText(typed);
        keeper.checkNow();
        keeper.waitForWrites();
        QCoreApplication::processEvents();
    };

    // Two failing writes in a row count as one run of failures and are told once.
    writeAfter(u"first failure"_qs);
    writeAfter(u"same run"_qs);
    QCOMPARE(told.size(), 1);
    const auto *notice = editor->findChild<QLabel *>(u"journalNotice"_qs);
    QVERIFY(notice && notice->isVisible());
    // The window grows by the notice: every control keeps its room.
    QTRY_COMPARE(editor->centralWidget()->size(), client);

    // Keys typed while the notice is up go on into the text.
    click(editor->txtValue());
    QTRY_VERIFY(editor->txtValue()->hasFocus());
    // Ctrl+End moves to the end of the text, and the typed keys are appended there, with no modal
    // widget taking them.
    QTest::keyClick(windowOf(editor->txtValue()), Qt::Key_End, Qt::ControlModifier);
    type(editor->txtValue(), u" and on"_qs);
    QCOMPARE(editor->valueText(), u"same run and on"_qs);
    QVERIFY(!QApplication::activeModalWidget());

    // Once the blocking folder is removed, the next write succeeds, the notice hides and the
    // client size returns.
    QVERIFY(QDir(keeper.journalPath()).removeRecursively());
    writeAfter(u"written again"_qs);
    QCOMPARE(records::ReadJournal(keeper.journalPath()).state.editor->value, u"written again"_qs);
    QVERIFY(!notice->isVisible());
    QTRY_COMPARE(editor->centralWidget()->size(), client);

    // The journal is replaced by a folder again, which starts a new run of failures and a second
    // journalBehind.
    QVERIFY(QFile::remove(keeper.journalPath()));
    QVERIFY(QDir().mkpath(keeper.journalPath()));
    writeAfter(u"second failure"_qs);
    QCOMPARE(told.size(), 2);
    QVERIFY(notice->isVisible());
    QCOMPARE(m_ui->messages, QStringList());
}

// Text typed under Value and stored in no record outlives a save in the
// journal, and the next start offers it.
void tst_Recovery::draftKeepsJournalThroughASave()
{
    QString journal;
    {
        // The inner scope destroys this keeper without calling finish, the way a killed run would
        // end.
        RecoveryKeeper keeper(folder());
        keeper.start();
        typeSomeRecords();
        keeper.checkNow();
        keeper.waitForWrites();
        QVERIFY(!saveByCtrlS(*m_ui, Forms::editor(), m_dir->filePath(u"speech.txt"_qs)).isEmpty());
        // The save leaves no unsaved records, but the unstored value keeps the journal on disk.
        QVERIFY(!Forms::document()->hasUnsavedRecords());
        keeper.waitForWrites();
        journal = keeper.journalPath();
        const records::JournalReadResult read = records::ReadJournal(journal);
        QVERIFY(read.ok());
        QCOMPARE(read.state.editor->value, TypedValue);
    }
    // As a killed copy leaves it.
    QVERIFY(QFile::exists(journal));
    // The lock is made to look left behind by a dead copy and the journal a minute old, and the
    // forms are reset, as at a fresh start.
    QVERIFY(leaveCrashedLock(journal));
    QVERIFY(setModified(journal, QDateTime::currentDateTime().addSecs(-60)));
    Forms::reset();

    RecoveryKeeper next(folder());
    next.start();
    m_ui->answers.enqueue(Answer::Yes);
    next.offerRecovery();
    QCOMPARE(m_ui->questions.size(), 1);
    // At the next start the question is asked, the unstored text comes back into the value box,
    // and the old journal is removed.
    QCOMPARE(Forms::editor()->valueText(), TypedValue);
    QVERIFY(!QFile::exists(journal));
}

void tst_Recovery::closingWithADraftAsks_data()
{
    // For each row: a step taken after the typing, the answers queued, the questions expected, and
    // whether close ends the program.
    QTest::addColumn<std::function<void(frmSelect *)>>("settle");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("ends");

    const QString draft = u"The text typed under Value is not stored in a record. Close without it?"_qs;
    const QString records = u"Save the speech records before closing?"_qs;
    const auto typed = [](frmSelect *) {};
    // Wraps the triggering of a named QAction in an editor as a setup step.
    const auto action = [](const char *name) {
        return std::function<void(frmSelect *)>([name](frmSelect *editor) {
            editor->findChild<QAction *>(QString::fromLatin1(name))->trigger();
        });
    };
    QTest::newRow("stay") << std::function<void(frmSelect *)>(typed) << QList<Answer>{Answer::Cancel}
                          << QStringList{draft} << false;
    QTest::newRow("close without it, records kept unsaved")
        << std::function<void(frmSelect *)>(typed) << QList<Answer>{Answer::Yes, Answer::No}
        << QStringList{draft, records} << true;
    QTest::newRow("close without it, the records' question cancelled")
        << std::function<void(frmSelect *)>(typed) << QList<Answer>{Answer::Yes, Answer::Cancel}
        << QStringList{draft, records} << false;
    // After the draft is stored, stored and moved to the next empty one, or loaded unchanged, only
    // the records question is asked.
    QTest::newRow("stored text") << action("addTexttoSel") << QList<Answer>{Answer::No} << QStringList{records}
                                 << true;
    QTest::newRow("stored, then next empty") << action("storeNextEmpty") << QList<Answer>{Answer::No}
                                             << QStringList{records} << true;
    QTest::newRow("loaded unchanged") << action("loadSelectedText") << QList<Answer>{Answer::No}
                                      << QStringList{records} << true;
    QTest::newRow("empty box") << std::function<void(frmSelect *)>([](frmSelect *editor) {
        editor->txtValue()->clear();
    }) << QList<Answer>{Answer::No} << QStringList{records} << true;
    // Typing more after storing or loading makes the box a draft again, so the draft question
    // comes back.
    QTest::newRow("stored, then typed on") << std::function<void(frmSelect *)>([](frmSelect *editor) {
        editor->findChild<QAction *>(u"addTexttoSel"_qs)->trigger();
        editor->txtValue()->appendPlainText(u"more"_qs);
    }) << QList<Answer>{Answer::Cancel} << QStringList{draft} << false;
    QTest::newRow("loaded, then changed") << std::function<void(frmSelect *)>([](frmSelect *editor) {
        editor->findChild<QAction *>(u"loadSelectedText"_qs)->trigger();
        editor->txtValue()->appendPlainText(u"more"_qs);
    }) << QList<Answer>{Answer::Cancel} << QStringList{draft} << false;
}

void tst_Recovery::closingWithADraftAsks()
{
    QFETCH(std::function<void(frmSelect *)>, settle);
    QFETCH(QList<Answer>, answers);
    QFETCH(QStringList, questions);
    QFETCH(bool, ends);

    typeSomeRecords();
    frmSelect *editor = Forms::editor();
    settle(editor);
    // Messages from the setup are cleared, so the final check sees only those raised while
    // closing.
    m_ui->messages.clear();
    for (Answer answer : answers)
        m_ui->answers.enqueue(answer);
    QCOMPARE(editor->close(), ends);
    QCOMPARE(m_ui->questions, questions);
    QCOMPARE(Forms::programEnded(), ends);
    // The button labels are checked only when the first question was the draft one.
    if (questions.first() != u"Save the speech records before closing?"_qs)
        QCOMPARE(m_ui->choiceButtons.first(), (QStringList{u"&Close Without It"_qs, u"&Stay"_qs}));
    QCOMPARE(m_ui->messages, QStringList());
}

void tst_Recovery::endSignalWritesJournal_data()
{
    QTest::addColumn<int>("signal"); // 0: the event loop is told to exit
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("exit without a window closed") << 0;
}

// The end comes right after the typing, before any write was due: the journal
// is written on the way out, value box included, and stays, since no window
// was closed.
void tst_Recovery::endSignalWritesJournal()
{
    // The child is this same test program started again. Because ChildFolder is set in its
    // environment, main runs childMain instead of the tests.
    QFETCH(int, signal);
    QProcess child;
    QProcessEnvironment environment = privateEnvironment(m_dir->path());
    environment.insert(QString::fromLatin1(ChildFolder), folder());
    if (signal == 0)
        environment.insert(QString::fromLatin1(ChildQuits), u"1"_qs);
    child.setProcessEnvironment(environment);
    // The child's standard error goes to this process, while its standard output is read here for
    // "ready".
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    // Output is gathered until "ready" arrives, for up to 20 seconds. On a timeout, whatever was
    // said is printed.
    QTRY_VERIFY2_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("ready"), said.constData(), 20000);
    if (signal != 0)
        ::kill(pid_t(child.processId()), signal);
    // A child that exits by itself may be done already.
    QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // The child ends with a normal exit whose code is 128 plus the signal, or 0 when it left the
    // loop by itself.
    QCOMPARE(child.exitCode(), signal == 0 ? 0 : 128 + signal);

    const QStringList journals = QDir(folder()).entryList({u"journal-*.journal"_qs}, QDir::Files);
    QCOMPARE(journals.size(), 1);
    const records::JournalReadResult read = records::ReadJournal(QDir(folder()).filePath(journals.first()));
    QVERIFY(read.ok());
    // Exactly one journal remains, equal to typedState with the unstored value, though no timed
    // write had been due.
    COMPARE_STATE(read.state, typedState());
    // The lock went with its owner: the journal is offered at the next start.
    QCOMPARE(QDir(folder()).entryList({u"*.lock"_qs}, QDir::Files), QStringList());
    RecoveryKeeper next(folder());
    next.start();
    m_ui->answers.enqueue(Answer::Yes);
    next.offerRecovery();
    QCOMPARE(m_ui->questions.size(), 1);
    // The next keeper asks once, and the windows then show the child's typed state.
    COMPARE_STATE(shownState(), typedState());
}

// Two copies of the real program: the second leaves the first one's journal
// alone, and sets aside a damaged one whose copy is gone.
void tst_Recovery::realProgramLeavesLiveCopysJournal()
{
    const QString root = m_dir->path();
    const QProcessEnvironment environment = privateEnvironment(root);
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(CINDRAL_PROGRAM), {});
    QVERIFY(first.waitForStarted());
    // Waits up to 20 seconds for the first copy's lock, then derives the data folder from it.
    QTRY_COMPARE_WITH_TIMEOUT(locksUnder(root).size(), 1, 20000);
    const QString firstLock = locksUnder(root).first();
    const QString dataFolder = QFileInfo(firstLock).path();
    // What the first copy would have written: unreadable to anyone but its owner's eyes.
    const QString firstJournal = firstLock.chopped(5);
    QVERIFY(writeFile(firstJournal, "being written by its live owner"));
    const QString orphan = QDir(dataFolder).filePath(u"journal-gone.journal"_qs);
    // An unreadable journal with no lock, left where no running copy owns it.
    QVERIFY(writeFile(orphan, "damaged"));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(CINDRAL_PROGRAM), {});
    QVERIFY(second.waitForStarted());
    // The second copy looks once its splash goes, about two seconds after start.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(orphan + u".damaged"_qs), 20000);
    QVERIFY(QFile::exists(firstJournal));
    QVERIFY(!QFile::exists(firstJournal + u".damaged"_qs));

    for (QProcess *copy : {&second, &first}) {
        copy->terminate();
        QVERIFY(copy->waitForFinished(20000));
        // terminate sends SIGTERM, and each copy exits with 128 plus SIGTERM.
        QCOMPARE(copy->exitCode(), 128 + SIGTERM);
    }
    QFile journal(firstJournal);
    QVERIFY(journal.open(QIODevice::ReadOnly));
    // The first copy's journal keeps the bytes written here, and no lock is left anywhere below
    // root.
    QCOMPARE(journal.readAll(), QByteArray("being written by its live owner"));
    QCOMPARE(locksUnder(root), QStringList());
}

// SIGTERM while the recovery question is up: the program ends at once and
// the journal waits for the next start.
void tst_Recovery::realProgramKeepsOfferedJournalOnSigterm()
{
    const QString root = m_dir->path();
    QProcess program;
    program.setProcessEnvironment(privateEnvironment(root));
    program.start(QStringLiteral(CINDRAL_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    // The first start only shows where the program's data folder is. The program is then ended
    // with SIGTERM.
    QTRY_COMPARE_WITH_TIMEOUT(locksUnder(root).size(), 1, 20000);
    const QString dataFolder = QFileInfo(locksUnder(root).first()).path();
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 128 + SIGTERM);

    const QString orphan = QDir(dataFolder).filePath(u"journal-gone.journal"_qs);
    QVERIFY(records::WriteJournal(otherState(4), orphan).ok());
    QVERIFY(leaveCrashedLock(orphan));
    program.start(QStringLiteral(CINDRAL_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    // The question holds the orphan's lock while it is up.
    const QByteArray ownLock = QByteArray::number(program.processId()) + '\n';
    const auto lockTaken = [&] {
        QFile lock(orphan + u".lock"_qs);
        return lock.open(QIODevice::ReadOnly) && lock.readAll().startsWith(ownLock);
    };
    QTRY_VERIFY_WITH_TIMEOUT(lockTaken(), 20000);
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + SIGTERM);
    // After SIGTERM during the question, the orphan's journal still holds its state, and its lock
    // is gone as well.
    COMPARE_STATE(records::ReadJournal(orphan).state, otherState(4));
    QCOMPARE(locksUnder(root), QStringList());
}

// Two copies of one file, both killed, each with an edit of its own: neither
// edit may be put over the other by the journals' age.
void tst_Recovery::conflictingJournalsAreShownAndKept()
{
    RecoveryState a = otherState(2);
    // Both journals have the same keys, and each changed a different one. A is made older, so it
    // goes in first.
    a.texts = QStringList{u"edited in A"_qs, u"EMPTY"_qs};
    RecoveryState b = otherState(2);
    b.texts = QStringList{u"EMPTY"_qs, u"edited in B"_qs};
    b.editor->value = u"typed in B"_qs;
    const QString pathA = writeOrphan(a, u"a"_qs);
    const QString pathB = writeOrphan(b, u"b"_qs);
    QVERIFY(setModified(pathA, QDateTime::currentDateTime().addSecs(-60)));

    RecoveryKeeper keeper(folder());
    keeper.start();
    Forms::show(Forms::splash());
    m_ui->answers << Answer::Yes << Answer::Yes;
    keeper.offerRecovery();
    QCOMPARE(m_ui->questions.size(), 2);
    // The store and the value box keep A's texts. The message lists each key whose text differs,
    // with the kept and the recovered text, and the Value box's case last; %1 is B's path.
    QCOMPARE(Forms::editor()->mMyDictionary().Items(), a.texts);
    QCOMPARE(Forms::editor()->txtValue()->toPlainText(), a.editor->value);
    const QString b_ = QDir::toNativeSeparators(pathB);
    QCOMPARE(m_ui->messages,
             QStringList{u"These records are here with another text, which was kept; the recovered text stays in %1:\n"
                         "%2: kept \u201cedited in A\u201d, recovered \u201cEMPTY\u201d\n"
                         "%3: kept \u201cEMPTY\u201d, recovered \u201cedited in B\u201d\n"
                         "The Value box kept its text; the recovered text stays in %1: \u201ctyped in B\u201d"_qs
                             .arg(b_, a.keys[0], a.keys[1])});
    // A made it in whole and goes; B stays for the author.
    QVERIFY(!QFile::exists(pathA));
    // A went in whole and is removed, while B stays on disk unchanged.
    QVERIFY(QFile::exists(pathB));
    QCOMPARE(records::ReadJournal(pathB).state, b);
}

void tst_Recovery::recordsBeyondTheLimitStayInTheirJournal()
{
    RecoveryState a = otherState(0);
    RecoveryState b = otherState(0);
    // Two sets of 20000 records with distinct keys, 40000 in all, more than the store's limit.
    for (int i = 0; i < 20000; ++i) {
        a.keys << u"A%1"_qs.arg(i);
        a.texts << u"a"_qs;
        b.keys << u"B%1"_qs.arg(i);
        b.texts << u"b"_qs;
    }
    const QString pathA = writeOrphan(a, u"a"_qs);
    const QString pathB = writeOrphan(b, u"b"_qs);
    QVERIFY(setModified(pathA, QDateTime::currentDateTime().addSecs(-60)));

    RecoveryKeeper keeper(folder());
    keeper.start();
    Forms::show(Forms::splash());
    m_ui->answers << Answer::Yes << Answer::Yes;
    keeper.offerRecovery();
    // The store fills up to MaxRecords. The one message counts 40000 minus MaxRecords records left
    // behind and names B's path.
    QCOMPARE(Forms::editor()->mMyDictionary().Count(), records::SpeechDictionary::MaxRecords);
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY2(m_ui->messages.first().startsWith(
                 u"%1 recovered records did not fit under the limit of 32767 records and stay in %2."_qs.arg(
                     40000 - records::SpeechDictionary::MaxRecords)
                     .arg(QDir::toNativeSeparators(pathB))),
             qPrintable(m_ui->messages.first()));
    QVERIFY(!QFile::exists(pathA));
    QVERIFY(QFile::exists(pathB));
}

// A link to /dev/zero used to abort every start, and a huge sparse file cost
// its size in memory; a pipe would block the start for ever.
void tst_Recovery::hostileJournalFolder()
{
    const QString valid = writeOrphan(otherState(2), u"valid"_qs);
    const QDir dir(folder());
    // A symbolic link to a device, a FIFO that would block a reader, and a sparse file of 3 GiB (3
    // << 30 bytes) with no data written.
    QVERIFY(QFile::link(u"/dev/zero"_qs, dir.filePath(u"journal-zero.journal"_qs)));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(u"journal-fifo.journal"_qs)).constData(), 0600), 0);
    {
        QFile sparse(dir.filePath(u"journal-sparse.journal"_qs));
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        QVERIFY(sparse.resize(qint64(3) << 30));
    }
    // ru_maxrss before and after; on Linux it counts kilobytes, so the limit below is 300 MiB of
    // growth.
    rusage before = {};
    ::getrusage(RUSAGE_SELF, &before);

    RecoveryKeeper keeper(folder());
    keeper.start();
    Forms::show(Forms::splash());
    m_ui->answers << Answer::Yes;
    keeper.offerRecovery();

    rusage after = {};
    ::getrusage(RUSAGE_SELF, &after);
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 300 * 1024, qPrintable(QString::number(after.ru_maxrss)));
    // The valid journal is still offered and recovered.
    QCOMPARE(m_ui->questions, QStringList{u"Recover 2 speech records from a run that did not end normally?"_qs});
    QCOMPARE(Forms::editor()->mMyDictionary().Keys(), otherState(2).keys);
    QVERIFY(!QFile::exists(valid));
    // The rest is set aside, each with a word.
    QCOMPARE(m_ui->messages.size(), 3);
    for (const QString &name : {u"zero"_qs, u"fifo"_qs, u"sparse"_qs}) {
        const QString path = dir.filePath(u"journal-%1.journal"_qs.arg(name));
        // QFileInfo::exists follows a link, so isSymLink is checked too, to be sure the link
        // itself has been moved.
        QVERIFY2(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink(), qPrintable(path));
        QVERIFY(QFileInfo(path + u".damaged"_qs).exists() || QFileInfo(path + u".damaged"_qs).isSymLink());
    }
    QVERIFY(m_ui->messages.join(u'\n').contains(u"it is a device, a pipe or a socket, not a file"_qs));
    QVERIFY(m_ui->messages.join(u'\n').contains(u"it is larger than 192 MiB, more than a journal holds"_qs));
}

// Inside a PID namespace a killed copy's lock names the small PID that the
// next copy gets as well; QLockFile takes it for that copy's own, alive.
void tst_Recovery::lockNamingOwnPidIsStale()
{
    const QString path = writeOrphan(otherState(1), u"namespace"_qs);
    // The lock is given this process's own pid, as under a PID namespace.
    QVERIFY(leaveCrashedLock(path, QByteArray::number(QCoreApplication::applicationPid())));
    {
        // With a stale time of 0, QLockFile still refuses the lock, because it sees the pid as
        // alive.
        QLockFile check(path + u".lock"_qs);
        check.setStaleLockTime(0);
        QVERIFY(!check.tryLock(0));
    }
    RecoveryKeeper keeper(folder());
    keeper.start();
    Forms::show(Forms::splash());
    m_ui->answers << Answer::Yes;
    keeper.offerRecovery();
    // The keeper asks about the journal anyway and removes it after recovering it.
    QCOMPARE(m_ui->questions, QStringList{u"Recover 1 speech record from a run that did not end normally?"_qs});
    QVERIFY(!QFile::exists(path));
}

void tst_Recovery::vanishedLockIsTakenAgain_data()
{
    // Whether the owner looks again before the second copy does, and whether it looks with no
    // change made.
    QTest::addColumn<bool>("ownerLooksFirst");
    QTest::addColumn<bool>("withoutChanges");
    QTest::newRow("the owner looks again first") << true << false;
    QTest::newRow("another copy looks first") << false << false;
    // Nothing typed: the owner's own look once a second takes the lock again.
    QTest::newRow("the owner idle") << true << true;
}

// A copy whose lock file was deleted while it runs: its journal is not
// offered to another copy, and it goes on writing it.
void tst_Recovery::vanishedLockIsTakenAgain()
{
    QFETCH(bool, ownerLooksFirst);
    QFETCH(bool, withoutChanges);
    RecoveryKeeper running(folder());
    running.start();
    typeSomeRecords();
    running.checkNow();
    running.waitForWrites();
    const QString lock = running.journalPath() + u".lock"_qs;
    // The running copy's lock is deleted while its journal stays.
    QVERIFY(QFile::remove(lock));
    if (ownerLooksFirst) {
        if (!withoutChanges)
            running.checkNow();
        // The owner takes its lock again, through checkNow after a change or through its own timed
        // look when idle.
        QTRY_VERIFY(QFile::exists(lock));
    }

    RecoveryKeeper second(folder());
    second.start();
    m_ui->answers.enqueue(Answer::No);
    second.offerRecovery();
    // In every row the second copy asks no question and leaves the journal in place.
    QCOMPARE(m_ui->questions, QStringList());
    QVERIFY(QFile::exists(running.journalPath()));
    second.finish();

    // The next change reaches the journal, under a lock again.
    Forms::editor()->txtValue()->setPlainText(u"still typing"_qs);
    running.checkNow();
    running.waitForWrites();
    QVERIFY(QFile::exists(running.journalPath() + u".lock"_qs));
    QCOMPARE(records::ReadJournal(running.journalPath()).state.editor->value, u"still typing"_qs);
    // The lock is held again: even with a stale time of 0, a probe cannot take it.
    QLockFile probe(running.journalPath() + u".lock"_qs);
    probe.setStaleLockTime(0);
    QVERIFY(!probe.tryLock(0));
}

// main replaces QTEST_MAIN so that one program can be both the test runner and the child that
// endSignalWritesJournal starts.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(ChildFolder))
        return childMain(argc, argv);
    QApplication app(argc, argv);
    tst_Recovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
