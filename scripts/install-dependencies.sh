#!/usr/bin/env bash
# Installs the Debian packages that UEscape needs for one purpose, skipping
# those already there; makes the locales the Windows program runs in, and
# installs the page's node packages, where the purpose asks for them. Runs
# apt-get as root (or through sudo).
#   install-dependencies.sh [all | qt | wine | web]
#     all   building and testing everything (the test command)
#     qt    building and opening the Qt program (and a Chinese font, where
#           the machine has none)
#     wine  building the Windows program and opening it under Wine
#     web   building the web page and opening it
set -euo pipefail
cd "$(dirname "$0")/.."
purpose=${1:-all}

# Every build: the compiler and CMake; the command-line filter's option
# parser and UTF-8 reader, and Highway for the SIMD kernels (all three
# header-only here, for the Windows and WebAssembly builds too); GNU
# gettext's tools, which compile the message catalogues and check them.
build=(cmake make g++ libcli11-dev libutfcpp-dev libhwy-dev gettext)
# The Qt program: Qt 6 Widgets (and Test, in the same package, for the
# offscreen sample), ICU for code page 936, and xcb for its window's hints.
qt=(qt6-base-dev libicu-dev libxcb1-dev)
# The Windows program, cross-compiled, with GoogleTest's sources for its
# test driver (which opens the sample), run under Wine on a virtual
# display with a Chinese font; screenshots; the locales Wine takes its
# code page from.
wine=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest
      wine wine64 fonts-wine xvfb xauth fonts-wqy-microhei imagemagick locales)
# The web page: Clang for wasm32-wasi with its C and C++ libraries, ICU for
# the code page tables, Python to bundle the page; Chromium to open it
# without a display (and to test it). Node.js and playwright-core below.
web=(clang lld wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32
     libicu-dev python3 chromium)
# The tests and benchmarks on top: GoogleTest, Google Benchmark, Clang's
# libFuzzer and sanitizers, the X tools that check the Qt window from
# outside and a window manager to check it under, what the Debian
# package's check runs, and the shells whose completion of the filter's
# command line is tested; pkg-config, and Debian's Python with its
# headers, pip and pytest, to build the Python module and test it as
# installed; Dask (and pandas, for its DataFrames) to run the module on a
# cluster on this machine as the README shows; git and pre-commit, which
# the filter's hook and git filter are tried in.
tests=(libgtest-dev libbenchmark-dev libclang-rt-14-dev x11-utils xdotool xclip openbox wmctrl
       dpkg-dev desktop-file-utils file lintian man-db icu-devtools zsh fish pkgconf
       python3-dev python3-pip python3-setuptools python3-wheel python3-pytest
       python3-dask python3-distributed python3-pandas git pre-commit)
# The page's tests in the two other browser engines: Firefox ESR, and
# WebKitGTK's MiniBrowser with its WebDriver (on Xvfb, above).
browsers=(firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0)
# What a screen reader reads the Qt program through: the accessibility bus
# on a session bus, and Python's AT-SPI client.
accessibility=(at-spi2-core dbus-daemon python3-pyatspi)

case "$purpose" in
  all) packages=("${build[@]}" "${qt[@]}" "${wine[@]}" "${web[@]}" "${tests[@]}" "${browsers[@]}" "${accessibility[@]}") ;;
  qt) packages=("${build[@]}" "${qt[@]}") ;;
  wine) packages=("${build[@]}" "${wine[@]}") ;;
  web) packages=("${build[@]}" "${web[@]}") ;;
  *) echo "usage: $0 [all | qt | wine | web]" >&2; exit 2 ;;
esac

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt_install() {
  echo "Installing: $*"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "$@"
}

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt_install "${missing[@]}"
fi

if [ "$purpose" = qt ]; then
  # The window's Chinese text, the button's caption "转换" among it, shows
  # as empty boxes without a font that has Chinese characters: a fresh
  # machine has none.
  if ! command -v fc-list >/dev/null || [ -z "$(fc-list :lang=zh family)" ]; then
    apt_install fonts-wqy-microhei
  fi
fi

if [ "$purpose" = all ] || [ "$purpose" = web ]; then
  # Node.js and npm, from Debian where the machine has none of its own.
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    apt_install nodejs npm
  fi
  # The page is driven in Chromium with playwright-core and in Firefox with
  # puppeteer-core, at the versions the lock file pins (puppeteer-core
  # downloads no browser of its own).
  for driver in playwright-core puppeteer-core; do
    pinned=$(sed -n "/\"node_modules\/$driver\"/,/}/s/.*\"version\": \"\(.*\)\".*/\1/p" web/tests/package-lock.json)
    installed=$(sed -n 's/^  "version": "\(.*\)".*/\1/p' "web/tests/node_modules/$driver/package.json" 2>/dev/null || true)
    if [ "$pinned" != "$installed" ]; then
      (cd web/tests && npm ci --no-audit --no-fund --loglevel=error)
      break
    fi
  done
fi

if [ "$purpose" = all ] || [ "$purpose" = wine ]; then
  # LC_ALL=zh_CN.UTF-8 gives Wine code page 936 only quietly when the
  # locale exists; the filter's tests of its Chinese messages run under it
  # too, on Linux and under Wine.
  available=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  for name in zh_CN.UTF-8 en_US.UTF-8; do
    wanted=$(echo "$name" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
    if ! grep -qx "$wanted" <<<"$available"; then
      echo "Making the locale $name"
      "${sudo_cmd[@]}" localedef -i "${name%%.*}" -f UTF-8 "$name"
    fi
  done
fi
