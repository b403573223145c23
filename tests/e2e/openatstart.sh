#!/usr/bin/env bash
# The real program started on a speech file, as the launcher does with %f: the
# editor window with the file's records, no splash over it; the character
# window stays hidden.
# Usage: openatstart.sh path/to/cindral_ruzeva102
source "$(dirname "$0")/lib.sh"

require_tools
start_display
printf 'A0_BOB_GREET__GOOD_F = { Hello.}\r\nA1_BOB_GREET__GOOD_F = { EMPTY}\r\n' >"$E2E_TMP/start.txt"
# A relative name, from the folder the program starts in.
start_app "$E2E_TMP" start.txt

splash=
await_window editor "$TITLE_EDITOR" 10
! find_splash || fail "the splash window shows over the file's editor"
! visible_window "$TITLE_WHO" >/dev/null || fail "the character window shows at a start with a file"
# No message box: the editor is the one window.
[ "$(visible_count)" -eq 1 ] || fail "$(visible_count) windows show, not only the editor"

# Nothing was changed, so closing asks nothing.
activate "$editor"
key alt+F4
expect_exit_ok 5
note PASS
