// The copy of unsaved records that survives a run which does not end
// normally, and taking it back at the next start.

#include "guitest.h"

#include "forms.h"
#include "frmaddnode.h"
#include "frmselect.h"
#include "frmsplash.h"
#include "frmwho.h"
#include "listbox.h"
#include "recovery.h"
#include "speechreader.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace GuiTest;
using Records = std::vector<std::pair<QString, QString>>;

namespace {

constexpr char ChildVariable[] = "CINDRAL_RECOVERY_CHILD";

// The program's first road: a character, a batch of three, one typed text.
void typeSomeRecords()
{
    Forms::show(Forms::splash());
    frmWho *who = Forms::who();
    who->txtName()->setText(u"Bob"_qs);
    click(who->cmdDone());
    click(Forms::addnode()->txtNumAdd());
    Forms::addnode()->txtNumAdd()->setText(u"3"_qs);
    click(Forms::addnode()->cmdAddit());
    frmSelect *editor = Forms::editor();
    clickRow(editor->lstKeys(), 1);
    editor->txtValue()->setPlainText(u"Typed \u201cjust now\u201d\nand not saved"_qs);
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
}

const Records typedRecords = {
    {u"A0_BOB_RANDOM__GOOD_F"_qs, u"EMPTY"_qs},
    {u"A1_BOB_RANDOM__GOOD_F"_qs, u"Typed \u201cjust now\u201d\r\nand not saved"_qs},
    {u"A2_BOB_RANDOM__GOOD_F"_qs, u"EMPTY"_qs},
};

Records storeRecords()
{
    Records records;
    const records::SpeechDictionary &store = Forms::editor()->mMyDictionary();
    for (int i = 0; i < store.Count(); ++i)
        records.emplace_back(store.keyAt(i), store.itemAt(i));
    return records;
}

// The child: types records into the real windows and keeps running, with the
// keeper on its own timer, until it is killed.
int childMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    FakeUiServices ui;
    RecoveryKeeper keeper(qEnvironmentVariable(ChildVariable));
    keeper.start();
    typeSomeRecords();
    return app.exec();
}

} // namespace

class tst_Recovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void keepsCopyOfUnsavedRecords();
    void nothingUnsavedNoCopy();
    void saveRemovesCopy();
    void normalEndRemovesCopy();
    void offersCopyAtStart_data();
    void offersCopyAtStart();
    void unreadableCopyIsLeftAlone();
    void earlierCopyOutlivesQuickEnd();
    void recoversAfterKill();

