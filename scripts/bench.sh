#!/usr/bin/env bash
# Builds the benchmarks optimised and prints the conversion's throughput
# next to the literal procedure's: once with the SSE2 block scans (the
# release build) and once with the plain C++ ones that processors without
# SSE2 use (the portable build); then the command-line filter's on 256 MiB
# of code page 936 and of UTF-8 (mixed, all-ASCII and all-Chinese), on one
# core and on all, beside a bare lookup loop, the window's conversion, uconv
# and Python.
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
