#include "windows/tools/spreadsheetcommands.h"

#include "document/speechdocument.h"
#include "windows/forms/frmselect.h"
#include "windows/services/uiservices.h"

#include <QFileInfo>

namespace SpreadsheetCommands {

namespace {

const QString SheetFilter = u"CSV files (*.csv);;Tab-separated files (*.tsv)"_qs;
const QString OpenFilter = u"Spreadsheet files (*.csv *.tsv);;All files (*)"_qs;

// A long list is cut, so that the question still fits on the screen.
QString keyList(const QStringList &keys)
{
    constexpr qsizetype Shown = 12;
    QString list = keys.first(std::min(keys.size(), Shown)).join(u", "_qs);
    if (keys.size() > Shown)
        list += u" and %1 more"_qs.arg(keys.size() - Shown);
    return list;
}

QString texts(qsizetype n)
{
    return n == 1 ? u"1 text"_qs : u"%1 texts"_qs.arg(n);
}

QString describe(const QString &file, const records::ImportPlan &plan)
{
    QStringList lines;
    lines << u"%1: %2 will change, %3 stay as they are."_qs.arg(file, texts(qsizetype(plan.changes.size())),
                                                                texts(plan.unchanged));
    if (!plan.unknownKeys.isEmpty())
        lines << u"Refused, no record has the key: %1."_qs.arg(keyList(plan.unknownKeys));
    if (!plan.unstorableKeys.isEmpty())
        lines << u"Refused, the text holds characters that the speech file cannot store: %1."_qs.arg(
            keyList(plan.unstorableKeys));
    if (!plan.repeatedKeys.isEmpty())
        lines << u"Refused, the key is in the file more than once, so none of its rows is taken: %1."_qs.arg(
            keyList(plan.repeatedKeys));
    if (!plan.notedKeys.isEmpty())
        lines << u"Ignored, notes are not imported: the notes of %1."_qs.arg(keyList(plan.notedKeys));
    return lines.join(u'\n');
}

} // namespace

void ExportRecords(frmSelect *editor)
{
    const std::optional<QString> path =
        uiServices().saveFileName(editor, u"Export Records"_qs, u"speech.csv"_qs, SheetFilter);
    if (!path)
        return;
    const records::SheetWriteResult result =
        records::WriteSheet(editor->mMyDictionary(), *path, records::SheetFormatForPath(*path));
    if (!result.ok)
        UserMessage(u"The records could not be exported: %1"_qs.arg(result.reason));
}

void ImportRecords(frmSelect *editor)
{
    const std::optional<QString> path =
        uiServices().openFileName(editor, u"Import Records"_qs, QString(), OpenFilter);
    if (!path)
        return;
    const records::SheetReadResult read = records::ReadSheet(*path, records::SheetFormatForPath(*path));
    switch (read.status) {
    case records::SheetReadResult::Status::Read:
        break;
    case records::SheetReadResult::Status::NotASheet:
        UserMessage(u"The file cannot be imported: line %1: %2."_qs.arg(read.line).arg(read.problem));
        return;
    case records::SheetReadResult::Status::ReadFailed:
        UserMessage(u"The file could not be opened: %1"_qs.arg(read.problem));
        return;
    }

    const records::ImportPlan plan = records::PlanImport(editor->mMyDictionary(), read.rows);
    const QString summary = describe(QFileInfo(*path).fileName(), plan);
    if (!plan.changesAnything()) {
        UserMessage(summary);
        return;
    }
    const QString question =
        summary + u"\n\nChange %1?"_qs.arg(plan.changes.size() == 1 ? u"this text"_qs : u"these texts"_qs);
    if (uiServices().askYesNo(editor, question) == UiServices::Answer::Yes)
        ApplyImportPlan(editor, plan);
}

void ApplyImportPlan(frmSelect *editor, const records::ImportPlan &plan)
{
    // The records with their new texts replace the store in one step, so one
    // Undo takes the whole import back; every record keeps its place.
    const records::ImportResult result = records::ApplyImport(editor->mMyDictionary(), plan);
    if (result.changed > 0)
        editor->document()->replaceAll(result.records, u"Import"_qs);
    if (!result.missingKeys.isEmpty())
        UserMessage(u"Not imported, the record is no longer there: %1."_qs.arg(keyList(result.missingKeys)));
}

} // namespace SpreadsheetCommands
