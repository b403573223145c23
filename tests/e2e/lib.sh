# Shared by the end-to-end scripts: a private X display with openbox, the real
# program on it, bounded waits, clicks placed from the layout tables, and what to
# leave behind when something fails. Sourced, never run.
#
# A script sources this file with its own arguments: the program's path, then an
# optional variant that names the run. Failure pictures go to E2E_ARTIFACTS (default:
# TMPDIR or /tmp).

set -euo pipefail

E2E_NAME=$(basename "$0" .sh)${2:+-$2}
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_ARTIFACTS=${E2E_ARTIFACTS:-${TMPDIR:-/tmp}}
APP=${1:-}

# The screen the window positions are checked against.
SCREEN_W=1280
SCREEN_H=1024

# Layout tables are in twips; 15 twips make one pixel at 96 dpi.
TWIPS_PER_PIXEL=15

TITLE_WHO='Cindral Speech: Add Character'
TITLE_ADDNODE='Add Speech Node'
TITLE_EDITOR='Cindral Speech Editor: Add Speech Records'
TITLE_HELP='Cindral Speech Help'
TITLE_SAVE='Text File Name'
TITLE_MESSAGE='CindralSpeechEditor'

# Exit code that CTest reports as a skip.
SKIP=77

XVFB_PID=
WM_PID=
APP_PID=
E2E_TMP=

note() { printf '[%s] %s\n' "$E2E_NAME" "$*"; }

now_ms() {
    local t=${EPOCHREALTIME/./}
    echo $((t / 1000))
}

require_tools() {
    local tool missing=()
    for tool in Xvfb openbox xdotool; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        note "SKIP: not installed: ${missing[*]} (scripts/setup.sh installs them)"
        exit "$SKIP"
    fi
    for tool in xprop xwininfo; do
        command -v "$tool" >/dev/null || { note "FAIL: $tool is missing (x11-utils)"; exit 1; }
    done
    if [ -z "$APP" ] || [ ! -x "$APP" ]; then
        note "FAIL: usage: $0 path/to/cindral_ruzeva102"
        exit 1
    fi
    # The program starts in another folder.
    APP="$(cd "$(dirname "$APP")" && pwd)/$(basename "$APP")"
}

