#!/usr/bin/env bash
# Builds the web page again, in a build folder of its own, and checks that
# it comes out byte for byte the same as the one in the given folder, with
# no build path in it.
#   check-reproducible-page.sh BUILD_FOLDER   (one configured with the web preset)
set -euo pipefail
cd "$(dirname "$0")/.."
first=$1
second=build/web-reproduce
status=0

cmake --preset web -B "$second" -DUESCAPE_BUILD_TESTS=OFF -DUESCAPE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$first" -j "$(nproc)" --target uescape_page >/dev/null
cmake --build "$second" -j "$(nproc)" --target uescape_page >/dev/null
for folder in "$first" "$second"; do
  page=$folder/web/uescape.html
  echo "$page: $(stat -c %s "$page") bytes, SHA-256 $(sha256sum "$page" | cut -d' ' -f1)"
  if grep -q -a -F "$(pwd)" "$page"; then
    echo "FAILED: $page holds a build path"
    status=1
  fi
done
if cmp -s "$first/web/uescape.html" "$second/web/uescape.html"; then
  echo "passed: two build folders give the same uescape.html"
else
  echo "FAILED: two build folders give different pages"
  status=1
fi
exit $status
