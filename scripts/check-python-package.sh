#!/usr/bin/env bash
# Builds the Python module uescape with Debian's python3 and pip, from a
# copy of the source tree and with no network (pip wheel
# --no-build-isolation, as the README tells users to), makes the Debian
# package python3-uescape of it, checks what it holds and that lintian
# finds no error and no warning; then installs it (as root; elsewhere
# unpacks it) and runs the module's tests with Debian's pytest, against
# the filter named as the first argument.
#   check-python-package.sh BUILD_FOLDER UESCAPE_CLI
set -euo pipefail
build=$(cd "$1" && pwd)
cli=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
source=$(cd "$(dirname "$0")/.." && pwd)
. "$source/scripts/debian-package-steps.sh"
python=/usr/bin/python3  # Debian's, whatever comes first on PATH
out=$build/python-package
rm -rf "$out"
mkdir -p "$out/wheel"
version=$(cat "$build/uescape-version.txt")
arch=$(dpkg --print-architecture)
py_version=$("$python" -c 'import sys; print(f"{sys.version_info[0]}.{sys.version_info[1]}")')
next_version=$("$python" -c 'import sys; print(f"{sys.version_info[0]}.{sys.version_info[1] + 1}")')

# The wheel, built apart from the source tree (which it leaves as it was).
cp -r "$source/python" "$out/source"
check "pip builds the wheel from the source tree, offline" \
  env UESCAPE_SOURCE_DIR="$source" PIP_NO_INDEX=1 "$python" -m pip wheel --no-build-isolation --no-deps \
  -w "$out/wheel" "$out/source"
wheel=$(ls "$out"/wheel/uescape-*.whl)

package=python3-uescape
root=$out/$package
site=$root/usr/lib/python3/dist-packages
mkdir -p "$site"
"$python" -m zipfile -e "$wheel" "$site"
# As Debian's Python helpers leave it: no record of pip's, no installer;
# the package's names are in its file list already.
rm -f "$site"/uescape-*.dist-info/RECORD "$site"/uescape-*.dist-info/INSTALLER "$site"/uescape-*.dist-info/top_level.txt
extension=$(ls "$site"/uescape/_uescape*.so)
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$extension"
find "$site" -type f -exec chmod 0644 {} +
package_documents "$root" "$package" "$(package_changelog "$version" "the module for Python")"
mkdir -p "$out/debian"
printf 'Source: uescape\nMaintainer: x <x@x.invalid>\n\nPackage: %s\nArchitecture: any\nDescription: x\n' "$package" \
  >"$out/debian/control"
depends=$(cd "$out" && dpkg-shlibdeps -O -e"${extension#"$out"/}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
cat >"$root/DEBIAN/control" <<CONTROL
Package: $package
Source: uescape
Version: $version
Architecture: $arch
Maintainer: UEscape maintainers <maintainers@uescape.invalid>
Installed-Size: 0
Depends: python3 (>= $py_version~), python3 (<< $next_version), $depends
Section: python
Priority: optional
Description: turn Chinese text into \\uXXXX escapes and back (Python 3)
 The module uescape gives Python programs the conversions of UEscape's
 command uescape-cli, byte for byte, from the same engine: the escapes of
 UEscape's window (looked up in its own table), each character's own
 escape as Java, JSON and JavaScript read it, and escapes back to text,
 for str and for bytes of UTF-8 or code page 936 (GBK), whole or in
 pieces. Importing it registers the codecs "uescape" and "uescape-own".
CONTROL
deb=$out/${package}_${version}_$arch.deb
build_package "$root" "$deb"

files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|.*/dist-packages/||; s|^\./usr/share/doc/.*/||' | sort | tr '\n' ' ')
expected="changelog.gz copyright uescape-$version.dist-info/METADATA uescape-$version.dist-info/WHEEL\
 uescape/__init__.py uescape/__init__.pyi uescape/$(basename "$extension")\
 uescape/py.typed "
check "$package holds the module, its extension, its type stubs and documents" test "$files" = "$expected"
[ "$files" = "$expected" ] || echo "  holds: $files"
check "$package depends on Debian's python3 $py_version and the C++ runtime" \
  bash -c "dpkg-deb -f '$deb' Depends | grep -q 'python3 (>= $py_version~), python3 (<< $next_version).*libstdc++6'"
check "lintian finds no error or warning" lintian --pedantic --fail-on error,warning "$deb"
lintian --pedantic -I --display-info "$deb" 2>&1 | grep -v 'root privileges' | sed 's/^/  lintian: /' || true

installed=no
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W "$package" >/dev/null 2>&1; then
  if install_packages "$out/dpkg.log" "$deb"; then
    installed=yes
    trap 'remove_packages python3-uescape >/dev/null 2>&1 || true' EXIT
  fi
fi
if [ "$installed" = no ]; then
  dpkg-deb -x "$deb" "$out/root"
  export PYTHONPATH=$out/root/usr/lib/python3/dist-packages
  echo "(not root: the package unpacked into $out/root rather than installed)"
fi
check "installed" test "$installed" = yes -o "$(id -u)" -ne 0
check "Debian's python3 imports the installed module" \
  bash -c "cd / && '$python' -c 'import uescape, sys; sys.exit(not uescape.__file__.startswith(\"${PYTHONPATH:-/usr/lib/python3/dist-packages}\"))'"
# The tests, from outside the source tree, with Debian's pytest.
status=0
(cd "$out" && UESCAPE_CLI=$cli "$python" -m pytest -p no:cacheprovider -q "$source/python/tests") || status=$?
check "the module's tests pass with Debian's pytest" test "$status" -eq 0

echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
