#!/usr/bin/env bash
# Builds the library's Debian packages from a build folder, as a Debian
# packager's rules would: libuescape1 (the shared library, its symbols
# file, shlibs and ldconfig trigger) and libuescape-dev (the header, the
# link, the static library, the pkg-config and CMake files, the manual
# page uescape(3)); checks what they hold, that the library's names are
# those of the committed symbols file, and that lintian finds no error and
# no warning. Then, as a user would, installs them (as root; elsewhere
# into a folder of its own) and builds against them: the README's first C
# example with pkg-config, shared and static, and a CMake project with
# find_package(UEscape).
#   check-library-packages.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
out=$build/library-packages
rm -rf "$out"
mkdir -p "$out/debian"
version=$(cat "$build/uescape-version.txt")
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
maintainer="UEscape maintainers <maintainers@uescape.invalid>"
libdir=usr/lib/$multiarch

. "$(dirname "$0")/debian-package-steps.sh"

# What dpkg's helpers read: the source package and its change log.
cat >"$out/debian/control" <<CONTROL
Source: uescape
Section: libs
Priority: optional
Maintainer: $maintainer
Standards-Version: 4.6.2

Package: libuescape1
Architecture: any
Description: UEscape's conversions for programs

Package: libuescape-dev
Architecture: any
Description: UEscape's conversions for programs (development files)
CONTROL
changelog=$(package_changelog "$version" "the library for programs")
echo "$changelog" >"$out/debian/changelog"

stage() {  # stage PACKAGE COMPONENT
  DESTDIR=$out/$1 cmake --install "$build" --prefix /usr --component "$2" >/dev/null
  package_documents "$out/$1" "$1" "$changelog"
}
finish() { build_package "$out/$1" "$out/${1}_${version}_$arch.deb"; }
control() {  # control PACKAGE SECTION DEPENDS WHAT_IT_HOLDS
  cat >"$out/$1/DEBIAN/control" <<CONTROL
Package: $1
Source: uescape
Version: $version
Architecture: $arch
Multi-Arch: same
Maintainer: $maintainer
Installed-Size: 0
Depends: $3
Section: $2
Priority: optional
Description: $description
 .
 $4
CONTROL
}
description="turn Chinese text into \\uXXXX escapes and back
 libuescape gives C and C++ programs the conversions of UEscape's
 command uescape-cli, byte for byte: the escapes of UEscape's window
 (looked up in its own table), each character's own escape as Java,
 JSON and JavaScript read it, and escapes back to text, from and to
 UTF-8 or code page 936 (GBK). A whole text converts in one call, and a
 text in pieces, cut anywhere, through a stream."

