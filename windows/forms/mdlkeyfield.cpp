#include "windows/forms/mdlkeyfield.h"

#include "document/speechdocument.h"
#include "records/filestamp.h"
#include "records/speechfile.h"
#include "records/speechreader.h"
#include "resources/contact.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmselect.h"
#include "windows/services/openfilemarks.h"
#include "windows/services/recentfiles.h"
#include "windows/services/recovery.h"
#include "windows/services/uiservices.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QUndoStack>
#include <QUrl>

namespace mdlKeyField {

records::AddNodesResult AddNodeKeys(int count, const QString &name, const QString &bossSuffix,
                                    const QString &situation, const QString &encounterType,
                                    const QString &windowedMarker, const QString &prefix)
{
    return Forms::document()->addNodeKeys(count, name, bossSuffix, situation, encounterType, windowedMarker,
                                          prefix);
}

namespace {

// The file the records were last opened from or saved to, what it was like
// on disk then, and this copy's mark on it for the other running copies.
struct CurrentFile
{
    QString path;
    std::optional<records::FileStamp> stamp;
    std::unique_ptr<OpenFileMark> mark;
    // The undo step that read the file's records in: undone, the records are
    // those from before the file was opened, and no longer the file's.
    int openedAtStep = 0;
};

CurrentFile &currentFile()
{
    static CurrentFile file;
    return file;
}

bool samePath(const QString &a, const QString &b)
{
    return !a.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// `stamp`: the file as it was when read or just written; taken before a read,
// so that a change made while reading counts as a change.
void setCurrentFile(const QString &path, std::optional<records::FileStamp> stamp)
{
    CurrentFile &file = currentFile();
    if (!samePath(file.path, path) || !file.mark) {
        file.mark = std::make_unique<OpenFileMark>(RecoveryKeeper::defaultFolder(), path);
        file.openedAtStep = 0;
    }
    file.path = path;
    file.stamp = stamp;
}

// Before a save replaces the file at `path`: asks when the file is no longer
// as this copy last saw it, or when another running copy has it open, and
// keeps the file on disk unless the user says to replace it.
bool mayReplace(const QString &path)
{
    const CurrentFile &file = currentFile();
    QString question;
    const std::optional<records::FileStamp> now = records::StampOf(path);
    if (now && samePath(file.path, path) && file.stamp != now) {
        question = u"The file %1 was changed on disk since it was opened or saved here. Replace it with the records of this editor?"_qs
                       .arg(QDir::toNativeSeparators(path));
    } else if (now && OpenFileMark::openInAnotherCopy(RecoveryKeeper::defaultFolder(), path,
                                                      file.mark.get())) {
        question = u"The file %1 is open in another running copy of the editor. Replace it with the records of this one?"_qs
                       .arg(QDir::toNativeSeparators(path));
    } else {
        return true;
    }
    // The safe answer comes first, so Return keeps the file.
    return uiServices().askChoice(QApplication::activeWindow(), question, u"Keep the File"_qs,
                                  u"Replace It"_qs, u"Cancel"_qs)
        == UiServices::Answer::No;
}

bool writeSpeechFile(const QString &path)
{
    if (!mayReplace(path))
        return false;
    const records::SaveResult result = records::WriteSpeechFile(Forms::document()->records(), path);
    switch (result.status) {
    case records::SaveResult::Status::Saved:
        Forms::document()->markSaved();
        setCurrentFile(path, records::StampOf(path));
        RecentFiles::add(path);
        return true;
    case records::SaveResult::Status::Unrepresentable:
        UserMessage(u"The speech file could not be saved: the record %1 holds characters that the speech file cannot store."_qs
                        .arg(result.key));
        return false;
    case records::SaveResult::Status::Ambiguous:
        UserMessage(u"The speech file could not be saved: the record %1 would not read back as it is: %2."_qs
                        .arg(result.key, result.reason));
        return false;
    case records::SaveResult::Status::TooLarge:
        UserMessage(u"The speech file could not be saved: it would be larger than %1 MiB, more than a speech file may hold."_qs
                        .arg(records::MaxSpeechFileBytes / (1024 * 1024)));
        return false;
    case records::SaveResult::Status::WriteFailed: {
        // A file written in place says what became of it; otherwise it is always untouched.
        QString message = u"The speech file could not be saved: %1"_qs.arg(result.reason);
        if (result.fileDamaged && !result.copyPath.isEmpty()) {
            message += u"\nThe file was written in place and is incomplete; its earlier contents are kept in %1."_qs.arg(
                QDir::toNativeSeparators(result.copyPath));
        } else if (result.fileDamaged) {
            message += u"\nThe file was written in place and is incomplete; no copy of its earlier contents could be kept."_qs;
        } else if (result.inPlace) {
            message += u"\nThe file was left as it was."_qs;
        }
        UserMessage(message);
        return false;
    }
    }
    return false;
}

} // namespace

bool SaveSpeechFile()
{
    frmSelect *editor = Forms::editor();
    const std::optional<QString> path = editor->dlgTextFile().exec(editor);
    if (!path || QFileInfo(*path).fileName().isEmpty()) {
        UserMessage(u"You must specify a file name"_qs);
        return false;
    }
    return writeSpeechFile(*path);
}

bool SaveSpeechFileAgain()
{
    const CurrentFile &file = currentFile();
    if (file.path.isEmpty() || Forms::document()->undoStack()->index() < file.openedAtStep)
        return SaveSpeechFile();
    return writeSpeechFile(file.path);
}

QString CurrentSpeechFile()
{
    return currentFile().path;
}

void ForgetSpeechFile()
{
    currentFile() = CurrentFile();
}

namespace {

// Reads a speech file and puts its records in place of the store's; the
// reasons a file is refused go to the user.
bool loadSpeechFile(const QString &path)
{
    const std::optional<records::FileStamp> stamp = records::StampOf(path);
    const records::ReadResult read = records::ReadSpeechFile(path);
    switch (read.status) {
    case records::ReadResult::Status::Read:
        break;
    case records::ReadResult::Status::NotASpeechFile:
        UserMessage(u"The file is not a speech file: line %1: %2."_qs.arg(read.line).arg(read.problem));
        return false;
    case records::ReadResult::Status::ReadFailed:
        UserMessage(u"The speech file could not be opened: %1"_qs.arg(read.problem));
        return false;
    case records::ReadResult::Status::NotAFile:
    case records::ReadResult::Status::TooLarge:
        UserMessage(u"The speech file could not be opened: %1."_qs.arg(read.problem));
        return false;
    }

    frmSelect *editor = Forms::editor();
    Forms::document()->replaceAll(read.records, u"Open"_qs);
    editor->dlgTextFile().setFileName(path);
    Forms::document()->markSaved();
    setCurrentFile(path, stamp);
    currentFile().openedAtStep = Forms::document()->undoStack()->index();
    RecentFiles::add(path);
    // A file dropped on the character or add-node window moves the user on to its records.
    Forms::handOverTo(editor);
    return true;
}

} // namespace

void OpenSpeechFile()
{
    if (!Forms::settleUnsavedRecords(Forms::LeavingRecords::Opening))
        return;
    frmSelect *editor = Forms::editor();
    const SaveFileDialog &saveDialog = editor->dlgTextFile();
    const std::optional<QString> path = uiServices().openFileName(
        editor, editor->openDialogTitle(), saveDialog.fileName(),
        saveDialog.nameFilter() + u";;All Files (*)"_qs);
    if (path)
        loadSpeechFile(*path);
}

bool OpenSpeechFile(const QString &path)
{
    return Forms::settleUnsavedRecords(Forms::LeavingRecords::Opening) && loadSpeechFile(path);
}

void VisitWebPage()
{
    uiServices().openUrl(QUrl(AuthorWebPage));
}

void EmailAuthor()
{
    uiServices().openUrl(QUrl(u"mailto:"_qs + AuthorMailAddress));
}

} // namespace mdlKeyField
