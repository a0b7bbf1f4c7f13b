#!/usr/bin/env bash
# Runs every differential fuzz target for the given time, as many at once
# as there are processors, and prints what each one's libFuzzer reported:
# the inputs it executed, the coverage it reached (edges and features) and
# whether it found a difference from the literal model.
#   fuzz.sh [SECONDS_PER_TARGET [TARGET...]]   (default 600 s, every target)
# Inputs that reach new code are kept in build/fuzz/tests/fuzz/corpus/;
# each target's output is in build/fuzz/fuzz-logs/, and an input that
# shows a difference is left there as TARGET-crash-..., which
# `build/fuzz/tests/fuzz/TARGET FILE` replays.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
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

export targets_dir=build/fuzz/tests/fuzz logs=build/fuzz/fuzz-logs seconds
rm -rf "$logs"
mkdir -p "$logs"
run_target() {
  local target=$1
  mkdir -p "$targets_dir/corpus/$target"
  local status=0
  # Inputs of up to 512 bytes span eight 64-byte blocks, every way a walk
  # can cross from one block to the next, and keep each execution short.
  # The splitting and the whole conversion are steered by a dictionary
  # of the bytes that matter to them.
  local dictionary=()
  case "$target" in
    split_units_fuzz | convert_text_fuzz) dictionary=(-dict=tests/fuzz/dictionaries/conversion.dict) ;;
  esac
  "$targets_dir/$target" -max_total_time="$seconds" -max_len=512 -timeout=20 -rss_limit_mb=3072 \
    -print_final_stats=1 -artifact_prefix="$logs/$target-" "${dictionary[@]}" \
    "$targets_dir/corpus/$target" "tests/fuzz/seeds/$target" >"$logs/$target.log" 2>&1 || status=$?
  echo "$status" >"$logs/$target.status"
}
export -f run_target
echo "$targets" | xargs -P "$(nproc)" -I{} bash -c 'run_target {}'

printf '%-24s %14s %8s %8s  %s\n' target executions edges features outcome
failed=0
for target in $targets; do
  log=$logs/$target.log
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
  edges=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
  features=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
  if [ "$(cat "$logs/$target.status")" = 0 ]; then
    outcome="no difference"
  else
    outcome="FAILED: $(grep -m 1 -E 'differs from the literal model|ERROR:' "$log" || echo "exit status $(cat "$logs/$target.status")")"
    failed=$((failed + 1))
  fi
  printf '%-24s %14s %8s %8s  %s\n' "$target" "${executed:-?}" "${edges:-?}" "${features:-?}" "$outcome"
done
[ "$failed" -eq 0 ]
