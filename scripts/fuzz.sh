#!/usr/bin/env bash
# Runs every differential fuzz target for the given time, or until each has
# executed the given number of inputs, as many at once as there are
# processors, and prints what each one's libFuzzer reported: the inputs it
# executed, how fast and for how long, the coverage it reached (edges and
# features) and whether it found a difference from the literal model.
#   fuzz.sh [SECONDS_PER_TARGET [TARGET...]]   (default 600 s, every target)
#   fuzz.sh --runs EXECUTIONS [TARGET...]
# Inputs that reach new code are kept in build/fuzz/tests/fuzz/corpus/;
# each target's output is in build/fuzz/fuzz-logs/, and an input that
# shows a difference is left there as TARGET-crash-..., which
# `build/fuzz/tests/fuzz/TARGET FILE` replays.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --runs ]; then
  [ -n "${2:-}" ] || { echo "fuzz.sh: --runs needs a number of executions" >&2; exit 2; }
  limit_option=-runs=$2
  shift 2
else
  limit_option=-max_total_time=${1:-600}
  shift || true
fi
if [ $# -gt 0 ]; then
  targets=$(printf '%s\n' "$@")
  for target in $targets; do
    [ -d "tests/fuzz/seeds/$target" ] || { echo "fuzz.sh: no fuzz target $target" >&2; exit 2; }
  done
else
  targets=$(ls tests/fuzz/seeds)
fi
scripts/install-dependencies.sh >/dev/null
scripts/forget-moved-build-folders.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null

export targets_dir=build/fuzz/tests/fuzz logs=build/fuzz/fuzz-logs limit_option
# The address sanitizer's own bookkeeping, a stack trace kept for every
# allocation and freed memory held back before reuse, costs the whole
# conversion's target about a quarter of its speed. Long runs leave both
# out: out-of-bounds accesses are still caught at once, and a found input
# replays with the full checks. The test command's short runs keep them.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0:quarantine_size_mb=0}
rm -rf "$logs"
mkdir -p "$logs"
run_target() {
  local target=$1
  mkdir -p "$targets_dir/corpus/$target"
  local status=0
  # Inputs of up to 512 bytes span eight 64-byte blocks, every way a walk
  # can cross from one block to the next, and keep each execution short.
  # The target's own options (its dictionary, a shorter length) come from
  # its build and, coming later, take precedence.
  local options=()
  if [ -s "$targets_dir/$target.options" ]; then mapfile -t options <"$targets_dir/$target.options"; fi
  "$targets_dir/$target" "$limit_option" -max_len=512 -timeout=20 -rss_limit_mb=3072 \
    -print_final_stats=1 -artifact_prefix="$logs/$target-" "${options[@]}" \
    "$targets_dir/corpus/$target" "tests/fuzz/seeds/$target" >"$logs/$target.log" 2>&1 || status=$?
  echo "$status" >"$logs/$target.status"
}
export -f run_target
echo "$targets" | xargs -P "$(nproc)" -I{} bash -c 'run_target {}'

printf '%-24s %14s %10s %9s %8s %8s  %s\n' target executions seconds exec/s edges features outcome
failed=0
for target in $targets; do
  log=$logs/$target.log
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  # The last status line: DONE, or the last before an interruption.
  done_line=$(grep -E '^#[0-9]+[[:space:]].* cov: ' "$log" | tail -n 1 || true)
  edges=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
  features=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  # An interrupted run prints no time of its own.
  if [ -z "$took" ] && [ -n "$executed" ] && [ "${speed:-0}" -gt 0 ]; then took=$((executed / speed)); fi
  if [ "$(cat "$logs/$target.status")" = 0 ]; then
    outcome="no difference"
  elif [ "$(cat "$logs/$target.status")" = 72 ]; then
    # libFuzzer's exit status when it is interrupted (Ctrl+C, SIGINT).
    outcome="interrupted, no difference until then"
  else
    outcome="FAILED: $(grep -m 1 -E 'differs from|ERROR:' "$log" || echo "exit status $(cat "$logs/$target.status")")"
    failed=$((failed + 1))
  fi
  printf '%-24s %14s %10s %9s %8s %8s  %s\n' "$target" "${executed:-?}" "${took:-?}" "${speed:-?}" \
    "${edges:-?}" "${features:-?}" "$outcome"
done
[ "$failed" -eq 0 ]
