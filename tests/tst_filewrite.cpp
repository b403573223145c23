// Writing a file in place, as a save does where the folder takes no new file:
// a full disk is found before the old bytes are touched, a write that fails
// half-way puts them back, and the result says what became of the file.

#include "records/filewrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

using records::FileWriteResult;
using Outcome = FileWriteResult::Outcome;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray pattern(char c, qsizetype size)
{
    return QByteArray(size, c);
}

} // namespace

class tst_FileWrite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void inPlaceReplacesWholeAndLeavesNoCopy();
    void fullDiskIsFoundBeforeTheFileIsTouched();
    void failedWriteIsPutBack();
    void noRoomForTheCopyStillWrites();

private:
    // A tmpfs of `size` at `where`, filled up to its last few KiB.
    bool mountFullDisk(const QString &where, const QByteArray &size);

    QTemporaryDir m_dir;
    bool m_privateMounts = false;
    QString m_mounted;
};

void tst_FileWrite::initTestCase()
{
    // Mounts in a namespace of this process vanish with it.
    m_privateMounts = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

void tst_FileWrite::cleanup()
{
    if (!m_mounted.isEmpty())
        umount2(QFile::encodeName(m_mounted).constData(), MNT_DETACH);
    m_mounted.clear();
}

bool tst_FileWrite::mountFullDisk(const QString &where, const QByteArray &size)
{
    if (!m_privateMounts || !QDir().mkpath(where))
        return false;
    if (mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              "size=" + size + ",mode=0700") != 0)
        return false;
    m_mounted = where;
    return true;
}

void tst_FileWrite::inPlaceReplacesWholeAndLeavesNoCopy()
{
    const QString path = m_dir.filePath(u"speech.txt"_qs);
    const QString copies = m_dir.filePath(u"journals"_qs);
    QVERIFY(writeFile(path, pattern('o', 5000)));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    for (const qsizetype size : {qsizetype(9000), qsizetype(10)}) {
        const QByteArray bytes = pattern('n', size);
        const FileWriteResult result = records::WriteInPlace(path, bytes, copies);
        QVERIFY2(result.ok(), qPrintable(result.reason));
        QVERIFY(result.inPlace);
        QCOMPARE(contentOf(path), bytes);
        QCOMPARE(QDir(copies).entryList(QDir::Files), QStringList());
    }
    QCOMPARE(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadUser
                                           | QFile::WriteUser);
}

// The in-place save used to cut the file first: on a full disk the old file
// was gone and the new one cut, while the message said only "could not be saved".
void tst_FileWrite::fullDiskIsFoundBeforeTheFileIsTouched()
{
    const QString disk = m_dir.filePath(u"disk"_qs);
    if (!mountFullDisk(disk, "256k"))
        QSKIP("mounting a tmpfs is not permitted here");
    const QString path = QDir(disk).filePath(u"speech.txt"_qs);
    const QByteArray old = pattern('o', 20000);
    QVERIFY(writeFile(path, old));
    {
        QFile filler(QDir(disk).filePath(u"filler"_qs));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    const QString copies = m_dir.filePath(u"journals"_qs);
    const FileWriteResult result = records::WriteInPlace(path, pattern('n', 120000), copies);
    QCOMPARE(result.outcome, Outcome::Untouched);
    QCOMPARE(result.reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QCOMPARE(contentOf(path), old);
    QCOMPARE(QDir(copies).entryList(QDir::Files), QStringList());
}

// A write that fails after the reservation (here a file-size limit, which the
// reservation does not see) puts the old bytes back.
void tst_FileWrite::failedWriteIsPutBack()
{
    const QString path = m_dir.filePath(u"limited.txt"_qs);
    const QByteArray old = pattern('o', 3000);
    QVERIFY(writeFile(path, old));
    const QString copies = m_dir.filePath(u"journals"_qs);
    rlimit saved = {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved;
    lowered.rlim_cur = 8192;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    const FileWriteResult result = records::WriteInPlace(path, pattern('n', 20000), copies);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(result.outcome, Outcome::Untouched);
    QCOMPARE(contentOf(path), old);
    QCOMPARE(QDir(copies).entryList(QDir::Files), QStringList());
}

// Where no copy can be kept the file is still written, with the room reserved.
void tst_FileWrite::noRoomForTheCopyStillWrites()
{
    const QString path = m_dir.filePath(u"kept.txt"_qs);
    QVERIFY(writeFile(path, "old"));
    const QString inTheWay = m_dir.filePath(u"not-a-folder"_qs);
    QVERIFY(writeFile(inTheWay, "x"));
    const FileWriteResult result = records::WriteInPlace(path, "new bytes", inTheWay);
    QVERIFY2(result.ok(), qPrintable(result.reason));
    QCOMPARE(contentOf(path), QByteArray("new bytes"));
    QCOMPARE(contentOf(inTheWay), QByteArray("x"));
}

QTEST_GUILESS_MAIN(tst_FileWrite)
#include "tst_filewrite.moc"
