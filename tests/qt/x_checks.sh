# What the checks of the Qt program on an X server share; sourced.
#   check WHAT EXPECTED ACTUAL   counts and prints one check
#   check_esc_ends PID           Esc to the focused window ends PID with 0
#   finish                       prints the counts; fails if any check did
passed=0 failed=0
check() {
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1)); echo "passed: $1"
  else
    failed=$((failed + 1)); echo "FAILED: $1: expected [$2], got [$3]"
  fi
}

check_esc_ends() {
  local pid=$1 status=0
  xdotool key Escape
  timeout 10 tail --pid="$pid" -f /dev/null || true
  wait "$pid" || status=$?
  check "Esc ends the program with exit code 0" "0" "$status"
}

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
