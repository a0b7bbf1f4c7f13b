#!/usr/bin/env bash
# Builds the benchmarks optimised and prints the conversion's throughput
# next to the literal procedure's: once with the SSE2 block scans (the
# release build) and once with the plain C++ ones that processors without
# SSE2 use (the portable build); then the command-line filter's on 256 MiB
# of code page 936 and of UTF-8 (mixed, all-ASCII and all-Chinese), on one
# core and on all, the window's escapes and own escapes, beside a bare
# lookup loop, the window's conversion, uconv and Python, with the C
# library's one call and stream; last, the Python module (and the README's
# Dask example, with one worker and with two) and the npm package beside
# what Python and JavaScript offer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
scripts/forget-moved-build-folders.sh
for preset in release portable; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" --target convert_bench >/dev/null
done
cmake --build --preset release -j "$(nproc)" --target filter_bench uescape_cli >/dev/null
echo "== SSE2 block scans (release build)"
build/release/bench/convert_bench "$@"
echo "== plain C++ block scans (portable build)"
build/portable/bench/convert_bench "$@"
echo "== the command-line filter on 256 MiB of GBK and of UTF-8, beside a bare lookup loop and today's tools"
mkdir -p build/bench-data
build/release/bench/filter_bench build/release/cli/uescape-cli build/bench-data
echo "== the Python module on a million short str and on 16 MiB of mixed text, beside unicode_escape, json.dumps, backslashreplace, a plain loop and the filter"
rm -rf build/bench-python
UESCAPE_SOURCE_DIR=$PWD PIP_NO_INDEX=1 /usr/bin/python3 -m pip wheel --no-build-isolation --no-deps -q \
  -w build/bench-python/wheel python >/dev/null
/usr/bin/python3 -m zipfile -e build/bench-python/wheel/uescape-*.whl build/bench-python/site
rm -rf python/build python/uescape.egg-info
PYTHONPATH=build/bench-python/site /usr/bin/python3 bench/python_bench.py build/release/cli/uescape-cli
echo "== the README's Dask example at scale, with one worker process and with two"
PYTHONPATH=build/bench-python/site /usr/bin/python3 bench/dask_bench.py
echo "== the npm package on 16 MiB of mixed text, beside V8's floors, the native filter and a plain JavaScript loop"
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)" --target uescape_npm_package >/dev/null
node bench/node_bench.mjs build/web/npm/package build/release/cli/uescape-cli
