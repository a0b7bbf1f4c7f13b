#!/usr/bin/env bash
# Opens UEscape: the native program (Qt) by default, the Windows program
# under Wine with --wine, the web page in the desktop's browser with --web.
# With a display, the window is there to use. Without one, the window opens
# where no one sees it (Qt's offscreen platform; for Wine, a virtual
# display; for the page, headless Chromium), a sample text is converted in
# it, the input and output boxes' texts are printed and a screenshot is
# saved to build/uescape-window.png.
#   open.sh [--wine | --web]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --wine ]; then
  exec scripts/open-under-wine.sh
fi
if [ "${1:-}" = --web ]; then
  exec scripts/open-page.sh
fi

scripts/install-dependencies.sh qt >&2
scripts/forget-moved-build-folders.sh
cmake --preset open-qt >/dev/null
cmake --build --preset open-qt -j "$(nproc)" --target uescape_qt show_sample_qt >/dev/null

# Qt wants a UTF-8 locale and a private runtime folder, and says so when
# it has neither.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
  *.UTF-8 | *.utf8) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$PWD/build/runtime
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/open-qt/qt/uescape
fi

shot=build/uescape-window.png
# The offscreen platform warns that it has no window manager to give the
# window's fixed size to: true, and nothing to act on here.
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES=default.warning=false \
  build/open-qt/tests/qt/show_sample_qt "$shot"
