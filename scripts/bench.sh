#!/usr/bin/env bash
# Builds the benchmarks optimised and prints the conversion's throughput
# next to the literal procedure's, under each SIMD target this processor
# runs (UESCAPE_SIMD); then the command-line filter's on 256 MiB
# of code page 936 and of UTF-8 (mixed, all-ASCII and all-Chinese), on one
# core and on all, the window's escapes and own escapes, beside a bare
# lookup loop, the window's conversion, uconv and Python, with the C
# library's one call and stream, and each conversion in memory under each
# SIMD target beside the bare loop and memcpy; the Python module (and the
# README's Dask example, with one worker and with two) and the npm package
# beside what Python and JavaScript offer; last, the same conversions in
# WebAssembly beside the native build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
scripts/forget-moved-build-folders.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target convert_bench filter_bench conversion_rates uescape_cli >/dev/null
targets=$(build/release/cli/uescape-cli --version | sed -n 's/^SIMD: .*(available: \(.*\))$/\1/p')
for target in $targets; do
  echo "== the SIMD target $target"
  UESCAPE_SIMD=$target build/release/bench/convert_bench "$@"
done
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
echo "== each conversion in WebAssembly beside the same program built natively, under each SIMD target"
cmake --build --preset web -j "$(nproc)" --target page_modules_simd >/dev/null
node bench/wasm_against_native.mjs build/release/bench/conversion_rates build/web/web/wasm/web/conversion_rates_wasm.wasm
