#include "records/filewrite.h"

#include <QSaveFile>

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

std::optional<QString> WriteWholeFile(const QString &path, const QByteArray &bytes,
                                      bool directWriteFallback)
{
    // Unbuffered, so that every failing write reaches the loop in writeAll.
    QSaveFile file(path);
    file.setDirectWriteFallback(directWriteFallback);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
            && writeAll(file, bytes) && file.commit();
    if (!written)
        return file.errorString();
    return std::nullopt;
}

} // namespace records
