#!/usr/bin/env bash
# Two copies of the real program and an end by SIGTERM: the first copy keeps a
# recovery journal of its unsaved work; a second copy started meanwhile offers
# nothing and its normal end leaves the journal alone; SIGTERM ends the first
# copy with the journal kept; a third start offers it, Enter recovers it, a
# save keeps it for the text still under Value, and closing asks about that text.
# Usage: recovery.sh path/to/cindral_ruzeva102
source "$(dirname "$0")/lib.sh"

require_tools
start_display
FIRST_PID=
trap '[ -n "$FIRST_PID" ] && kill "$FIRST_PID" 2>/dev/null; cleanup' EXIT
journals="$XDG_DATA_HOME/Tarvel/CindralSpeechEditor"
work="$E2E_TMP/work"
mkdir -p "$work"

journal_count() { find "$journals" -maxdepth 1 -name 'journal-*.journal' 2>/dev/null | wc -l; }
lock_count() { find "$journals" -maxdepth 1 -name 'journal-*.journal.lock' 2>/dev/null | wc -l; }
has_journal() { [ "$(journal_count)" -eq 1 ]; }
no_journal() { [ "$(journal_count)" -eq 0 ]; }
# Sets `box` to the program's visible message box (the splash has the same
# title, told apart by its window type); false while there is none.
message_box() {
    local w
    for w in $(xdotool search --onlyvisible --all --pid "$APP_PID" --name "^$TITLE_MESSAGE\$" 2>/dev/null); do
        if ! xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_SPLASH'; then
            box=$w
            return 0
        fi
    done
    return 1
}

# The first copy: two records, one text stored, more typed and not stored.
start_app "$work"
fill_character Bob 0 no
fill_addnode 0 a 2
await_editor
click_first_key
click_editor $EDITOR_VALUE
type_text "Unsaved words"
click_editor $EDITOR_ADD
click_editor $EDITOR_VALUE
type_text "still typing"
wait_for 5 has_journal || fail "no recovery journal within 5 s of the last change"
journal=$(find "$journals" -maxdepth 1 -name 'journal-*.journal')
note "first copy keeps $(basename "$journal")"

# A second copy while the first runs: no question, and its normal end removes
# nothing of the first.
FIRST_PID=$APP_PID
start_app "$work"
await_window WHO "$TITLE_WHO" 10
wait_for 6 only_one_visible || fail "the second copy's splash does not go away"
if wait_for 1 message_box; then fail "the second copy offers the running copy's journal"; fi
[ "$(lock_count)" -eq 2 ] || fail "expected a lock for each running copy, found $(lock_count)"
activate "$WHO"
key alt+F4
expect_exit_ok 5
[ -f "$journal" ] || fail "the second copy's end removed the first copy's journal"
note "second copy left the first one's journal alone"

# SIGTERM: the first copy ends at once, keeping its journal for the next start.
kill -TERM "$FIRST_PID"
status=0
wait "$FIRST_PID" || status=$?
FIRST_PID=
[ "$status" -eq 143 ] || fail "the first copy ended with status $status after SIGTERM, not 143"
[ -f "$journal" ] || fail "SIGTERM removed the journal"
[ "$(lock_count)" -eq 0 ] || fail "a lock outlived its copy"
note "SIGTERM kept the journal"

# The next start offers it; Enter recovers; a save removes the journal.
start_app "$work"
wait_for 10 message_box || fail "the next start offers no recovery"
activate "$box"
key Return
await_editor
[ ! -f "$journal" ] || fail "the recovered journal is still there"
wait_for 5 has_journal || fail "the recovering copy keeps no journal of the recovered work"
save_as ""
expect_file "$work/speech.txt" $'A0_BOB_RANDOM__GOOD_F = { Unsaved words}\r\nA1_BOB_RANDOM__GOOD_F = { EMPTY}\r\n'
# The text recovered under Value is stored in no record: the save keeps the journal.
has_journal || fail "the save removed the journal of the text typed under Value"
note "recovered, saved, journal kept for the text under Value"

# Closing asks about that text; Close Without It ends the run and its journal.
activate "$EDITOR"
key alt+F4
wait_for 5 message_box || fail "closing with text typed under Value asks nothing"
activate "$box"
key alt+c
expect_exit_ok 5
no_journal || fail "the journal outlives the normal end"
note PASS
