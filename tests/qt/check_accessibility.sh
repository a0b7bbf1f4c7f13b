#!/usr/bin/env bash
# Starts the Qt program on a real X server (Xvfb) with a session bus and
# the accessibility bus running before it, as on a desktop with a screen
# reader, and reads from outside, through AT-SPI, what a screen reader
# finds: each control's role and the name it is announced by.
#   check_accessibility.sh PROGRAM
set -euo pipefail
if [ -z "${UESCAPE_ON_X_SERVER:-}" ]; then
  export UESCAPE_ON_X_SERVER=1
  exec "$(dirname "$0")/../../scripts/with-virtual-display.sh" "-screen 0 1920x1080x24" \
    dbus-run-session -- "$0" "$@"
fi
program=$1
. "$(dirname "$0")/x_checks.sh"

/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
# Qt offers its tree only where it sees a screen reader, unless told to.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$program" &
pid=$!
timeout 20 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null

# Debian's pyatspi is for Debian's own Python.
tree=$(/usr/bin/python3 "$(dirname "$0")/read_accessible_tree.py" uescape 20)
echo "$tree"
check "what a screen reader finds" "application: uescape
text: 输入
push button: 转换
text: 输出" "$tree"

kill "$pid" "$launcher" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
finish
