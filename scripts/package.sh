#!/usr/bin/env bash
# Builds the Debian package of the Qt program (build/qt/dist/) and checks
# it, and the library's packages libuescape1 and libuescape-dev
# (build/release/library-packages/); then builds the Windows executables
# that ship (the window and the command-line filter) and the library
# (uescape.dll, its import library uescape.lib and the header uescape.h, in
# the zip's folder library/), with the filter's message catalogues (in
# locale/, as in the Debian package), and packs them with a read-me for Windows
# users into build/dist/UEscape-VERSION-windows-x64.zip;
# last, puts the web page beside it as build/dist/uescape.html.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
scripts/forget-moved-build-folders.sh

cmake --preset qt >/dev/null
cmake --build --preset qt -j "$(nproc)" >/dev/null
scripts/check-debian-package.sh build/qt
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
scripts/check-library-packages.sh build/release

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target uescape uescape_cli uescape_library >/dev/null
scripts/check-shipped-program.sh build/windows/win32/UEscape.exe
scripts/check-shipped-program.sh build/windows/cli/uescape-cli.exe
scripts/check-shipped-program.sh build/windows/libuescape/uescape.dll

version=$(cat build/windows/uescape-version.txt)
zip=UEscape-$version-windows-x64.zip

rm -rf build/dist
mkdir -p build/dist/UEscape
cp build/windows/win32/UEscape.exe build/windows/cli/uescape-cli.exe build/dist/UEscape/
# The filter's message catalogues, which it looks for in locale\ beside itself.
cp -r build/windows/cli/locale build/dist/UEscape/
mkdir -p build/dist/UEscape/library
cp build/windows/libuescape/uescape.dll build/windows/libuescape/uescape.lib libuescape/uescape.h \
  build/dist/UEscape/library/
# Windows users open text files in Notepad: CR LF line ends, UTF-8 with a BOM.
printf '\xEF\xBB\xBF' > build/dist/UEscape/README.txt
sed 's/$/\r/' resources/README-Windows.txt >> build/dist/UEscape/README.txt
# Entries dated by the last commit, not by the time of packing.
stamp=$(TZ=UTC0 git log -1 --format=%cd --date=format-local:'%Y-%m-%d %H:%M:%S' 2>/dev/null || echo '2026-01-01 00:00:00')
(cd build/dist && cmake -E tar cf "$zip" --format=zip --mtime="$stamp" UEscape)

cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)" --target uescape_page >/dev/null
cp build/web/web/uescape.html build/dist/uescape.html
ls -l "build/dist/$zip" build/dist/UEscape/UEscape.exe build/dist/UEscape/uescape-cli.exe \
  build/dist/UEscape/locale/*/LC_MESSAGES/uescape-cli.mo \
  build/dist/UEscape/library/* build/dist/uescape.html
