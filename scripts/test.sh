#!/usr/bin/env bash
# Builds everything and runs every test, every build with warnings as
# errors: the engine's once optimised (with the exhaustive comparison
# against the literal model), once under AddressSanitizer and
# UndefinedBehaviorSanitizer, each build also replaying the fuzz targets' seeds; the
# differential fuzz targets briefly; the Qt program, its window driven
# in-process on Qt's offscreen platform and from outside on a real X server
# (Xvfb), and its Debian package; the web page, loaded from disk into
# headless Chromium and driven there; then the Windows program, cross-compiled
# with GCC and again with Clang, driven through its real window under Wine
# (which also replays the fuzz seeds); last, the shipped executable is
# built again in another folder and must come out byte for byte the same,
# as must the web page.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
scripts/forget-moved-build-folders.sh
jobs=$(nproc)

run_preset() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
}

run_preset release
run_preset sanitize
# A few seconds per fuzz target, however long the last scripts/fuzz.sh ran.
run_preset fuzz -DUESCAPE_FUZZ_SECONDS=7
# Qt wants a private runtime folder and says so on every start without one.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$PWD/build/runtime}
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
run_preset qt
# The web page, its modules cross-built to WebAssembly, tested in Chromium.
run_preset web
scripts/check-reproducible-page.sh build/web
run_preset windows
run_preset windows-clang
scripts/check-reproducible-build.sh build/windows

# The window as the tests left it, Chinese text converted.
if [ -f build/windows/window-tests/screenshot.bmp ]; then
  convert build/windows/window-tests/screenshot.bmp build/windows/window-tests/screenshot.png
  echo "screenshot: build/windows/window-tests/screenshot.png"
fi
