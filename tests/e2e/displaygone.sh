#!/usr/bin/env bash
# The display server killed under the program, once with unsaved work and once
# without: Qt's X11 plugin then ends the process through exit(), and the program
# must end with an ordinary exit status (never a signal such as SIGSEGV), with
# the journal of the unsaved work written for the next start.
# Usage: displaygone.sh path/to/cindral_ruzeva102
source "$(dirname "$0")/lib.sh"

require_tools

# Kills the display under the running program and checks how it ended.
kill_display_and_expect_ordinary_exit() {
    kill -KILL "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
    wait_for 10 app_gone || fail "the program still runs 10 s after its display went away"
    local status=0
    wait "$APP_PID" || status=$?
    APP_PID=
    # A shell reports an end by signal N as 128 + N.
    [ "$status" -lt 128 ] || fail "the program ended by signal $((status - 128)) when its display went away"
    note "ended with status $status"
    [ -n "$WM_PID" ] && { kill "$WM_PID" 2>/dev/null || true; wait "$WM_PID" 2>/dev/null || true; }
    WM_PID=
}

# Without unsaved work.
start_display
start_app
await_window WHO "$TITLE_WHO" 10
kill_display_and_expect_ordinary_exit
# The journals' folder in this display's private home.
journals="$XDG_DATA_HOME/Tarvel/CindralSpeechEditor"
[ -z "$(find "$journals" -maxdepth 1 -name 'journal-*.journal' 2>/dev/null)" ] || fail "a journal without unsaved work"
rm -rf "$E2E_TMP"

# With records and typed text: the journal holds them afterwards.
start_display
journals="$XDG_DATA_HOME/Tarvel/CindralSpeechEditor"
start_app
fill_character Bob 0 no
fill_addnode 0 a 2
await_editor
click_editor $EDITOR_VALUE
type_text "typed just before"
kill_display_and_expect_ordinary_exit
journal=$(find "$journals" -maxdepth 1 -name 'journal-*.journal' 2>/dev/null)
[ -n "$journal" ] || fail "no journal of the unsaved work"
grep -qa "typed just before" "$journal" || fail "the journal misses the text typed last"
grep -qa "A1_BOB_RANDOM__GOOD_F" "$journal" || fail "the journal misses the records"
note PASS
