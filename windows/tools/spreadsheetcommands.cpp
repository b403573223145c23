/*
 * Exports the editor's records to a CSV or TSV sheet and brings edited texts back in. An import
 * reads the sheet, lets the records layer plan it, and sums the plan up. When the plan changes
 * something, it shows a review of every changed or refused row. Only the changes on rows the
 * author ticks are kept in a copy of the plan, which ApplyImportPlan applies as one replacement of
 * the store. reviewOf builds a map from review row to plan change, and ImportRecords uses that map
 * to turn the ticked rows back into changes.
 */
#include "windows/tools/spreadsheetcommands.h"

#include "document/speechdocument.h"
#include "windows/forms/frmselect.h"
#include "windows/services/uiservices.h"

#include <QFileInfo>
#include <QSet>

namespace SpreadsheetCommands {

namespace {

const QString SheetFilter = u"CSV files (*.csv);;Tab-separated files (*.tsv)"_qs;
const QString OpenFilter = u"Spreadsheet files (*.csv *.tsv);;All files (*)"_qs;

// A long list is cut, so that the question still fits on the screen.
QString keyList(const QStringList &keys)
{
    // For example, 15 keys give the first 12 and then " and 3 more"; std::min keeps first() within
    // the list.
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

// One line of counts, then one line for each kind of refusal or ignored note that has keys.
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

// The file's rows that change a text or are refused, in file order, as the plan
// judged them; a change's row names its place in the plan.
ImportReview reviewOf(const records::SpeechDictionary &store, const std::vector<records::SheetRow> &rows,
                      const records::ImportPlan &plan, const QString &summary, std::vector<int> &changeOfRow)
{
    // Sets, so that each row's key is looked up once in each list instead of searched for.
    const QSet<QString> repeated(plan.repeatedKeys.cbegin(), plan.repeatedKeys.cend());
    const QSet<QString> unknown(plan.unknownKeys.cbegin(), plan.unknownKeys.cend());
    const QSet<QString> unstorable(plan.unstorableKeys.cbegin(), plan.unstorableKeys.cend());
    ImportReview review;
    review.summary = summary;
    std::size_t nextChange = 0;
    for (const records::SheetRow &row : rows) {
        // A key with no record gives a negative position and an empty current text.
        const int position = store.indexOf(row.key);
        const QString now = position < 0 ? QString() : store.itemAt(position);
        QString refusal;
        // Repeated and unknown keys are refused even when the text would not change, but an
        // unstorable row equal to the current text is dropped as unchanged. A change is taken only
        // when its key is the next one of plan.changes, so the plan's changes must follow file
        // order; any other row is left out.
        if (repeated.contains(row.key))
            refusal = u"The key is in the file more than once."_qs;
        else if (unknown.contains(row.key))
            refusal = u"No record has the key."_qs;
        else if (now == row.text)
            continue;
        else if (unstorable.contains(row.key))
            refusal = u"The speech file cannot store its characters."_qs;
        else if (nextChange < plan.changes.size() && plan.changes[nextChange].key == row.key)
            changeOfRow.push_back(int(nextChange++));
        else
            continue;
        // Refused rows get -1 so that changeOfRow stays index for index with review.rows.
        if (!refusal.isEmpty())
            changeOfRow.push_back(-1);
        review.rows.push_back({row.key, now, row.text, refusal});
    }
    return review;
}

} // namespace

void ExportRecords(frmSelect *editor)
{
    const std::optional<QString> path =
        uiServices().saveFileName(editor, u"Export Records"_qs, u"speech.csv"_qs, SheetFilter);
    if (!path)
        return;
    // The format follows the chosen file's name.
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
        // A file that is no sheet is reported with the line where reading stopped.
        UserMessage(u"The file cannot be imported: line %1: %2."_qs.arg(read.line).arg(read.problem));
        return;
    case records::SheetReadResult::Status::ReadFailed:
        UserMessage(u"The file could not be opened: %1"_qs.arg(read.problem));
        return;
    }

    const records::ImportPlan plan = records::PlanImport(editor->mMyDictionary(), read.rows);
    const QString summary = describe(QFileInfo(*path).fileName(), plan);
    // With nothing to change, the summary is all the author sees; no review is shown.
    if (!plan.changesAnything()) {
        UserMessage(summary);
        return;
    }
    // Nothing changes before the author has seen every text and ticked those to take.
    std::vector<int> changeOfRow;
    const ImportReview review = reviewOf(editor->mMyDictionary(), read.rows, plan, summary, changeOfRow);
    // nullopt when the review is cancelled; otherwise the indices of the ticked review rows.
    const std::optional<std::vector<int>> ticked = uiServices().reviewImport(editor, review);
    if (!ticked)
        return;
    // The copy keeps every other part of the plan, and its changes are rebuilt from the ticks.
    // Out-of-range indices and refused rows (-1) are skipped.
    records::ImportPlan taken = plan;
    taken.changes.clear();
    for (const int row : *ticked) {
        if (row >= 0 && row < int(changeOfRow.size()) && changeOfRow[std::size_t(row)] >= 0)
            taken.changes.push_back(plan.changes[std::size_t(changeOfRow[std::size_t(row)])]);
    }
    ApplyImportPlan(editor, taken);
}

void ApplyImportPlan(frmSelect *editor, const records::ImportPlan &plan)
{
    // The records with their new texts replace the store in one step, so one
    // Undo takes the whole import back; every record keeps its place.
    const records::ImportResult result = records::ApplyImport(editor->mMyDictionary(), plan);
    // Nothing is pushed when no record changed, so an empty import leaves no Undo step.
    if (result.changed > 0)
        editor->document()->replaceAll(result.records, u"Import"_qs);
    // Keys whose records went away between the plan and now are listed instead of applied.
    if (!result.missingKeys.isEmpty())
        UserMessage(u"Not imported, the record is no longer there: %1."_qs.arg(keyList(result.missingKeys)));
}

} // namespace SpreadsheetCommands
