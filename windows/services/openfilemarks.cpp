/*
 * Marks a speech file as open in this copy by holding a lock file whose name is a hash of the
 * file's path plus a fresh id. Other copies' marks for the same path are found by that hash
 * prefix. A mark that can be taken belonged to a copy that is gone and is removed; one that stays
 * locked means another copy has the file open.
 */
#include "windows/services/openfilemarks.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QUuid>

namespace {

// Both copies must name the same file alike, however it was reached.
QString markPrefix(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    const QString name = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    // The first 32 hex digits of the SHA-256 hash are used, so the path itself never appears in
    // the name.
    return u"open-%1-"_qs.arg(QString::fromLatin1(hash.toHex().left(32)));
}

} // namespace

OpenFileMark::OpenFileMark(const QString &folder, const QString &path)
{
    if (!QDir().mkpath(folder))
        return;
    m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(
        markPrefix(path) + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".lock"_qs));
    // A stale time of zero stops a mark from ever being taken for stale because of its age.
    m_lock->setStaleLockTime(0);
    // Without a mark the other copies only miss a question, so a failure here stays silent.
    if (!m_lock->tryLock(0))
        m_lock.reset();
}

OpenFileMark::~OpenFileMark() = default;

bool OpenFileMark::openInAnotherCopy(const QString &folder, const QString &path,
                                     const OpenFileMark *own)
{
    const QDir dir(folder);
    const QString ownMark = own && own->m_lock ? own->m_lock->fileName() : QString();
    const QFileInfoList marks =
        dir.entryInfoList({markPrefix(path) + u"*.lock"_qs}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &mark : marks) {
        // The copy's own mark is skipped, so a file it shows itself does not count against it.
        if (mark.absoluteFilePath() == QFileInfo(ownMark).absoluteFilePath())
            continue;
        QLockFile other(mark.absoluteFilePath());
        if (takeAbandonedLock(other)) {
            other.unlock(); // a gone copy's mark: unlocking removes it
            continue;
        }
        // Other errors, such as a missing permission, are not read as a live copy.
        if (other.error() == QLockFile::LockFailedError)
            return true;
    }
    return false;
}

bool takeAbandonedLock(QLockFile &lock)
{
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return true;
    qint64 pid = 0;
    QString host;
    QString application;
    // Only a lock that names this process's own id on this host is removed and taken; any other
    // failure leaves it alone.
    if (lock.error() != QLockFile::LockFailedError || !lock.getLockInfo(&pid, &host, &application)
        || pid != QCoreApplication::applicationPid() || host != QSysInfo::machineHostName())
        return false;
    return lock.removeStaleLockFile() && lock.tryLock(0);
}