# The runtime: the library, stripped, not executable.
stage libuescape1 library
library=$out/libuescape1/$libdir/libuescape.so.$version
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$library"
chmod 0644 "$library"
depends=$(cd "$out" && dpkg-shlibdeps -O -e"libuescape1/$libdir/libuescape.so.$version" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
(cd "$out" && dpkg-gensymbols -v"$version" -plibuescape1 -P"$out/libuescape1" -c4 \
  -I"$source/libuescape/libuescape1.symbols" -O"$out/libuescape1/DEBIAN/symbols" -e"$library" >"$out/symbols.diff" 2>&1) \
  && symbols_match=yes || symbols_match=no
echo "libuescape 1 libuescape1 (>= $version)" >"$out/libuescape1/DEBIAN/shlibs"
echo "activate-noawait ldconfig" >"$out/libuescape1/DEBIAN/triggers"
control libuescape1 libs "$depends" "This package holds the shared library."
finish libuescape1

# What programs build against.
stage libuescape-dev development
strip --strip-debug --remove-section=.comment --remove-section=.note -D "$out/libuescape-dev/$libdir/libuescape.a"
control libuescape-dev libdevel "libuescape1 (= $version)" "This package holds the header uescape.h, the static library, the files
 for pkg-config and CMake's find_package(UEscape), and the manual page."
finish libuescape-dev

runtime=$out/libuescape1_${version}_$arch.deb
development=$out/libuescape-dev_${version}_$arch.deb
files() { dpkg-deb -c "$1" | awk '{print $6 ($7 == "->" ? " -> " $8 : "")}' | grep -v '/$' | sort | tr '\n' ' '; }
expected="./usr/lib/$multiarch/libuescape.so.1 -> libuescape.so.$version ./usr/lib/$multiarch/libuescape.so.$version\
 ./usr/share/doc/libuescape1/changelog.gz ./usr/share/doc/libuescape1/copyright "
check "libuescape1 holds the library and its documents" test "$(files "$runtime")" = "$expected"
[ "$(files "$runtime")" = "$expected" ] || echo "  holds: $(files "$runtime")"
cmake_files=./usr/lib/$multiarch/cmake/UEscape
expected="./usr/include/uescape.h $cmake_files/UEscapeConfig.cmake $cmake_files/UEscapeConfigVersion.cmake\
 $cmake_files/UEscapeTargets-release.cmake $cmake_files/UEscapeTargets.cmake ./usr/lib/$multiarch/libuescape.a\
 ./usr/lib/$multiarch/libuescape.so -> libuescape.so.1 ./usr/lib/$multiarch/pkgconfig/uescape.pc\
 ./usr/share/doc/libuescape-dev/changelog.gz ./usr/share/doc/libuescape-dev/copyright ./usr/share/man/man3/uescape.3.gz "
check "libuescape-dev holds the header, the link, the static library, pkg-config and CMake files, the manual page" \
  test "$(files "$development")" = "$expected"
[ "$(files "$development")" = "$expected" ] || echo "  holds: $(files "$development")"
check "the library's names are the symbols file's" test "$symbols_match" = yes
[ "$symbols_match" = yes ] || sed 's/^/  /' "$out/symbols.diff"
check "libuescape1 has a symbols file, shlibs and the ldconfig trigger" \
  test -s "$out/libuescape1/DEBIAN/symbols" -a -s "$out/libuescape1/DEBIAN/shlibs" -a -s "$out/libuescape1/DEBIAN/triggers"
check "libuescape1 depends on the C and C++ runtimes" grep -q 'libstdc++6' <<<"$(dpkg-deb -f "$runtime" Depends)"
check "libuescape-dev depends on this very libuescape1" test "$(dpkg-deb -f "$development" Depends)" = "libuescape1 (= $version)"
check "SONAME libuescape.so.1" grep -q 'SONAME.*\[libuescape.so.1\]' <(readelf -d "$library")
check "the library resolves relocations at start (BIND_NOW)" grep -q "BIND_NOW" <(readelf -d "$library")
check "the manual page reads, with the version" \
  grep -q "UEscape $version" <(MANWIDTH=80 man -l "$out/libuescape-dev/usr/share/man/man3/uescape.3.gz" 2>/dev/null)
check "lintian finds no error or warning" lintian --pedantic --fail-on error,warning "$runtime" "$development"
lintian --pedantic -I --display-info "$runtime" "$development" 2>&1 | grep -v 'root privileges' | sed 's/^/  lintian: /' || true

# As a user would: installed, then built against.
user=$out/user
mkdir -p "$user"
installed=no
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W libuescape1 >/dev/null 2>&1; then
  if install_packages "$out/dpkg.log" "$runtime" "$development"; then
    installed=yes
    trap 'remove_packages libuescape-dev libuescape1 >/dev/null 2>&1 || true' EXIT
  fi
fi
if [ "$installed" = no ]; then
  # Not root: the packages unpacked into a folder, which pkg-config,
  # CMake and the loader are pointed at.
  root=$out/root
  dpkg-deb -x "$runtime" "$root"
  dpkg-deb -x "$development" "$root"
  export PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$root/$libdir/pkgconfig
  export LD_LIBRARY_PATH=$root/$libdir CMAKE_PREFIX_PATH=$root/usr
  echo "(not root: the packages unpacked into $root rather than installed)"
fi
check "installed" test "$installed" = yes -o "$(id -u)" -ne 0
# The README's first C example, and what the README says it prints.
awk '/^```c$/ {inside = 1; next} /^```/ && inside {exit} inside' "$source/README.md" >"$user/example.c"
awk '/^```c$/ {seen = 1} seen && /^```text$/ {inside = 1; next} inside && /^```/ {exit} inside' "$source/README.md" \
  >"$user/expected.txt"
check "the README has a C example and what it prints" test -s "$user/example.c" -a -s "$user/expected.txt"
check "pkg-config knows uescape $version" test "$(pkg-config --modversion uescape)" = "$version"
# shellcheck disable=SC2046
check "the example builds as C11 with pkg-config" \
  cc -std=c11 -Wall -Wextra -pedantic -Werror "$user/example.c" -o "$user/example" $(pkg-config --cflags --libs uescape)
check "the example prints what the README says" cmp <("$user/example") "$user/expected.txt"
check "the example loads libuescape.so.1" grep -q 'libuescape.so.1' <(readelf -d "$user/example")
# shellcheck disable=SC2046
check "the example builds against the static library" \
  cc -std=c11 "$user/example.c" -o "$user/example-static" $(pkg-config --cflags uescape) \
  "${PKG_CONFIG_SYSROOT_DIR:-}/$libdir/libuescape.a" $(pkg-config --static --libs-only-l uescape | sed 's/-luescape//')
check "the static example prints the same, without the shared library" \
  bash -c "cmp <('$user/example-static') '$user/expected.txt' && ! readelf -d '$user/example-static' | grep -q libuescape"
cat >"$user/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(user C)
find_package(UEscape 1 REQUIRED)
add_executable(example example.c)
target_link_libraries(example PRIVATE UEscape::uescape)
CMAKE
check "a CMake project finds UEscape and builds the example" \
  bash -c "cmake -S '$user' -B '$user/build' && cmake --build '$user/build'"
check "the CMake-built example prints the same" cmp <("$user/build/example") "$user/expected.txt"

for deb in "$runtime" "$development"; do echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"; done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