# Everything the script started, stopped by its own process id.
cleanup() {
    local pid
    for pid in "$APP_PID" "$WM_PID" "$XVFB_PID"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    for pid in "$APP_PID" "$WM_PID" "$XVFB_PID"; do
        [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
    done
    [ -n "$E2E_TMP" ] && rm -rf "$E2E_TMP"
}

# Polls `command...` until it succeeds or `seconds` pass; returns 1 on timeout.
wait_for() {
    local seconds=$1
    shift
    local deadline=$(($(now_ms) + seconds * 1000))
    until "$@"; do
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# What the screen and the program looked like, then stop.
fail() {
    note "FAIL: $*"
    if [ -n "${DISPLAY:-}" ] && [ -n "$XVFB_PID" ]; then
        note "active window: $(xdotool getactivewindow getwindowname 2>/dev/null || echo none)"
        if [ -n "$APP_PID" ]; then
            local w
            for w in $(xdotool search --pid "$APP_PID" 2>/dev/null); do
                note "  window $w '$(xdotool getwindowname "$w" 2>/dev/null)'" \
                    "$(xwininfo -id "$w" 2>/dev/null | awk -F': *' '/Map State/ {print $2}')" \
                    "$(xdotool getwindowgeometry "$w" 2>/dev/null | tr -s '\n ' ' ')"
            done
        fi
        if command -v xwd >/dev/null; then
            local shot="$E2E_ARTIFACTS/$E2E_NAME-failure.xwd"
            xwd -root -silent -out "$shot" 2>/dev/null && note "screen saved to $shot"
        fi
    fi
    if [ -n "$E2E_TMP" ] && [ -s "$E2E_TMP/app.log" ]; then
        note "program output:"
        sed 's/^/    /' "$E2E_TMP/app.log"
    fi
    exit 1
}

# A display of our own (the server picks a free number), with openbox on it.
start_display() {
    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/cindral-e2e.XXXXXX")
    trap cleanup EXIT
    trap 'exit 130' INT TERM
    rm -f "$E2E_ARTIFACTS/$E2E_NAME-failure.xwd"

    Xvfb -displayfd 9 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset \
        9>"$E2E_TMP/display" >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    wait_for 10 grep -qs '^[0-9]' "$E2E_TMP/display" || {
        cat "$E2E_TMP/xvfb.log"
        fail "Xvfb did not start"
    }
    export DISPLAY=":$(head -n1 "$E2E_TMP/display")"
    wait_for 10 display_answers || fail "display $DISPLAY does not answer"

    # The program's own settings, data (recovery journals) and the window manager's
    # stay in the scratch folder.
    export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config"
    export XDG_DATA_HOME="$E2E_TMP/home/.local/share" XDG_CACHE_HOME="$E2E_TMP/home/.cache"
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME WAYLAND_DISPLAY SESSION_MANAGER

    openbox --config-file "$E2E_DIR/openbox-rc.xml" >"$E2E_TMP/openbox.log" 2>&1 &
    WM_PID=$!
    wait_for 10 wm_running || fail "openbox did not take the screen"
    note "display $DISPLAY ready"
}

display_answers() { xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1; }

wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Starts the program in `folder` (the save dialog opens there), with the further
# arguments given; APP_STARTED_MS is the moment it was started.
start_app() {
    local folder=${1:-$E2E_TMP}
    APP_STARTED_MS=$(now_ms)
    (cd "$folder" && exec "$APP" "${@:2}") >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
}

app_gone() { ! kill -0 "$APP_PID" 2>/dev/null; }

# Stops the script when the program has ended while it was still needed.
expect_running() {
    [ -n "$APP_PID" ] && app_gone || return 0
    local status=0
    wait "$APP_PID" || status=$?
    APP_PID=
    fail "the program ended unexpectedly with status $status"
}

# Waits for the program to end and checks that it ended with status 0.
expect_exit_ok() {
    local seconds=$1
    wait_for "$seconds" app_gone || fail "the program still runs ${seconds} s after the last window closed"
    local status=0
    wait "$APP_PID" || status=$?
    APP_PID=
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
    note "program ended with status 0"
}

# The visible window of the program whose title is exactly `title`.
visible_window() {
    local title=$1 w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
        if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$title" ]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# Sets `splash` to the program's visible splash window (it has no title, only
# its window type tells it); false while there is none.
find_splash() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
        if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '= _NET_WM_WINDOW_TYPE_SPLASH'; then
            splash=$w
            return 0
        fi
    done
    return 1
}

# Sets the variable `var` to the window with `title` once it is visible.
await_window() {
    local var=$1 title=$2 seconds=${3:-10} found=
    found_window() {
        expect_running
        found=$(visible_window "$title")
    }
    wait_for "$seconds" found_window || fail "no visible window '$title' after ${seconds} s"
    printf -v "$var" '%s' "$found"
}

is_visible() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

is_hidden() { ! is_visible "$1"; }

is_active() {
    expect_running
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# Gives `window` the keyboard; waits until the window manager reports it active.
activate() {
    local window=$1
    is_active "$window" && return 0
    timeout 10 xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    wait_for 5 is_active "$window" || fail "window $window does not become active"
}

await_active() {
    wait_for "${2:-10}" is_active "$1" || fail "window '$(xdotool getwindowname "$1")' did not become active"
}

# Exact value of a text property, or nothing when it is not set.
text_property() {
    xprop -id "$1" "$2" 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p'
}

# Left, right, top and bottom frame widths that the window manager put around `window`.
frame_extents() {
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^.*= //p' | tr -d ','
}

# Client geometry of `window`: X Y WIDTH HEIGHT on the screen.
client_geometry() {
    xwininfo -id "$1" | awk -F': *' '
        /Absolute upper-left X/ {x = $2} /Absolute upper-left Y/ {y = $2}
        /^ *Width/ {w = $2} /^ *Height/ {h = $2}
        END {print x, y, w, h}'
}

# Whether the outer frame of `window` sits in the middle of the screen, one pixel of
# rounding either way; CENTRE_REPORT says where it is.
is_centred() {
    local window=$1 x y w h fl fr ft fb
    read -r x y w h < <(client_geometry "$window")
    read -r fl fr ft fb < <(frame_extents "$window")
    local left=$((x - fl)) top=$((y - ft)) outer_w=$((w + fl + fr)) outer_h=$((h + ft + fb))
    local want_left=$(((SCREEN_W - outer_w) / 2)) want_top=$(((SCREEN_H - outer_h) / 2))
    CENTRE_REPORT="frame ${outer_w}x${outer_h} at $left,$top; centred would be $want_left,$want_top"
    [ $((left - want_left)) -ge -1 ] && [ $((left - want_left)) -le 1 ] \
        && [ $((top - want_top)) -ge -1 ] && [ $((top - want_top)) -le 1 ]
}

# A window may settle a moment after it is framed, so its place is polled.
expect_centred() {
    local window=$1 what=$2 seconds=${3:-3}
    wait_for "$seconds" is_centred "$window" || fail "$what is not centred: $CENTRE_REPORT"
    note "$what centred: $CENTRE_REPORT"
}

px() { echo $(($1 / TWIPS_PER_PIXEL)); }

# Clicks at a point of `window`'s client area given in twips, shifted down by `dy`
# pixels (a menu bar above the layout).
click_twips() {
    local window=$1 x=$2 y=$3 dy=${4:-0}
    xdotool mousemove --window "$window" "$(px "$x")" $(($(px "$y") + dy)) click 1
}

# Clicks the middle of a control whose left, top, width and height are in twips.
click_control() {
    local window=$1 left=$2 top=$3 width=$4 height=$5 dy=${6:-0}
    click_twips "$window" $((left + width / 2)) $((top + height / 2)) "$dy"
}

# Clicks an option button or check box on its mark, near its left edge.
click_mark() {
    local window=$1 left=$2 top=$3 height=$4
    click_twips "$window" $((left + 8 * TWIPS_PER_PIXEL)) $((top + height / 2))
}

type_text() { xdotool type --delay 15 -- "$1"; }

key() { xdotool key --clearmodifiers "$@"; }

file_has() {
    [ -f "$1" ] && [ "$(od -An -c "$1")" = "$(printf '%s' "$2" | od -An -c)" ]
}

# Waits for the file to hold exactly `expected`; shows both byte by byte when not.
expect_file() {
    local file=$1 expected=$2
    wait_for 5 file_has "$file" "$expected" && return 0
    note "expected:"
    printf '%s' "$expected" | od -c | sed 's/^/    /'
    note "written:"
    if [ -f "$file" ]; then od -c "$file" | sed 's/^/    /'; else note "    (no file)"; fi
    fail "$file differs from what was saved"
}

# The program's windows that are visible now, as a count.
visible_count() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l; }

only_one_visible() { [ "$(visible_count)" -eq 1 ]; }

# Control places (left top width height, twips) from the layout tables. Controls in a
# frame are given with the frame's offset added.
WHO_OPTION=(1680:1920 1680:2280 1680:2640)   # Good, Bad, Neutral: left:top, height 255
WHO_BOSS='360 1200 255'
WHO_DONE='1680 3240 2055 495'
ADDNODE_OPTION_LEFT=360                      # Random .. Die, each 240 twips lower, height 255
ADDNODE_OPTION_TOP=1440
ADDNODE_PREFIX='720 3600 1815 285'
ADDNODE_COUNT='2040 4440 495 285'
ADDNODE_OK='1080 4920 1455 375'
EDITOR_KEYS='120 360 3615 3960'
EDITOR_VALUE='2640 4920 4935 2685'
EDITOR_ADD='2640 7680 4935 405'
EDITOR_CLIENT_HEIGHT=549                     # below the menu bar, pixels
HELP_OK='3600 4200 1455 495'

# Character window: types `name` over the selected prompt, picks the encounter type
# (0 Good, 1 Bad, 2 Neutral), checks "Level Boss" when `boss` is yes, clicks Done.
# Sets WHO to the window.
fill_character() {
    local name=$1 encounter=$2 boss=$3
    await_window WHO "$TITLE_WHO" 10
    await_active "$WHO"
    type_text "$name"
    # The splash covers the character window until its timer hides it.
    wait_for 6 only_one_visible || fail "the splash window does not go away"
    activate "$WHO"
    local option=${WHO_OPTION[$encounter]}
    click_mark "$WHO" "${option%%:*}" "${option##*:}" 255
    [ "$boss" = yes ] && click_mark "$WHO" $WHO_BOSS
    click_control "$WHO" $WHO_DONE
}

# Add-node window: picks the situation (0 Random .. 5 Die), types prefix and count
# over the selected texts, clicks OK. Sets ADDNODE to the window.
fill_addnode() {
    local situation=$1 prefix=$2 count=$3
    await_window ADDNODE "$TITLE_ADDNODE" 10
    await_active "$ADDNODE"
    click_mark "$ADDNODE" "$ADDNODE_OPTION_LEFT" $((ADDNODE_OPTION_TOP + situation * 240)) 255
    click_control "$ADDNODE" $ADDNODE_PREFIX
    type_text "$prefix"
    click_control "$ADDNODE" $ADDNODE_COUNT
    type_text "$count"
    click_control "$ADDNODE" $ADDNODE_OK
}

# Editor window shown and active: sets EDITOR and MENU_BAR_HEIGHT (the layout starts
# below the menu bar).
await_editor() {
    await_window EDITOR "$TITLE_EDITOR" 10
    await_active "$EDITOR"
    local h
    read -r _ _ _ h < <(client_geometry "$EDITOR")
    MENU_BAR_HEIGHT=$((h - EDITOR_CLIENT_HEIGHT))
    [ "$MENU_BAR_HEIGHT" -ge 10 ] && [ "$MENU_BAR_HEIGHT" -le 40 ] \
        || fail "editor client height $h leaves $MENU_BAR_HEIGHT pixels for the menu bar"
}

# Clicks the first row of the key list.
click_first_key() {
    local left top
    read -r left top _ _ <<<"$EDITOR_KEYS"
    xdotool mousemove --window "$EDITOR" $(($(px "$left") + 40)) \
        $((MENU_BAR_HEIGHT + $(px "$top") + 8)) click 1
}

click_editor() { click_control "$EDITOR" "$@" "$MENU_BAR_HEIGHT"; }

# Ctrl+S, then in the save dialog: `path` typed over the proposed name (nothing typed
# when empty), Enter. Waits for the dialog to close.
save_as() {
    local path=$1 dialog
    activate "$EDITOR"
    key ctrl+s
    await_window dialog "$TITLE_SAVE" 10
    await_active "$dialog"
    if [ -n "$path" ]; then
        key ctrl+a
        type_text "$path"
    fi
    key Return
    wait_for 5 is_hidden "$dialog" || fail "the save dialog stays open after Enter"
}

# The bar entries' places depend on the font, so they are read from a picture of the
# bar (xwd): runs of dark columns, one run per caption. BAR_X holds their middles,
# BAR_Y the bar's middle row.
BAR_X=()
read_menu_bar() {
    local shot="$E2E_TMP/editor.xwd"
    xwd -id "$EDITOR" -silent -out "$shot" || fail "no picture of the editor window"
    # The header's 25 numbers, big-endian: header_size first, then width (5th), byte
    # order (8th), bits per pixel (12th), bytes per line (13th), colour count (20th).
    local -a field
    read -r -d '' -a field < <(od -An -v -tu4 --endian=big -N 100 "$shot") || true
    local header_size=${field[0]} width=${field[4]} byte_order=${field[7]} bpp=${field[11]}
    local bpl=${field[12]} ncolors=${field[19]}
    [ "$bpp" -eq 32 ] || fail "editor picture has $bpp bits per pixel"
    local first=2 last=$((MENU_BAR_HEIGHT - 3))
    local offset=$((header_size + ncolors * 12 + first * bpl))
    mapfile -t BAR_X < <(od -An -v -tu1 -j "$offset" -N $(((last - first + 1) * bpl)) "$shot" | awk \
        -v bpl="$bpl" -v width="$width" -v msb="$byte_order" '
        { for (f = 1; f <= NF; f++) { b[n % 4] = $f; pos = n % bpl; n++
            if (n % 4 == 0 && pos < width * 4) {
              col = int(pos / 4)
              lum = msb ? (b[1] + b[2] + b[3]) / 3 : (b[0] + b[1] + b[2]) / 3
              if (lum < 110) ink[col] = 1
            } } }
        END { start = -1
          for (c = 0; c <= width; c++) {
            if (c in ink) { if (start < 0) start = c; end = c }
            else if (start >= 0 && c - end > 6) { print int((start + end) / 2); start = -1 }
          }
          if (start >= 0) print int((start + end) / 2) }')
    [ ${#BAR_X[@]} -eq 4 ] || fail "found ${#BAR_X[@]} captions on the menu bar, not 4 (File, Edit, Contact, About)"
    BAR_Y=$((MENU_BAR_HEIGHT / 2))
    note "menu bar captions at x = ${BAR_X[*]}"
}
