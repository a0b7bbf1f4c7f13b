#!/usr/bin/env bash
# Builds the Debian package of the Qt program with CPack in a Qt build
# folder and checks what it holds: the program (hardened), its menu entry
# (valid, and naming the program and the icon), the icon from 16 to 256
# pixels and as a drawing in the hicolor theme, its manual page, its
# copyright and change log, the version of the top-level CMake file, and
# the dependencies a desktop needs to run it; lintian must find no error
# and no warning in it. Last, the packaged program, unpacked, must start
# and keep running.
#   check-debian-package.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
out=$build/dist
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
version=$(cat "$build/uescape-version.txt")
deb=$out/uescape_${version}_$(dpkg --print-architecture).deb

. "$(dirname "$0")/debian-package-steps.sh"

check "package named after the version ($version)" test -s "$deb"
listing=$(dpkg-deb -c "$deb")
files=$(awk '{print $6}' <<<"$listing" | grep -v '/$' | sort | tr '\n' ' ')
icons=""
for size in 128 16 256 32 48 64; do
  icons+=" ./usr/share/icons/hicolor/${size}x${size}/apps/uescape.png"
done
expected="./usr/bin/uescape ./usr/bin/uescape-cli ./usr/share/applications/uescape.desktop\
 ./usr/share/bash-completion/completions/uescape-cli\
 ./usr/share/doc/uescape/changelog.gz ./usr/share/doc/uescape/copyright\
 ./usr/share/fish/vendor_completions.d/uescape-cli.fish$icons\
 ./usr/share/icons/hicolor/scalable/apps/uescape.svg ./usr/share/locale/zh_CN/LC_MESSAGES/uescape-cli.mo\
 ./usr/share/man/man1/uescape-cli.1.gz ./usr/share/man/man1/uescape.1.gz\
 ./usr/share/man/zh_CN/man1/uescape-cli.1.gz ./usr/share/zsh/vendor-completions/_uescape-cli "
check "files: the programs, the menu entry, the icons, the manual pages (the filter's in Chinese too), \
the filter's catalogue, completions and documents" test "$files" = "$expected"
[ "$files" = "$expected" ] || echo "  holds: $files"
check "program is executable" grep -q '^-rwxr-xr-x .* ./usr/bin/uescape$' <<<"$listing"
check "filter is executable" grep -q '^-rwxr-xr-x .* ./usr/bin/uescape-cli$' <<<"$listing"

unpacked=$out/unpacked
dpkg-deb -x "$deb" "$unpacked"
desktop=$unpacked/usr/share/applications/uescape.desktop
check "menu entry is valid" desktop-file-validate "$desktop"
check "menu entry starts the program" grep -qx 'Exec=uescape' "$desktop"
check "menu entry names the icon" grep -qx 'Icon=uescape' "$desktop"
for size in 16 32 48 64 128 256; do
  check "icon ${size}x${size}" grep -q "PNG image data, $size x $size" \
    <(file "$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/uescape.png")
done
check "scalable icon" grep -q "SVG" <(file "$unpacked/usr/share/icons/hicolor/scalable/apps/uescape.svg")
check "menu entry has keywords, English and Chinese" \
  bash -c "grep -q '^Keywords=' '$desktop' && grep -q '^Keywords\[zh_CN\]=' '$desktop'"
check "manual page reads, with the version" \
  grep -q "UEscape $version" <(MANWIDTH=80 man -l "$unpacked/usr/share/man/man1/uescape.1.gz" 2>/dev/null)
check "filter's manual page reads, with the version" \
  grep -q "UEscape $version" <(MANWIDTH=80 man -l "$unpacked/usr/share/man/man1/uescape-cli.1.gz" 2>/dev/null)
# man -L zh_CN finds the Chinese page where the package puts it (through
# MANPATH: man -M would not look in a path's language folders).
check "filter's Chinese manual page is the one man -L zh_CN shows" \
  test "$(MANPATH="$unpacked/usr/share/man" man -L zh_CN -w uescape-cli 2>/dev/null)" \
  = "$unpacked/usr/share/man/zh_CN/man1/uescape-cli.1.gz"
check "filter's Chinese manual page reads, in Chinese, with the version" \
  bash -c "MANWIDTH=80 MANPATH='$unpacked/usr/share/man' man -L zh_CN uescape-cli 2>/dev/null >'$out/zh.txt' \
           && grep -q '^名称' '$out/zh.txt' && grep -q 'UEscape $version' '$out/zh.txt'"
check "change log names the version" grep -q "^uescape ($version)" <(zcat "$unpacked/usr/share/doc/uescape/changelog.gz")
check "copyright is machine-readable, MIT (Expat)" \
  bash -c "head -1 '$unpacked/usr/share/doc/uescape/copyright' | grep -q copyright-format && grep -q '^License: Expat' '$unpacked/usr/share/doc/uescape/copyright'"

# Hardened: position independent, relocations read-only and resolved at start.
for name in uescape uescape-cli; do
  program=$unpacked/usr/bin/$name
  check "$name is position independent" grep -q "Position-Independent Executable" <(readelf -h "$program")
  check "$name resolves relocations at start (BIND_NOW)" grep -q "BIND_NOW" <(readelf -d "$program")
  check "$name's relocations are read-only (RELRO)" grep -q "GNU_RELRO" <(readelf -l "$program")
  check "$name calls the C library's checked functions" grep -q "_chk" <(nm -D "$program")
  check "$name carries no compiler identification" bash -c "! readelf -S '$program' | grep -q '\.comment'"
  check "$name carries no symbols" grep -q 'stripped' <(file -L "$program" | grep -v 'not stripped')
done
check "lintian finds no error or warning" lintian --pedantic --fail-on error,warning "$deb"
lintian --pedantic -I --display-info "$deb" 2>&1 | grep -v 'root privileges' | sed 's/^/  lintian: /' || true
check "program carries no test switch" bash -c "! grep -q UESCAPE_TEST '$unpacked/usr/bin/uescape'"

control=$(dpkg-deb -f "$deb" Package Version Depends Recommends)
check "version $version" grep -qx "Version: $version" <<<"$control"
for dependency in libqt6widgets6 libicu qt6-qpa-plugins; do
  check "depends on $dependency" grep -q "$dependency" <<<"$control"
done
check "recommends a font with Chinese characters" \
  grep -qx 'Recommends: fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei' <<<"$control"

# Started as installed, offscreen: it must still be running after two
# seconds (timeout's 124), not have failed to start.
status=0
QT_QPA_PLATFORM=offscreen timeout 2 "$unpacked/usr/bin/uescape" >/dev/null 2>&1 || status=$?
check "packaged program starts and runs" test "$status" -eq 124

check "packaged filter converts" test "$(printf 'A1' | "$unpacked/usr/bin/uescape-cli")" = '\u00E2\u4E00'
# Its catalogue, found from where it is installed, valid, and in use.
check "filter's catalogue is a valid compiled catalogue" \
  msgunfmt -o /dev/null "$unpacked/usr/share/locale/zh_CN/LC_MESSAGES/uescape-cli.mo"
check "packaged filter speaks Chinese under a Chinese locale" \
  grep -qx '用法：uescape-cli \[选项...\] \[文件...\]' \
  <(env -u LANGUAGE -u LC_ALL LANG=zh_CN.UTF-8 "$unpacked/usr/bin/uescape-cli" --help)

echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
