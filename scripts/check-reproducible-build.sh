#!/usr/bin/env bash
# Builds the shipped executables (the window and the command-line filter)
# again, in a build folder of its own, and checks that they come out byte
# for byte the same as the ones in the given folder (no link time stamp,
# no build path in the files). Then checks that
# the executable is rebuilt when any file its resource script brings in
# changes.
#   check-reproducible-build.sh BUILD_FOLDER   (one configured with the windows preset)
set -euo pipefail
cd "$(dirname "$0")/.."
first=$1
second=build/windows-reproduce
jobs=$(nproc)
passed=0 failed=0
pass() { echo "passed: $1"; passed=$((passed + 1)); }
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }

cmake --preset windows -B "$second" -DUESCAPE_BUILD_TESTS=OFF -DUESCAPE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$first" -j "$jobs" --target uescape uescape_cli >/dev/null
cmake --build "$second" -j "$jobs" --target uescape uescape_cli >/dev/null
for program in win32/UEscape.exe cli/uescape-cli.exe; do
  a=$(sha256sum "$first/$program" | cut -d' ' -f1)
  b=$(sha256sum "$second/$program" | cut -d' ' -f1)
  echo "$first/$program: $(stat -c %s "$first/$program") bytes, SHA-256 $a"
  echo "$second/$program: $(stat -c %s "$second/$program") bytes, SHA-256 $b"
  if [ "$a" = "$b" ]; then
    pass "two build folders give the same $(basename "$program")"
  else
    fail "two build folders give different $(basename "$program") files"
    cmp -l "$first/$program" "$second/$program" | head -5 || true
  fi
  for folder in "$first" "$second"; do
    if grep -q -a -F "$(pwd)" "$folder/$program"; then
      fail "$folder/$program holds a build path"
    else
      pass "$folder/$program holds no build path"
    fi
  done
done

# Each file the resource script brings in, touched, rebuilds the executable.
for input in resources/uescape.ico resources/uescape.manifest resources/uescape.rc \
             "$second/resources/uescape_version.h"; do
  before=$(stat -c %Y "$second/win32/UEscape.exe")
  sleep 1.1
  touch "$input"
  cmake --build "$second" -j "$jobs" --target uescape >/dev/null
  after=$(stat -c %Y "$second/win32/UEscape.exe")
  if [ "$after" -gt "$before" ]; then
    pass "a change of $(basename "$input") rebuilds UEscape.exe"
  else
    fail "a change of $(basename "$input") leaves UEscape.exe as it was"
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
