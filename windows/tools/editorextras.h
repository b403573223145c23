#pragma once

class frmSelect;

// The editor's commands beyond its designed ones, each appended to the end of
// its menu so that the designed items keep their places:
//   File: "Save Again" (Ctrl+Shift+S), "Export...", "Import...", "Statistics..."
//   Edit: "Preview", "Check Records...", "Store and Next Empty" (Ctrl+Return),
//         "Records Table" (Ctrl+T), "Replace..." (Ctrl+H), "Load Selected Text" (Ctrl+L)
// The preview, statistics, check, records table and replace windows are made
// on first use and belong to the editor. The key and text lists scroll
// together, so a key always stands beside its own text.
namespace EditorExtras {

void install(frmSelect *editor);

// "Store and Next Empty": stores the typed text as "Add Text to Selected"
// does, selects the next record still "EMPTY" as Next Empty Node does (after
// the stored one, round to the start), and puts the focus in the value box with its text selected.
void storeAndNextEmpty(frmSelect *editor);

// "Load Selected Text": the selected record's text in place of the value box's
// content, as one step of the box's own undo, with the focus in the box.
// Selecting a record never does this by itself.
void loadSelectedText(frmSelect *editor);

} // namespace EditorExtras
