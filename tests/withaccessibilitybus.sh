#!/bin/bash
# Runs a test program on a private X display with a session bus and the
# accessibility bus, so that Qt's AT-SPI bridge is on and passes the program's
# accessibility events on. Skips (77) when the tools are not installed.
set -euo pipefail

launcher=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "$launcher" ] || { echo "skipped: at-spi2-core is not installed"; exit 77; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/cindral-a11y.XXXXXX")
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# The server picks a free display number itself: guessing one (as xvfb-run -a
# does) races with any other display started at the same moment.
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  9>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  grep -qs '^[0-9]' "$scratch/display" && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
grep -qs '^[0-9]' "$scratch/display" || { cat "$scratch/xvfb.log"; echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$scratch/display")"

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
dbus-run-session -- bash -c '
  "$0" --launch-immediately &
  launcher=$!
  trap "kill $launcher 2>/dev/null" EXIT
  "$@"' "$launcher" "$@"
