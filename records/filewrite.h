#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace records {

// Puts `bytes` in place of the file at `path` at once: an existing file is
// either replaced whole or left exactly as it was. Returns the system's reason
// when it failed.
std::optional<QString> WriteWholeFile(const QString &path, const QByteArray &bytes);

// How a write left the file on disk.
struct FileWriteResult
{
    enum class Outcome {
        Replaced,  // it holds the new bytes, whole
        Untouched, // it holds exactly what it held before
        Damaged,   // cut or mixed: its old bytes are at `copyPath`
    };
    Outcome outcome = Outcome::Replaced;
    bool inPlace = false; // written in place, as its folder takes no new file
    QString reason;       // the system's words when not replaced
    QString copyPath;     // where the old bytes are kept, for Damaged; empty when no copy could be kept

    bool ok() const { return outcome == Outcome::Replaced; }
};

// As WriteWholeFile, and where the folder cannot take a new file but the file
// itself is writable, as WriteInPlace does.
FileWriteResult ReplaceFile(const QString &path, const QByteArray &bytes, const QString &copyFolder);

// Writes over the file itself, without leaving it cut. First the old bytes
// are copied into `copyFolder` (where it takes them) and the room for the new
// ones is reserved, so that a full disk is found before the file is touched;
// a write that fails then puts the old bytes back. The copy goes once the
// file is whole again, so a process killed half-way leaves the old bytes in
// `copyFolder`.
FileWriteResult WriteInPlace(const QString &path, const QByteArray &bytes, const QString &copyFolder);

} // namespace records
