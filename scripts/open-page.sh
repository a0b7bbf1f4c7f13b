#!/usr/bin/env bash
# Builds the web page, build/open-web/web/uescape.html, and opens it in the
# desktop's browser. Without a display, converts a sample text in it in
# headless Chromium, prints both boxes and saves a screenshot to
# build/uescape-window.png.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh web >&2
scripts/forget-moved-build-folders.sh
cmake --preset open-web >/dev/null
cmake --build --preset open-web -j "$(nproc)" --target uescape_page >/dev/null
page=$PWD/build/open-web/web/uescape.html
echo "page: $page"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  for opener in xdg-open x-www-browser chromium; do
    if command -v "$opener" >/dev/null; then
      exec "$opener" "$page"
    fi
  done
fi
node web/tests/show_sample.mjs "$page" build/uescape-window.png
