#!/usr/bin/env bash
# The editor keeps the keyboard when a tool window stands beside it: with Check
# Records open, a save from the editor returns the activation to the editor when
# the save dialog closes, and the keys typed next go into the text box.
# Usage: toolfocus.sh path/to/cindral_ruzeva102
source "$(dirname "$0")/lib.sh"

require_tools
start_display
work="$E2E_TMP/work"
mkdir -p "$work"
printf 'A0_BOB_GREET__GOOD_F = { Hello.}\r\nA1_BOB_GREET__GOOD_F = { EMPTY}\r\n' >"$work/start.txt"
start_app "$work" start.txt
await_editor

# Edit > Check Records...: the menu opens on Alt+E; the item is the ninth from the
# bottom.
key alt+e
key Up Up Up Up Up Up Up Up Up Return
await_window check 'Check Records' 10
note "Check Records open"

# Enter on the problem (the empty second record) selects its record in the editor
# and gives the editor the keyboard; the save from there comes back to the editor.
await_active "$check"
key Down Return
await_active "$EDITOR"
save_as "$work/first.txt"
await_active "$EDITOR" 5
note "the editor is active after a save started from Check Records' problem"

click_first_key
click_editor $EDITOR_VALUE
await_active "$EDITOR"
type_text "Well met."
save_as "$work/saved.txt"
await_active "$EDITOR" 5
note "the editor is active after the save"

# The text box kept the focus: what is typed now goes on after the text, and
# storing it changes the record.
type_text " Again."
click_first_key
click_editor $EDITOR_ADD
save_as "$work/again.txt"
expect_file "$work/again.txt" $'A0_BOB_GREET__GOOD_F = { Well met. Again.}\r\nA1_BOB_GREET__GOOD_F = { EMPTY}\r\n'
await_active "$EDITOR" 5
note PASS
