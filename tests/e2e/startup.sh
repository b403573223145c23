#!/usr/bin/env bash
# Start-up of the real program under a window manager: the splash window and the
# character window, where they sit, the splash going away by itself, and the end of
# the program when the character window is closed.
# Usage: startup.sh path/to/cindral_ruzeva102
source "$(dirname "$0")/lib.sh"

require_tools
start_display
start_app

splash=
wait_for 10 find_splash || fail "no splash window (window type _NET_WM_WINDOW_TYPE_SPLASH) appeared"
splash_seen_ms=$(now_ms)
note "splash window $splash seen $((splash_seen_ms - APP_STARTED_MS)) ms after start"

# No title and no frame: the window manager draws nothing around it.
[ -z "$(text_property "$splash" WM_NAME)" ] || fail "the splash window has a title: '$(text_property "$splash" WM_NAME)'"
extents=$(frame_extents "$splash")
[ "$extents" = "0 0 0 0" ] || fail "the splash window is decorated: frame extents '$extents'"
read -r _ _ w h < <(client_geometry "$splash")
[ "$w x $h" = "530 x 434" ] || fail "the splash window is ${w}x${h}, not 530x434"
expect_centred "$splash" "splash window"

await_window who "$TITLE_WHO" 10
name=$(text_property "$who" _NET_WM_NAME)
[ "$name" = "$TITLE_WHO" ] || fail "character window title is '$name'"
[ "$(text_property "$who" WM_NAME)" = "$TITLE_WHO" ] || fail "character window WM_NAME is '$(text_property "$who" WM_NAME)'"
visible_name=$(text_property "$who" _NET_WM_VISIBLE_NAME)
[ -z "$visible_name" ] || [ "$visible_name" = "$TITLE_WHO" ] || fail "the window manager shows the title '$visible_name'"
xprop -id "$who" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_NORMAL' || fail "the character window is not a normal window"
read -r _ _ w h < <(client_geometry "$who")
[ "$w x $h" = "256 x 258" ] || fail "the character window's client area is ${w}x${h}, not 256x258"
expect_centred "$who" "character window"
await_active "$who"

# The splash stays above the character window while both show.
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^.*# //' | tr -d ',')
above=$(for id in $stacking; do printf '%d\n' "$id"; done | grep -x -e "$splash" -e "$who" | tail -n1)
if is_visible "$splash"; then
    [ "$above" = "$splash" ] || fail "the character window is stacked above the splash window"
fi

# The splash window's timer hides it about two seconds after start; the character
# window stays.
wait_for 8 is_hidden "$splash" || fail "the splash window still shows $(( $(now_ms) - APP_STARTED_MS )) ms after start"
hidden_ms=$(now_ms)
note "splash hidden $((hidden_ms - APP_STARTED_MS)) ms after start"
[ $((hidden_ms - APP_STARTED_MS)) -ge 1900 ] || fail "the splash window went away too early"
[ $((hidden_ms - splash_seen_ms)) -le 3500 ] || fail "the splash window stayed $((hidden_ms - splash_seen_ms)) ms after it was seen"
is_visible "$who" || fail "the character window went away with the splash window"

# A typed name is no unsaved record: closing the character window still ends
# the program at once, with no question.
activate "$who"
type_text "Zed"

key alt+F4
expect_exit_ok 5
note PASS
