#pragma once

class frmSelect;

// The editor's commands beyond its designed ones, each appended to the end of
// its menu so that the designed items keep their places:
//   File: "Export...", "Import...", "Statistics..."
//   Edit: "Preview", "Check Records...", "Store and Next Empty" (Ctrl+Return),
//         "Replace..." (Ctrl+H)
// The preview, statistics, check and replace windows are made on first use and belong
// to the editor.
namespace EditorExtras {

void install(frmSelect *editor);

// "Store and Next Empty": stores the typed text as "Add Text to Selected"
// does, selects the next record still "EMPTY" as Next Empty Node does (after
// the stored one, round to the start), and puts the focus in the value box with its text selected.
void storeAndNextEmpty(frmSelect *editor);

} // namespace EditorExtras
