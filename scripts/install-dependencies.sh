#!/usr/bin/env bash
# Installs the Debian packages that building and testing UEscape need,
# skipping those already there, and makes the locales the Windows program's
# tests run in. Runs apt-get as root (or through sudo).
set -euo pipefail

packages=(
  # the engine, its tests and benchmarks, on Linux
  cmake make g++ libgtest-dev libbenchmark-dev python3
  # the fuzz targets: Clang with libFuzzer and the sanitizers; LLD links
  # the Windows program's Clang build
  clang lld libclang-rt-14-dev
  # the Windows program, cross-compiled, and GoogleTest's sources for its test driver
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest
  # running it: Wine on a virtual display, a Chinese font, screenshots,
  # a work area set from outside, the locales Wine takes its code page from
  wine wine64 fonts-wine xvfb xauth x11-utils fonts-wqy-microhei imagemagick locales
  # the Qt program: Qt 6 Widgets and Test, ICU for code page 936, the X
  # tools that check its window from outside; dpkg-shlibdeps, a check of
  # desktop menu entries and file for its package
  qt6-base-dev libicu-dev xdotool xclip dpkg-dev desktop-file-utils file lintian man-db
  # the web page: Clang for wasm32-wasi with its C and C++ libraries, and
  # Chromium and Node.js for its tests (playwright-core comes from npm)
  wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32
  chromium
)
locales=(zh_CN.UTF-8 en_US.UTF-8)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Node.js and npm, from Debian where the machine has none of its own.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends nodejs npm
fi

# The page's tests drive Chromium with playwright-core, at the version the
# lock file pins.
pinned=$(sed -n '/"node_modules\/playwright-core"/,/}/s/.*"version": "\(.*\)".*/\1/p' web/tests/package-lock.json)
installed=$(sed -n 's/^  "version": "\(.*\)".*/\1/p' web/tests/node_modules/playwright-core/package.json 2>/dev/null || true)
if [ "$pinned" != "$installed" ]; then
  (cd web/tests && npm ci --no-audit --no-fund --loglevel=error)
fi

# LC_ALL=zh_CN.UTF-8 gives Wine code page 936 only quietly when the
# locale exists.
available=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
for name in "${locales[@]}"; do
  wanted=$(echo "$name" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  if ! grep -qx "$wanted" <<<"$available"; then
    echo "Making the locale $name"
    "${sudo_cmd[@]}" localedef -i "${name%%.*}" -f UTF-8 "$name"
  fi
done
