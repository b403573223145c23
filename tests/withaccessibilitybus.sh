#!/bin/bash
# Runs a test program on a private X display with a session bus and the
# accessibility bus, so that Qt's AT-SPI bridge is on and passes the program's
# accessibility events on. Skips (77) when the tools are not installed.
set -euo pipefail

launcher=/usr/libexec/at-spi-bus-launcher
for tool in xvfb-run dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "$launcher" ] || { echo "skipped: at-spi2-core is not installed"; exit 77; }

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -c '
  "$0" --launch-immediately &
  launcher=$!
  trap "kill $launcher 2>/dev/null" EXIT
  "$@"' "$launcher" "$@"
