# What the scripts that build Debian packages by hand share: counted
# checks, and the last steps of a package (sums, size, the .deb). Sourced.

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

# The change log of the source package uescape, for the packages built
# from it: package_changelog VERSION WHAT
package_changelog() {
  local date
  date=$(git -C "$(dirname "${BASH_SOURCE[0]}")" log -1 --format=%cD 2>/dev/null || echo "Thu, 01 Jan 2026 00:00:00 +0000")
  printf 'uescape (%s) unstable; urgency=medium\n\n  * Release %s: %s.\n\n -- %s  %s\n' \
    "$1" "$1" "$2" "UEscape maintainers <maintainers@uescape.invalid>" "$date"
}

# The copyright and change log where Debian wants them: package_documents ROOT PACKAGE CHANGELOG
package_documents() {
  mkdir -p "$1/DEBIAN" "$1/usr/share/doc/$2"
  cp "$(dirname "${BASH_SOURCE[0]}")/../resources/copyright" "$1/usr/share/doc/$2/"
  echo "$3" | gzip -9n >"$1/usr/share/doc/$2/changelog.gz"
}

# Sums, the installed size, and the package: build_package ROOT DEB
build_package() {
  (cd "$1" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$1/DEBIAN/md5sums"
  sed -i "s/^Installed-Size: .*/Installed-Size: $(du -k -s --apparent-size --exclude=DEBIAN "$1" | cut -f1)/" \
    "$1/DEBIAN/control"
  find "$1" -type d -exec chmod 0755 {} +
  dpkg-deb --root-owner-group -Zxz --build "$1" "$2" >/dev/null
}

# Installing and removing packages as root. Another package manager on
# the machine (an apt-get that a person runs, unattended upgrades) may
# hold dpkg's lock: apt waits for it, as it can, up to
# UESCAPE_DPKG_LOCK_WAIT seconds (300 unless set), rather than failing at
# once, and where the wait runs out says so.
dpkg_lock_wait=${UESCAPE_DPKG_LOCK_WAIT:-300}
with_dpkg_lock() {  # with_dpkg_lock LOG apt-get ARGUMENTS...
  local log=$1
  shift
  if DEBIAN_FRONTEND=noninteractive "$@" -o DPkg::Lock::Timeout="$dpkg_lock_wait" >"$log" 2>&1; then
    return 0
  fi
  if grep -q "Could not get lock" "$log"; then
    echo "dpkg's lock was still held after a wait of $dpkg_lock_wait s: $(grep -m1 'Could not get lock' "$log")" >&2
  fi
  return 1
}
install_packages() {  # install_packages LOG DEB...
  local log=$1
  shift
  with_dpkg_lock "$log" apt-get install -y --no-install-recommends "$@"
}
remove_packages() {  # remove_packages PACKAGE...
  with_dpkg_lock /dev/null apt-get remove -y "$@"
}
