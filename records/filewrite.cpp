#include "records/filewrite.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace records {

namespace {

// A write that stops part-way (a full disk, a file size limit) reports the
// bytes it managed and no error; the next write fails and says why.
bool writeAll(QSaveFile &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

std::optional<QString> WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    // Unbuffered, so that every failing write reaches the loop in writeAll.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
            && writeAll(file, bytes) && file.commit();
    if (!written)
        return file.errorString();
    return std::nullopt;
}

namespace {

bool writeAllAt(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd, bytes.constData() + done, std::size_t(bytes.size() - done), done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        done += written;
    }
    return true;
}

bool readAll(int fd, qint64 size, QByteArray &bytes)
{
    bytes.resize(qsizetype(size));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, std::size_t(bytes.size() - done), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return true;
}

// The file's content becomes `bytes`, durably.
bool putBytes(int fd, const QByteArray &bytes)
{
    return writeAllAt(fd, bytes) && ::ftruncate(fd, bytes.size()) == 0 && ::fdatasync(fd) == 0;
}

} // namespace

FileWriteResult ReplaceFile(const QString &path, const QByteArray &bytes, const QString &copyFolder)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::access(folder.constData(), W_OK) != 0 && errno == EACCES && ::access(name.constData(), W_OK) == 0)
        return WriteInPlace(path, bytes, copyFolder);
    FileWriteResult result;
    if (const std::optional<QString> failure = WriteWholeFile(path, bytes)) {
        result.outcome = FileWriteResult::Outcome::Untouched;
        result.reason = *failure;
    }
    return result;
}

FileWriteResult WriteInPlace(const QString &path, const QByteArray &bytes, const QString &copyFolder)
{
    FileWriteResult result;
    result.inPlace = true;
    const auto untouched = [&result](const QString &reason) {
        result.outcome = FileWriteResult::Outcome::Untouched;
        result.reason = reason;
        return result;
    };

    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return untouched(qt_error_string(errno));
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return untouched(qt_error_string(errno));
    if (!S_ISREG(info.st_mode))
        return untouched(u"it is not a regular file"_qs);
    QByteArray old;
    if (!readAll(fd, info.st_size, old))
        return untouched(qt_error_string(errno));

    // The old bytes beside the journal first: until the file is whole again,
    // they are what a kill or a power cut would leave to go back to. Where no
    // copy can be kept, the write goes on with the reservation alone, as
    // refusing would leave no way to save this file at all.
    QString copy;
    if (QDir().mkpath(copyFolder)) {
        copy = QDir(copyFolder).filePath(u"%1.%2.before-save"_qs.arg(
                QFileInfo(path).fileName(), QUuid::createUuid().toString(QUuid::Id128).left(8)));
        if (WriteWholeFile(copy, old))
            copy.clear();
    }
    const auto dropCopy = [&copy] {
        if (!copy.isEmpty())
            QFile::remove(copy);
    };
    // Room for the new bytes, without changing the file's size or content:
    // a full disk is found here. File systems without it rely on the copy.
    if (bytes.size() > old.size()) {
        int error = 0;
        do {
            error = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) == 0 ? 0 : errno;
        } while (error == EINTR);
        if (error != 0 && error != EOPNOTSUPP && error != ENOSYS) {
            dropCopy();
            return untouched(qt_error_string(error));
        }
    }

    if (putBytes(fd, bytes)) {
        dropCopy();
        return result;
    }
    const QString reason = qt_error_string(errno);
    if (putBytes(fd, old)) {
        dropCopy();
        return untouched(reason);
    }
    result.outcome = FileWriteResult::Outcome::Damaged;
    result.reason = reason;
    result.copyPath = copy;
    return result;
}

} // namespace records
