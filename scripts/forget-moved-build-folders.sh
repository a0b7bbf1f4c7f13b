#!/usr/bin/env bash
# A build folder remembers the source folder it was configured from, and
# CMake refuses it for any other: after the checkout has been moved or
# copied, each of the scripts' build folders would fail with CMake's own
# error. This says so, removes those folders, and lets the scripts
# configure them anew from here.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd -P)
for cache in build/*/CMakeCache.txt; do
  [ -f "$cache" ] || continue
  configured_from=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  [ -n "$configured_from" ] || continue
  if [ "$(cd "$configured_from" 2>/dev/null && pwd -P)" != "$here" ]; then
    folder=$(dirname "$cache")
    echo "$folder was configured from $configured_from, not from this checkout ($here):" \
         "removing it to configure it anew (by hand: rm -rf $folder)" >&2
    rm -rf "$folder"
  fi
done
