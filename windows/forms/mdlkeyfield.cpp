#include "windows/forms/mdlkeyfield.h"

#include "document/speechdocument.h"
#include "records/speechfile.h"
#include "records/speechreader.h"
#include "resources/contact.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmselect.h"
#include "windows/services/recentfiles.h"
#include "windows/services/uiservices.h"

#include <QFileInfo>
#include <QUrl>

namespace mdlKeyField {

records::AddNodesResult AddNodeKeys(int count, const QString &name, const QString &bossSuffix,
                                    const QString &situation, const QString &encounterType,
                                    const QString &windowedMarker, const QString &prefix)
{
    return Forms::document()->addNodeKeys(count, name, bossSuffix, situation, encounterType, windowedMarker,
                                          prefix);
}

bool SaveSpeechFile()
{
    frmSelect *editor = Forms::editor();
    const std::optional<QString> path = editor->dlgTextFile().exec(editor);
    if (!path || QFileInfo(*path).fileName().isEmpty()) {
        UserMessage(u"You must specify a file name"_qs);
        return false;
    }

    const records::SaveResult result = records::WriteSpeechFile(Forms::document()->records(), *path);
    switch (result.status) {
    case records::SaveResult::Status::Saved:
        Forms::document()->markSaved();
        RecentFiles::add(*path);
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
    case records::SaveResult::Status::WriteFailed:
        UserMessage(u"The speech file could not be saved: %1"_qs.arg(result.reason));
        return false;
    }
    return false;
}

namespace {

// Reads a speech file and puts its records in place of the store's; the
// reasons a file is refused go to the user.
bool loadSpeechFile(const QString &path)
{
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
