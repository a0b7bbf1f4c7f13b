#!/usr/bin/env bash
# Starts the Qt program on an X server (Xvfb, 1920 x 1080) under a real
# window manager (openbox) and checks from outside that the window keeps
# its outer size of 860 x 755 with its frame where it stood through full
# screen, maximise and resize requests and their reversal, and that it
# offers the window manager only moving, minimising and closing. Then it
# converts a sample and takes a screenshot of the window with its frame and
# caption bar, as a desktop user sees it.
#   check_under_window_manager.sh PROGRAM SCREENSHOT.png
set -euo pipefail
if [ -z "${UESCAPE_UNDER_WINDOW_MANAGER:-}" ]; then
  export UESCAPE_UNDER_WINDOW_MANAGER=1
  exec "$(dirname "$0")/../../scripts/with-virtual-display.sh" "-screen 0 1920x1080x24" "$0" "$@"
fi
program=$1 shot=$2
. "$(dirname "$0")/x_checks.sh"

openbox >/dev/null 2>&1 &
manager=$!
timeout 10 sh -c 'until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.1; done'

QT_QPA_PLATFORM=xcb "$program" &
pid=$!
trap 'kill $pid $manager 2>/dev/null || true' EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
sleep 0.7
# The frame is the window manager's window that holds the program's.
frame=$(xwininfo -id "$window" -children | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
place() {  # left, top, width and height of the frame
  xwininfo -id "$frame" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
                               /Width:/{w=$NF} /Height:/{h=$NF} END{print x "," y " " w "x" h}'
}
state() { xprop -id "$window" _NET_WM_STATE | sed 's/.*= *//'; }
settle() { sleep 0.8; }

check "frame centred on the screen, outer size 860 x 755" "530,162 860x755" "$(place)"
# _MOTIF_WM_HINTS: flags, functions, decorations. Functions: move 0x4,
# minimise 0x8, close 0x20, and no resize (0x2) or maximise (0x10).
motif=$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //')
IFS=', ' read -r -a fields <<<"$motif"
check "offers moving, minimising and closing only" "0x2c" "$(printf '0x%x' "${fields[1]:-0}")"
check "no resize handles" "0" "$(( ${fields[2]:-4} & 0x4 ))"
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
for action in RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
  check "window manager does not offer $action" "no" "$(grep -q "_NET_WM_ACTION_$action\b" <<<"$actions" && echo yes || echo no)"
done

wmctrl -i -r "$window" -b add,fullscreen; settle
check "full screen taken back" "" "$(state)"
check "after full screen: same size, same place" "530,162 860x755" "$(place)"
wmctrl -i -r "$window" -b remove,fullscreen; settle
check "full screen off: same size, same place" "530,162 860x755" "$(place)"
wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz; settle
check "maximise taken back" "" "$(state)"
check "after maximise: same size, same place" "530,162 860x755" "$(place)"
wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz; settle
check "maximise off: same size, same place" "530,162 860x755" "$(place)"
xdotool windowsize "$window" 1000 900; settle
check "after a resize to 1000 x 900: same size, same place" "530,162 860x755" "$(place)"
xdotool windowsize "$window" 400 300; settle
check "after a resize to 400 x 300: same size, same place" "530,162 860x755" "$(place)"
# The window manager's own resize request keeps the size; openbox moves a
# window of static gravity by a few pixels when it carries one out.
wmctrl -i -r "$window" -e 0,-1,-1,1000,900; settle
check "after the window manager's resize: same size" "860x755" "$(place | cut -d' ' -f2)"

# A sample, as a user would type and click it, and the window as it looks.
xdotool windowfocus --sync "$window"
xdotool type --delay 20 "Hello 中文，测试。2026"
sleep 0.3
xdotool mousemove --window "$window" 272 112
sleep 0.3
xdotool click 1
sleep 0.5
read -r position size <<<"$(place)"
import -window root -crop "${size}+${position%,*}+${position#*,}" +repage "$shot"
check "screenshot taken" "yes" "$([ -s "$shot" ] && echo yes || echo no)"

xdotool windowfocus --sync "$window"
check_esc_ends "$pid"
finish
