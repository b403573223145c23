// Saving into real file-system failures, through the editor window: a missing
// folder, a path that is a folder, a parent that is a file, a full disk and a
// file-size limit. Each holds as root. The user is told why in the system's
// words; the files on disk, the store and the unsaved state stay as they were.

#include "guitest.h"

#include "document/speechdocument.h"
#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace GuiTest;

namespace {

enum class Fault { MissingFolder, PathIsFolder, ParentIsFile, DiskFull, FileSizeLimit };

// Every file and folder under `root`, with the bytes of each file.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray content = "<folder>";
        if (!it.fileInfo().isDir()) {
            QFile file(path);
            content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
        entries.insert(QDir(root).relativeFilePath(path), content);
    }
    return entries;
}

// Lowers the file-size limit of this process for its lifetime. Writing past it
// fails with EFBIG instead of raising SIGXFSZ, which is ignored meanwhile.
class FileSizeLimit final
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_ok = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

class tst_SaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void faultKeepsEverything_data();
    void faultKeepsEverything();
    void inPlaceSaveOnFullDiskKeepsTheFile();

private:
    bool mountSmallDisk(const QString &where);
    void buildRecords(int count);
    void storeText(int row, const QString &text);
    void saveTo(const QString &path);

    FakeUiServices *m_ui = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_privateMounts = false;
    QString m_mounted;
};

void tst_SaveFaults::initTestCase()
{
    // Mounts made in a mount namespace of this thread's own vanish with the
    // process, even when a test fails half-way.
    m_privateMounts = unshare(CLONE_NEWNS) == 0
            && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!m_privateMounts)
        qInfo("no private mount namespace (%s): a small disk is mounted in the shared one", std::strerror(errno));
}

void tst_SaveFaults::init()
{
    m_ui = new FakeUiServices;
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_SaveFaults::cleanup()
{
    Forms::reset();
    delete m_ui;
    m_ui = nullptr;
    if (!m_mounted.isEmpty()) {
        umount2(QFile::encodeName(m_mounted).constData(), MNT_DETACH);
        m_mounted.clear();
    }
    m_dir.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

bool tst_SaveFaults::mountSmallDisk(const QString &where)
{
    if (!QDir().mkpath(where))
        return false;
    if (mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              "size=64k,mode=0700") != 0) {
        qInfo("mounting a 64 KiB tmpfs failed: %s", std::strerror(errno));
        return false;
    }
    m_mounted = where;
    return true;
}

void tst_SaveFaults::buildRecords(int count)
{
    Forms::show(Forms::splash());
    frmWho *who = Forms::who();
    QVERIFY(QTest::qWaitForWindowExposed(who));
    who->txtName()->setText(u"bob"_qs);
    click(who->cmdDone());
    frmAddnode *addnode = Forms::addnode();
    QVERIFY(addnode->isVisible());
    addnode->txtNumAdd()->setText(QString::number(count));
    addnode->txtNumAdd()->setFocus();
    click(addnode->cmdAddit());
    QCOMPARE(Forms::editor()->mMyDictionary().Count(), count);
}

void tst_SaveFaults::storeText(int row, const QString &text)
{
    frmSelect *editor = Forms::editor();
    editor->lstKeys()->scrollTo(editor->lstKeys()->model()->index(row, 0));
    clickRow(editor->lstKeys(), row);
    editor->txtValue()->setPlainText(text);
    click(editor->findChild<QPushButton *>(u"cmdAdd"_qs));
    QCOMPARE(editor->mMyDictionary().itemAt(row), text);
}

void tst_SaveFaults::saveTo(const QString &path)
{
    m_ui->savePaths.enqueue(path);
    key(Forms::editor(), Qt::Key_S, Qt::ControlModifier);
}

void tst_SaveFaults::faultKeepsEverything_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing folder") << Fault::MissingFolder << u"No such file or directory"_qs;
    QTest::newRow("path is a folder") << Fault::PathIsFolder << u"Filename refers to a directory"_qs;
    QTest::newRow("parent is a file") << Fault::ParentIsFile << u"Not a directory"_qs;
    QTest::newRow("disk full") << Fault::DiskFull << u"No space left on device"_qs;
    QTest::newRow("file size limit") << Fault::FileSizeLimit << u"File too large"_qs;
}

