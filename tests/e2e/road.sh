#!/usr/bin/env bash
# One character from start to file with the real program: Bob, a bad level boss,
# two greetings with the prefix "a", a text for the first, saved with Ctrl+S; then
# the line-break marker by Ctrl+D, saved again; closing the saved editor ends the
# program without a question.
# Usage: road.sh path/to/cindral_ruzeva102
source "$(dirname "$0")/lib.sh"

require_tools
start_display
work="$E2E_TMP/work"
out="$E2E_TMP/out"
mkdir -p "$work" "$out"
start_app "$work"

fill_character Bob 1 yes
fill_addnode 1 a 2
await_editor

click_first_key
click_editor $EDITOR_VALUE
type_text "Hello there."
click_editor $EDITOR_ADD

# The dialog opens in the working folder with the name speech.txt proposed.
save_as ""
expect_file "$work/speech.txt" $'A0_BOB_BOSS_GREET__BAD_F = { Hello there.}\r\nA1_BOB_BOSS_GREET__BAD_F = { EMPTY}\r\n'
note "saved under the proposed name"

# Ctrl+D in the text box appends the two characters \n; storing and saving again
# into a path typed in the dialog.
click_editor $EDITOR_VALUE
key ctrl+d
click_editor $EDITOR_ADD
save_as "$out/bob.txt"
expect_file "$out/bob.txt" $'A0_BOB_BOSS_GREET__BAD_F = { Hello there.\\n}\r\nA1_BOB_BOSS_GREET__BAD_F = { EMPTY}\r\n'
note "saved under a typed path"

# Everything is saved: no question, the program ends.
activate "$EDITOR"
key alt+F4
expect_exit_ok 5
note PASS
