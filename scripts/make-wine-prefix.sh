#!/usr/bin/env bash
# Makes the Wine prefix $WINEPREFIX if it is not there yet, and gives it
# the font Wine draws the caption buttons with: without it in the prefix's
# Fonts folder, the minimise and close buttons show the letters "0" and "r".
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
. "$(dirname "$0")/wine-environment.sh"

# Tests that start at the same time on a fresh prefix would each boot it
# and copy the font into it at once; the first one makes it, the others
# wait and find it made.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Booting says a lot that matters only when it fails. A boot that fails
  # is shown with the room left on the prefix's disk (a prefix takes about
  # 700 MB, and a full disk leaves Wine's own DLLs cut short in it, so that
  # the next start "could not load kernel32.dll"); the half-made prefix is
  # removed and the boot tried again.
  boot_log=$(mktemp)
  trap 'rm -f "$boot_log"' EXIT
  attempts=3
  for attempt in $(seq "$attempts"); do
    if "$(dirname "$0")/with-virtual-display.sh" "-screen 0 1280x1024x24" wineboot -i >"$boot_log" 2>&1; then
      break
    fi
    echo "$0: wineboot could not make $WINEPREFIX (attempt $attempt of $attempts); it said:" >&2
    sed 's/^/  /' "$boot_log" >&2
    df -h "$(dirname "$WINEPREFIX")" >&2 || true
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    if [ "$attempt" -eq "$attempts" ]; then
      exit 1
    fi
  done
  wineserver -w 2>/dev/null || true
fi
fonts=$WINEPREFIX/drive_c/windows/Fonts
if [ ! -f "$fonts/marlett.ttf" ]; then
  for font in /usr/share/wine/fonts/marlett.ttf /usr/lib/wine/fonts/marlett.ttf; do
    if [ -f "$font" ]; then
      mkdir -p "$fonts"
      cp "$font" "$fonts/"
      break
    fi
  done
fi
