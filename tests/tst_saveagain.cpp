// File > Save Again, and the question before a save replaces a file that is
// no longer as this copy last saw it, or that another running copy has open.

#include "guitest.h"

#include "document/speechdocument.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/mdlkeyfield.h"
#include "windows/services/openfilemarks.h"
#include "windows/services/recovery.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace GuiTest;

class tst_SaveAgain : public QObject, private WindowsTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void beforeAnyFileItIsSave();
    void writesTheOpenedFileWithoutAsking();
    void fileChangedOnDiskAsks_data();
    void fileChangedOnDiskAsks();
    void newForgetsTheFile();
    void undoneOpenIsNoLongerTheFile();
    void fileOpenInAnotherCopyAsks();
    void markOfAGoneCopyIsRemoved();

private:
    // Opens `bytes` as the speech file speech.txt and stores "changed" in its first record.
    QString openAndChange(const QByteArray &bytes);
    QByteArray read(const QString &path) const;
    void saveAgain();

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SaveAgain::init()
{
    openWindows();
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_SaveAgain::cleanup()
{
    closeWindows();
}

QString tst_SaveAgain::openAndChange(const QByteArray &bytes)
{
    const QString path = m_dir->filePath(u"speech.txt"_qs);
    writeFile(path, bytes);
    Forms::start(path);
    frmSelect *editor = Forms::editor();
    [&] { QTRY_VERIFY(editor->isVisible()); }();
    Forms::document()->storeText(editor->mMyDictionary().keyAt(0), u"changed"_qs);
    return path;
}

QByteArray tst_SaveAgain::read(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_SaveAgain::saveAgain()
{
    key(Forms::editor(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
}

void tst_SaveAgain::beforeAnyFileItIsSave()
{
    Forms::start();
    frmSelect *editor = Forms::editor();
    Forms::document()->replaceAll({{u"A0_BOB_GREET__BAD_F"_qs, u"Hi"_qs}}, u"Open"_qs);
    Forms::handOverTo(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    const QString path = m_dir->filePath(u"first.txt"_qs);
    m_ui->savePaths.enqueue(path);
    saveAgain();
    QCOMPARE(m_ui->dialogTitles, QStringList{u"Text File Name"_qs});
    QCOMPARE(read(path), QByteArray("A0_BOB_GREET__BAD_F = { Hi}\r\n"));
    QCOMPARE(mdlKeyField::CurrentSpeechFile(), path);

    // From then on the same file, without the dialog.
    Forms::document()->storeText(u"A0_BOB_GREET__BAD_F"_qs, u"Hello"_qs);
    saveAgain();
    QCOMPARE(m_ui->dialogTitles.size(), 1);
    QCOMPARE(read(path), QByteArray("A0_BOB_GREET__BAD_F = { Hello}\r\n"));
    QVERIFY(m_ui->questions.isEmpty());
}

void tst_SaveAgain::writesTheOpenedFileWithoutAsking()
{
    const QString path = openAndChange("K = { old}\r\n");
    saveAgain();
    QVERIFY(m_ui->dialogTitles.isEmpty());
    QVERIFY(m_ui->questions.isEmpty());
    QCOMPARE(read(path), QByteArray("K = { changed}\r\n"));
    QVERIFY(!Forms::document()->hasUnsavedRecords());
}

// Undoing the Open brings back the records from before the file: Save Again
// asks for a name instead of writing them over the file.
void tst_SaveAgain::undoneOpenIsNoLongerTheFile()
{
    const QString path = openAndChange("K = { old}\r\n");
    Forms::document()->undo();
    Forms::document()->undo();
    QCOMPARE(Forms::document()->records().Count(), 0);
    const QString other = m_dir->filePath(u"other.txt"_qs);
    m_ui->savePaths.enqueue(other);
    saveAgain();
    QCOMPARE(m_ui->dialogTitles, QStringList{u"Text File Name"_qs});
    QCOMPARE(read(path), QByteArray("K = { old}\r\n"));
    QCOMPARE(read(other), QByteArray());
    QVERIFY(QFile::exists(other));
}

void tst_SaveAgain::fileChangedOnDiskAsks_data()
{
    QTest::addColumn<bool>("throughDialog");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<UiServices::Answer>("answer");
    QTest::addColumn<QByteArray>("expected");

    // Another program wrote the file: a new size.
    const QByteArray theirs = "K = { theirs, longer}\r\n";
    // The same size, written in place a moment later.
    const QByteArray sameSize = "K = { new}\r\n";
    const QByteArray ours = "K = { changed}\r\n";
    QTest::newRow("save again, keep") << false << theirs << UiServices::Answer::Yes << theirs;
    QTest::newRow("save again, replace") << false << theirs << UiServices::Answer::No << ours;
    QTest::newRow("save again, cancel") << false << theirs << UiServices::Answer::Cancel << theirs;
    QTest::newRow("same size, keep") << false << sameSize << UiServices::Answer::Yes << sameSize;
    QTest::newRow("save dialog, keep") << true << theirs << UiServices::Answer::Yes << theirs;
    QTest::newRow("save dialog, replace") << true << theirs << UiServices::Answer::No << ours;
}

void tst_SaveAgain::fileChangedOnDiskAsks()
{
    QFETCH(bool, throughDialog);
    QFETCH(QByteArray, onDisk);
    QFETCH(UiServices::Answer, answer);
    QFETCH(QByteArray, expected);

    const QString path = openAndChange("K = { old}\r\n");
    // Written in place, as some editors do, with a later time.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(file.write(onDisk), onDisk.size());
    file.close();
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();

    m_ui->answers.enqueue(answer);
    if (throughDialog) {
        m_ui->savePaths.enqueue(path);
        key(Forms::editor(), Qt::Key_S, Qt::ControlModifier);
    } else {
        saveAgain();
    }
    QCOMPARE(m_ui->questions.size(), 1);
    QVERIFY2(m_ui->questions.first().contains(u"was changed on disk"_qs), qPrintable(m_ui->questions.first()));
    // Keeping the file is the first choice, the one Return takes.
    QCOMPARE(m_ui->choiceButtons.first().first(), u"Keep the File"_qs);
    QCOMPARE(read(path), expected);
    QCOMPARE(Forms::document()->hasUnsavedRecords(), expected != "K = { changed}\r\n");
}

void tst_SaveAgain::newForgetsTheFile()
{
    const QString path = openAndChange("K = { old}\r\n");
    m_ui->answers.enqueue(UiServices::Answer::No); // New: do not save the change
    Forms::editor()->findChild<QAction *>(u"newNodes"_qs)->trigger();
    QVERIFY(mdlKeyField::CurrentSpeechFile().isEmpty());

    // The next records would otherwise go over the file just left without a word.
    Forms::document()->replaceAll({{u"A0_BOB_GREET__BAD_F"_qs, u"Hi"_qs}}, u"Open"_qs);
    Forms::handOverTo(Forms::editor());
    m_ui->savePaths.enqueue(std::nullopt);
    saveAgain();
    QCOMPARE(m_ui->dialogTitles.size(), 1);
    QCOMPARE(read(path), QByteArray("K = { old}\r\n"));
}

void tst_SaveAgain::fileOpenInAnotherCopyAsks()
{
    const QString path = openAndChange("K = { old}\r\n");
    QProcess other;
    other.start(QStringLiteral(OPENFILEHOLDER_PATH), {RecoveryKeeper::defaultFolder(), path});
    QVERIFY(other.waitForStarted());
    QVERIFY2(other.waitForReadyRead(), qPrintable(other.errorString() + QString::fromLocal8Bit(other.readAllStandardError())));
    QCOMPARE(other.readAllStandardOutput(), QByteArray("marked\n"));

    m_ui->answers.enqueue(UiServices::Answer::Yes);
    saveAgain();
    QCOMPARE(m_ui->questions.size(), 1);
    QVERIFY2(m_ui->questions.first().contains(u"open in another running copy"_qs),
             qPrintable(m_ui->questions.first()));
    QCOMPARE(read(path), QByteArray("K = { old}\r\n"));

    // Once that copy is gone, nothing is asked.
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished());
    saveAgain();
    QCOMPARE(m_ui->questions.size(), 1);
    QCOMPARE(read(path), QByteArray("K = { changed}\r\n"));
}

void tst_SaveAgain::markOfAGoneCopyIsRemoved()
{
    const QString folder = m_dir->filePath(u"marks"_qs);
    const QString path = m_dir->filePath(u"speech.txt"_qs);
    writeFile(path, "K = { old}\r\n");
    const OpenFileMark own(folder, path);
    QVERIFY(!OpenFileMark::openInAnotherCopy(folder, path, &own));

    // A copy that ran in another PID namespace and left a mark naming the PID we have now.
    const QStringList marks = QDir(folder).entryList({u"open-*.lock"_qs});
    QCOMPARE(marks.size(), 1);
    const QString gone = QDir(folder).filePath(marks.first().chopped(5) + u"-gone.lock"_qs);
    QVERIFY(QFile::copy(QDir(folder).filePath(marks.first()), gone));
    QVERIFY(!OpenFileMark::openInAnotherCopy(folder, path, &own));
    QVERIFY(!QFileInfo::exists(gone));

    // A copy running in another PID namespace under the same PID holds its mark:
    // the mark stays, and the file counts as open there.
    const QString alive = QDir(folder).filePath(marks.first().chopped(5) + u"-alive.lock"_qs);
    QVERIFY(QFile::copy(QDir(folder).filePath(marks.first()), alive));
    const int held = ::open(QFile::encodeName(alive).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(held >= 0);
    const auto release = qScopeGuard([held] { ::close(held); });
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    QVERIFY(OpenFileMark::openInAnotherCopy(folder, path, &own));
    QVERIFY(QFileInfo::exists(alive));
}

QTEST_MAIN(tst_SaveAgain)
#include "tst_saveagain.moc"
