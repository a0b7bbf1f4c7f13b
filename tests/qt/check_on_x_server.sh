#!/usr/bin/env bash
# Starts the Qt program on a real X server (Xvfb, 1920 x 1080, no window
# manager) and checks it from outside, as a window manager and a user see
# it: its size hints (fixed size), its Motif hints (no maximise), an empty
# title, its place, a conversion typed and clicked, read back through the
# clipboard; then a screenshot, and Esc ends it with exit code 0.
# The screen's work area leaves 100 pixels at the top and 40 at the bottom,
# as a desktop's panels would: the window is centred on the whole screen
# all the same (on the work area it would stand 30 pixels lower).
#   check_on_x_server.sh PROGRAM SCREENSHOT.png
set -euo pipefail
if [ -z "${UESCAPE_ON_X_SERVER:-}" ]; then
  export UESCAPE_ON_X_SERVER=1
  # The display keeps the root window's work area when xprop, which sets
  # it, disconnects (its server never resets).
  exec "$(dirname "$0")/../../scripts/with-virtual-display.sh" "-screen 0 1920x1080x24" "$0" "$@"
fi
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA 0,100,1920,940
program=$1 shot=$2
. "$(dirname "$0")/x_checks.sh"

QT_QPA_PLATFORM=xcb "$program" &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
sleep 0.5

hints=$(xprop -id "$window" WM_NORMAL_HINTS)
check "minimum size" "860 by 755" "$(sed -n 's/.*program specified minimum size: //p' <<<"$hints")"
check "maximum size" "860 by 755" "$(sed -n 's/.*program specified maximum size: //p' <<<"$hints")"
# _MOTIF_WM_HINTS: flags, functions, decorations, ...; the maximise
# function is 0x10 and the maximise decoration 0x40.
motif=$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //')
IFS=', ' read -r -a fields <<<"$motif"
check "Motif hints are there" "yes" "$([ ${#fields[@]} -ge 3 ] && echo yes || echo no)"
check "no maximise function" "0" "$(( ${fields[1]:-0x10} & 0x10 ))"
check "no maximise button" "0" "$(( ${fields[2]:-0x40} & 0x40 ))"
check "minimise function" "8" "$(( ${fields[1]:-0} & 0x8 ))"
check "close function" "32" "$(( ${fields[1]:-0} & 0x20 ))"
# xprop shows an empty text as nothing after "= "; a missing property would
# let a window manager show a name of its own.
check "empty title (_NET_WM_NAME)" '_NET_WM_NAME(UTF8_STRING) = ' "$(xprop -id "$window" _NET_WM_NAME)"
check "empty title (WM_NAME)" 'WM_NAME(STRING) = ' "$(xprop -id "$window" WM_NAME | sed 's/COMPOUND_TEXT/STRING/')"
check "empty taskbar name" '_NET_WM_ICON_NAME(UTF8_STRING) = ' "$(xprop -id "$window" _NET_WM_ICON_NAME)"
geometry=$(xdotool getwindowgeometry "$window")
check "work area less than the screen" "_NET_WORKAREA(CARDINAL) = 0, 100, 1920, 940" "$(xprop -root _NET_WORKAREA)"
check "centred on the screen, not the work area" "530,162" "$(sed -n 's/.*Position: \([-0-9]*,[-0-9]*\).*/\1/p' <<<"$geometry")"
check "outer size" "860x755" "$(sed -n 's/.*Geometry: //p' <<<"$geometry")"

# Typed into the input box (it has the focus), converted by a click on the
# button, and the output box copied to the clipboard.
xdotool windowfocus --sync "$window"
xdotool type --delay 20 "Ab1"
xdotool mousemove --window "$window" 272 112 click 1
sleep 0.3
xdotool mousemove --window "$window" 400 400 click 1
xdotool key ctrl+a ctrl+c
sleep 0.3
check "conversion typed and clicked" '\u00E2\u0062\u4E00' "$(timeout 5 xclip -o -selection clipboard)"

import -window root "$shot"
check "screenshot taken" "yes" "$([ -s "$shot" ] && echo yes || echo no)"

check_esc_ends "$pid"
finish
