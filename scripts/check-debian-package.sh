#!/usr/bin/env bash
# Builds the Debian package of the Qt program with CPack in a Qt build
# folder and checks what it holds: the program, its menu entry (valid, and
# naming the program and the icon), the icon at 16, 32 and 48 pixels in the
# hicolor theme, the version of the top-level CMake file, and the
# dependencies a desktop needs to run it. Last, the packaged program,
# unpacked, must start and keep running.
#   check-debian-package.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
out=$build/dist
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
version=$(cat "$build/uescape-version.txt")
deb=$out/uescape_${version}_$(dpkg --print-architecture).deb

passed=0 failed=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then
    passed=$((passed + 1)); echo "passed: $what"
  else
    failed=$((failed + 1)); echo "FAILED: $what"
  fi
}

check "package named after the version ($version)" test -s "$deb"
listing=$(dpkg-deb -c "$deb")
files=$(awk '{print $6}' <<<"$listing" | grep -v '/$' | sort | tr '\n' ' ')
expected="./usr/bin/uescape ./usr/share/applications/uescape.desktop\
 ./usr/share/icons/hicolor/16x16/apps/uescape.png ./usr/share/icons/hicolor/32x32/apps/uescape.png\
 ./usr/share/icons/hicolor/48x48/apps/uescape.png "
check "files: the program, its menu entry, its icons" test "$files" = "$expected"
[ "$files" = "$expected" ] || echo "  holds: $files"
check "program is executable" grep -q '^-rwxr-xr-x .* ./usr/bin/uescape$' <<<"$listing"

unpacked=$out/unpacked
dpkg-deb -x "$deb" "$unpacked"
desktop=$unpacked/usr/share/applications/uescape.desktop
check "menu entry is valid" desktop-file-validate "$desktop"
check "menu entry starts the program" grep -qx 'Exec=uescape' "$desktop"
check "menu entry names the icon" grep -qx 'Icon=uescape' "$desktop"
for size in 16 32 48; do
  check "icon ${size}x${size}" grep -q "PNG image data, $size x $size" \
    <(file "$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/uescape.png")
done
check "program carries no symbols" grep -q 'stripped' <(file -L "$unpacked/usr/bin/uescape" | grep -v 'not stripped')
check "program carries no test switch" bash -c "! grep -q UESCAPE_TEST '$unpacked/usr/bin/uescape'"

control=$(dpkg-deb -f "$deb" Package Version Depends)
check "version $version" grep -qx "Version: $version" <<<"$control"
for dependency in libqt6widgets6 libicu qt6-qpa-plugins; do
  check "depends on $dependency" grep -q "$dependency" <<<"$control"
done

# Started as installed, offscreen: it must still be running after two
# seconds (timeout's 124), not have failed to start.
status=0
QT_QPA_PLATFORM=offscreen timeout 2 "$unpacked/usr/bin/uescape" >/dev/null 2>&1 || status=$?
check "packaged program starts and runs" test "$status" -eq 124

echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
