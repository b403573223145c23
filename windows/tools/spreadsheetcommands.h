#pragma once

#include "records/spreadsheet.h"

class frmSelect;

// File > Export... and File > Import...: the editor's records to and from a
// CSV or TSV file that a spreadsheet program can edit.
namespace SpreadsheetCommands {

// Asks for a file and writes every record to it; tells the user when it fails.
void ExportRecords(frmSelect *editor);
// Asks for a file, shows every text an import would change and every row it
// refuses, and gives the ticked records their new texts as one step.
void ImportRecords(frmSelect *editor);
// The import's one step on the editor's undo stack: every change of the plan,
// then both lists redrawn.
void ApplyImportPlan(frmSelect *editor, const records::ImportPlan &plan);

} // namespace SpreadsheetCommands