void tst_SaveFaults::faultKeepsEverything()
{
    QFETCH(Fault, fault);
    QFETCH(QString, reason);

    // The folder where the earlier, good save lives.
    QString home = m_dir->path();
    if (fault == Fault::DiskFull) {
        home = m_dir->filePath(u"small-disk"_qs);
        if (!mountSmallDisk(home))
            QSKIP("no tmpfs can be mounted here; the file size limit row covers a failing write");
    }
    const QString oldPath = home + u"/speech.txt"_qs;

    buildRecords(40);
    frmSelect *editor = Forms::editor();
    storeText(0, u"first words"_qs);
    saveTo(oldPath);
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(!Forms::document()->hasUnsavedRecords());

    // Changes that the failing save must not lose: long enough to fill the
    // small disk or pass the size limit.
    const QString longText = QString(u"All work and no play. "_qs).repeated(600);
    for (int row = 1; row < 40; row += 3)
        storeText(row, longText);
    QVERIFY(Forms::document()->hasUnsavedRecords());

    QString target;
    switch (fault) {
    case Fault::MissingFolder:
        target = m_dir->filePath(u"missing/speech.txt"_qs);
        break;
    case Fault::PathIsFolder:
        target = m_dir->filePath(u"speeches"_qs);
        QVERIFY(QDir().mkpath(target + u"/inside"_qs));
        break;
    case Fault::ParentIsFile:
        target = oldPath + u"/speech.txt"_qs;
        break;
    case Fault::DiskFull:
    case Fault::FileSizeLimit:
        target = oldPath;
        break;
    }

    const QStringList keys = editor->mMyDictionary().Keys();
    const QStringList items = editor->mMyDictionary().Items();
    const quint64 revision = editor->mMyDictionary().revision();
    const QMap<QString, QByteArray> before = snapshot(m_dir->path());
    QVERIFY(before.value(QDir(m_dir->path()).relativeFilePath(oldPath)).startsWith("A0_BOB_RANDOM__GOOD_F = { first words}\r\n"));

    if (fault == Fault::FileSizeLimit) {
        const FileSizeLimit limit(16 * 1024);
        QVERIFY(limit.ok());
        saveTo(target);
    } else {
        saveTo(target);
    }

    QCOMPARE(m_ui->messages, QStringList{u"The speech file could not be saved: "_qs + reason});
    QCOMPARE(snapshot(m_dir->path()), before);
    QCOMPARE(editor->mMyDictionary().Keys(), keys);
    QCOMPARE(editor->mMyDictionary().Items(), items);
    QCOMPARE(editor->mMyDictionary().revision(), revision);
    QVERIFY(Forms::document()->hasUnsavedRecords());

    // The user can carry on and save elsewhere.
    m_ui->messages.clear();
    const QString elsewhere = m_dir->filePath(u"elsewhere.txt"_qs);
    saveTo(elsewhere);
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(!Forms::document()->hasUnsavedRecords());
    QFile saved(elsewhere);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.size() > 16 * 1024);
}

// A file the user may write in a folder the user may not: the save writes in
// place. It used to cut the file first, so a full disk left it empty or cut
// while the message said only that it could not be saved.
void tst_SaveFaults::inPlaceSaveOnFullDiskKeepsTheFile()
{
    const QString disk = m_dir->filePath(u"small-disk"_qs);
    if (!mountSmallDisk(disk))
        QSKIP("no tmpfs can be mounted here; the in-place writer's own test injects the failures");
    const QString path = disk + u"/speech.txt"_qs;
    buildRecords(40);
    storeText(0, u"first words"_qs);
    saveTo(path);
    QVERIFY(m_ui->messages.isEmpty());
    const QString longText = QString(u"All work and no play. "_qs).repeated(600);
    for (int row = 1; row < 40; row += 3)
        storeText(row, longText);
    {
        QFile filler(disk + u"/filler"_qs);
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();

    // The folder is closed to the user, the file open: as root, the user's
    // view is taken by giving up the real user id while keeping the effective one.
    constexpr QFile::Permissions Enter = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                         | QFile::ReadOther | QFile::ExeOther;
    constexpr QFile::Permissions Write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    QVERIFY(QFile::setPermissions(m_dir->path(), Enter | QFile::WriteOwner));
    QVERIFY(QFile::setPermissions(disk, Enter));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | Write));
    if (geteuid() != 0 || setresuid(65534, 0, 0) != 0)
        QSKIP("the user's view of the folder cannot be taken here");
    saveTo(path);
    QCOMPARE(setresuid(0, 0, 0), 0);

    QCOMPARE(m_ui->messages, QStringList{u"The speech file could not be saved: No space left on device\n"
                                         "The file was left as it was."_qs});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), before);
    QVERIFY(Forms::document()->hasUnsavedRecords());
    const QString copies = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCOMPARE(QDir(copies).entryList({u"*.before-save"_qs}, QDir::Files), QStringList());
}

QTEST_MAIN(tst_SaveFaults)
#include "tst_savefaults.moc"