private:
    QString copyPath() const { return m_dir->filePath(u"data/unsaved-speech-records.txt"_qs); }

    FakeUiServices *m_ui = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Recovery::init()
{
    m_ui = new FakeUiServices;
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_Recovery::cleanup()
{
    Forms::reset();
    delete m_ui;
    m_ui = nullptr;
}

void tst_Recovery::keepsCopyOfUnsavedRecords()
{
    RecoveryKeeper keeper(copyPath());
    typeSomeRecords();
    keeper.checkNow();
    keeper.waitForWrites();
    records::ReadResult copy = records::ReadSpeechFile(copyPath());
    QVERIFY(copy.ok());
    QCOMPARE(copy.records, typedRecords);

    // A further change reaches the copy; an unchanged store is not written again.
    Forms::editor()->mMyDictionary().Remove(u"A0_BOB_RANDOM__GOOD_F"_qs);
    keeper.checkNow();
    keeper.waitForWrites();
    QCOMPARE(records::ReadSpeechFile(copyPath()).records.size(), std::size_t(2));
    QFile::remove(copyPath());
    keeper.checkNow();
    keeper.waitForWrites();
    QVERIFY(!QFile::exists(copyPath()));
}

void tst_Recovery::nothingUnsavedNoCopy()
{
    RecoveryKeeper keeper(copyPath());
    Forms::show(Forms::splash());
    keeper.checkNow();
    Forms::editor();
    keeper.checkNow();
    keeper.waitForWrites();
    QVERIFY(!QFile::exists(copyPath()));
}

void tst_Recovery::saveRemovesCopy()
{
    RecoveryKeeper keeper(copyPath());
    typeSomeRecords();
    keeper.checkNow();
    keeper.waitForWrites();
    QVERIFY(QFile::exists(copyPath()));

    m_ui->savePaths.enqueue(m_dir->filePath(u"speech.txt"_qs));
    key(Forms::editor(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!Forms::editor()->hasUnsavedRecords());
    keeper.checkNow();
    QVERIFY(!QFile::exists(copyPath()));
}

void tst_Recovery::normalEndRemovesCopy()
{
    RecoveryKeeper keeper(copyPath());
    typeSomeRecords();
    keeper.checkNow();
    keeper.waitForWrites();
    m_ui->answers.enqueue(UiServices::Answer::No);
    QVERIFY(Forms::editor()->close());
    QVERIFY(Forms::programEnded());
    keeper.finish();
    QVERIFY(!QFile::exists(copyPath()));
}

void tst_Recovery::offersCopyAtStart_data()
{
    QTest::addColumn<UiServices::Answer>("answer");
    QTest::newRow("yes") << UiServices::Answer::Yes;
    QTest::newRow("no") << UiServices::Answer::No;
}

void tst_Recovery::offersCopyAtStart()
{
    QFETCH(UiServices::Answer, answer);
    QVERIFY(writeFile(copyPath(), "A0_BOB_RANDOM__GOOD_F = { one}\r\nA1_BOB_RANDOM__GOOD_F = { two}\r\n"));

    RecoveryKeeper keeper(copyPath());
    Forms::show(Forms::splash());
    m_ui->answers.enqueue(answer);
    keeper.offerRecovery();
    QCOMPARE(m_ui->questions,
             QStringList{u"Recover 2 speech records from the last run that did not end normally?"_qs});
    if (answer == UiServices::Answer::Yes) {
        QCOMPARE(storeRecords(), (Records{{u"A0_BOB_RANDOM__GOOD_F"_qs, u"one"_qs},
                                          {u"A1_BOB_RANDOM__GOOD_F"_qs, u"two"_qs}}));
        QCOMPARE(Forms::editor()->lstKeys()->model()->rowCount(), 2);
        QVERIFY(Forms::editor()->hasUnsavedRecords());
        QVERIFY(Forms::editor()->isVisible());
        QVERIFY(!Forms::who()->isVisible());
        QVERIFY(QFile::exists(copyPath()));
    } else {
        QVERIFY(!QFile::exists(copyPath()));
        QVERIFY(!Forms::editorExists());
        QVERIFY(Forms::who()->isVisible());
    }
}

void tst_Recovery::unreadableCopyIsLeftAlone()
{
    QVERIFY(writeFile(copyPath(), "not a speech file\r\n"));
    RecoveryKeeper keeper(copyPath());
    keeper.offerRecovery();
    QVERIFY(m_ui->questions.isEmpty());
    QVERIFY(QFile::exists(copyPath()));
    keeper.finish();
    QVERIFY(QFile::exists(copyPath()));
}

// The program ends before the copy of the last run was offered (closed within
// the splash's first two seconds): the copy waits for the next start.
void tst_Recovery::earlierCopyOutlivesQuickEnd()
{
    const QByteArray copy = "A0_BOB_RANDOM__GOOD_F = { one}\r\n";
    QVERIFY(writeFile(copyPath(), copy));
    RecoveryKeeper keeper(copyPath());
    keeper.start();
    QVERIFY(Forms::who()->close());
    QVERIFY(Forms::programEnded());
    keeper.finish();
    QFile file(copyPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), copy);
}

void tst_Recovery::recoversAfterKill()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), copyPath());
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    environment.insert(u"HOME"_qs, m_dir->path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());

    // The keeper writes on its own two-second rhythm, off the window's thread.
    QTRY_VERIFY_WITH_TIMEOUT(records::ReadSpeechFile(copyPath()).records == typedRecords, 10000);
    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    RecoveryKeeper keeper(copyPath());
    Forms::show(Forms::splash());
    m_ui->answers.enqueue(UiServices::Answer::Yes);
    keeper.offerRecovery();
    QCOMPARE(m_ui->questions,
             QStringList{u"Recover 3 speech records from the last run that did not end normally?"_qs});
    QCOMPARE(storeRecords(), typedRecords);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(ChildVariable))
        return childMain(argc, argv);
    QApplication app(argc, argv);
    tst_Recovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
