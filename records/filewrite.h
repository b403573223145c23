#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace records {

// Puts `bytes` in place of the file at `path` at once: an existing file is
// either replaced whole or left exactly as it was. With `directWriteFallback`,
// a file in a folder the user cannot write but that is writable itself is
// written in place instead. Returns the system's reason when it failed.
std::optional<QString> WriteWholeFile(const QString &path, const QByteArray &bytes,
                                      bool directWriteFallback = false);

} // namespace records
