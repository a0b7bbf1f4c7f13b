#!/usr/bin/env bash
# Runs a Windows program under Wine on a virtual display of the given size,
# with the given locale (which sets Wine's ANSI code page).
#   run-on-virtual-display.sh [--work-area X,Y,WIDTH,HEIGHT] WIDTHxHEIGHT LOCALE PROGRAM.exe [ARGS...]
# --work-area sets the root window's _NET_WORKAREA before Wine starts, as a
# desktop with a taskbar would, so that the work area is less than the
# screen. WINEPREFIX defaults to a prefix beside the program; it is made on
# first use.
set -euo pipefail
# A test that fails here, before the program starts, would otherwise show
# no output at all.
trap 'echo "$0: line $LINENO failed with status $?" >&2' ERR
work_area=
if [ "${1:-}" = --work-area ]; then
  work_area=$2
  shift 2
fi
screen=$1 locale=$2
shift 2
program=$1

export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$program")/.." && pwd)/wineprefix}
. "$(dirname "$0")/wine-environment.sh"
export LC_ALL=$locale

# One Wine session at a time: a server left from a run on another display
# would keep that display.
end_wine_session() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
end_wine_session
"$(dirname "$0")/make-wine-prefix.sh"

# xvfb-run ends silently when it cannot set up the display: its own steps
# stop at the first error and what Xvfb and xauth say goes to its error
# file. So the program's shell removes a mark as it starts: a run that
# leaves the mark never reached the program. Its status is not the
# program's; it is reported with what Xvfb and xauth said, and the display
# is set up again.
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
attempts=3
for attempt in $(seq "$attempts"); do
  touch "$state/not-started"
  : >"$state/xvfb-run.log"
  status=0
  # -noreset: the server keeps the root window's properties when a client
  # (xprop) disconnects.
  xvfb-run -a -e "$state/xvfb-run.log" -s "-noreset -screen 0 ${screen}x24" sh -c '
    rm -f "$0/not-started"
    if [ -n "$1" ]; then xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$1"; fi
    shift
    exec wine "$@"' "$state" "$work_area" "$@" || status=$?
  end_wine_session
  if [ ! -e "$state/not-started" ]; then
    exit $status
  fi
  echo "$0: the virtual display was not set up (xvfb-run's status $status, attempt $attempt of $attempts); Xvfb and xauth said:" >&2
  sed 's/^/  /' "$state/xvfb-run.log" >&2
done
exit 1
