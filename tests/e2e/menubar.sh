#!/usr/bin/env bash
# The editor's menu bar with the real program under X11: "About" sits on the bar
# itself, and a click on it while a drop-down menu is open must still show the help
# window; the help window's OK brings the editor back; another program taking the
# activation does not. Closing the editor with unsaved records asks first.
#
# Usage: menubar.sh path/to/cindral_ruzeva102 [queued]
# The clicks on About over an open menu come a moment after the pointer, as a person
# makes them; with "queued" they come together with the pointer's move, so that the
# press is queued while the open menu still holds the pointer.
source "$(dirname "$0")/lib.sh"
pace=${2:-pause}
case "$pace" in pause | queued) ;; *) note "FAIL: unknown pace '$pace'"; exit 1 ;; esac

require_tools
command -v xwd >/dev/null || fail "xwd is missing (x11-apps): the menu bar entries are found on a picture"
command -v xmessage >/dev/null || fail "xmessage is missing (x11-utils): it plays the other program"
start_display
work="$E2E_TMP/work"
mkdir -p "$work"
start_app "$work"

fill_character Ann 0 no
fill_addnode 0 b 1
await_editor

read_menu_bar
ABOUT_X=${BAR_X[3]}

menu_open() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_DROPDOWN_MENU' && return 0
    done
    return 1
}
menu_closed() { ! menu_open; }

# Help window up, editor hidden; OK brings the editor back. Sets HELP.
expect_help_then_ok() {
    local how=$1
    await_window HELP "$TITLE_HELP" 5
    wait_for 5 is_hidden "$EDITOR" || fail "the editor stays visible beside the help window ($how)"
    wait_for 5 menu_closed || fail "a menu stays open over the help window ($how)"
    note "help window shown ($how)"
}

press_help_ok() {
    activate "$HELP"
    click_control "$HELP" $HELP_OK
    wait_for 5 is_visible "$EDITOR" || fail "OK in the help window did not bring the editor back"
    wait_for 5 is_hidden "$HELP" || fail "the help window stays after its OK"
    await_active "$EDITOR"
}

# About clicked straight on the bar.
xdotool mousemove --window "$EDITOR" "$ABOUT_X" "$BAR_Y" click 1
expect_help_then_ok "About clicked on the bar"
[ "$(text_property "$HELP" _NET_WM_NAME)" = "$TITLE_HELP" ] || fail "help window title is '$(text_property "$HELP" _NET_WM_NAME)'"
expect_centred "$HELP" "help window"
press_help_ok

# About clicked while a drop-down menu is open, from each menu in turn.
menus=(File Edit Contact)
for entry in 0 1 2; do
    xdotool mousemove --window "$EDITOR" "${BAR_X[$entry]}" "$BAR_Y" click 1
    wait_for 5 menu_open || fail "a click on ${menus[$entry]} opened no menu"
    if [ "$pace" = pause ]; then
        xdotool mousemove --window "$EDITOR" "$ABOUT_X" "$BAR_Y" sleep 0.2 click 1
    else
        xdotool mousemove --window "$EDITOR" "$ABOUT_X" "$BAR_Y" click 1
    fi
    expect_help_then_ok "About clicked over the open ${menus[$entry]} menu, $pace"
    press_help_ok
done

# Another program taking the activation from the help window leaves the editor
# hidden; the help window still answers afterwards.
xdotool mousemove --window "$EDITOR" "$ABOUT_X" "$BAR_Y" click 1
expect_help_then_ok "About clicked again"
xmessage -name cindral-e2e-other "another program" >/dev/null 2>&1 &
other_pid=$!
other=
other_shown() {
    other=$(xdotool search --onlyvisible --classname '^cindral-e2e-other$' 2>/dev/null | head -n1)
    [ -n "$other" ]
}
wait_for 10 other_shown || { kill "$other_pid"; fail "the other program's window did not appear"; }
timeout 10 xdotool windowactivate --sync "$other" >/dev/null 2>&1 || true
wait_for 5 is_active "$other" || { kill "$other_pid"; fail "the other program's window did not become active"; }
# Give the program its chance to react wrongly.
sleep 0.5
if is_visible "$EDITOR" || is_hidden "$HELP"; then
    kill "$other_pid"
    fail "activating another program brought the editor back"
fi
kill "$other_pid"
wait "$other_pid" 2>/dev/null || true
note "another program's window took the activation; the help window stayed"
press_help_ok

# Closing with an unsaved record asks; Escape cancels and the editor stays.
activate "$EDITOR"
key alt+F4
await_window question "$TITLE_MESSAGE" 5
await_active "$question"
key Escape
wait_for 5 is_hidden "$question" || fail "Escape did not close the question"
app_gone && fail "the program ended although the question was cancelled"
is_visible "$EDITOR" || fail "the editor went away although the question was cancelled"

# No: the program ends and writes nothing.
activate "$EDITOR"
key alt+F4
await_window question "$TITLE_MESSAGE" 5
await_active "$question"
key alt+n
expect_exit_ok 5
[ -z "$(ls -A "$work")" ] || fail "something was written although the answer was No: $(ls -A "$work")"
note PASS
