#!/usr/bin/env bash
# Times clicks on long Chinese inputs in the real window, next to the time
# the output box takes to show the same output put in directly, in the
# same run: the Windows program under Wine, with --qt the Qt program (on
# Qt's offscreen platform, which paints as a screen would), or with --web
# the page in Chromium, Firefox and WebKit, followed there by the
# conversion's throughput in each engine's WebAssembly, with SIMD and
# without, beside the native program's.
#   bench-window.sh [--qt | --web] [CHARACTERS...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
scripts/forget-moved-build-folders.sh

if [ "${1:-}" = --qt ]; then
  shift
  cmake --preset qt >/dev/null
  cmake --build --preset qt -j "$(nproc)" --target qt_click_bench >/dev/null
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$PWD/build/runtime}
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
  # The offscreen platform warns, for every window, that it has no window
  # manager to give the fixed size to: true, and nothing to act on here.
  exec env QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES=default.warning=false \
    build/qt/bench/qt_click_bench "$@"
fi

if [ "${1:-}" = --web ]; then
  shift
  cmake --preset web >/dev/null
  cmake --build --preset web -j "$(nproc)" --target uescape_page convert_bench >/dev/null
  node bench/page_click_bench.mjs build/web/web/uescape-test.html build/web/web/uescape-plain.html "$@"
  echo
  echo "The conversion alone, native ($(uname -m), SSE2), the same texts:"
  build/web/bench/convert_bench 2>/dev/null | grep '^production:'
  exit 0
fi

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target window_click_bench uescape_testable >/dev/null
scripts/run-on-virtual-display.sh 1920x1080 zh_CN.UTF-8 \
  build/windows/window-tests/window_click_bench.exe "$@"
