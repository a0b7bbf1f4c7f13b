# Counted checks for the tests written as shell scripts; sourced.
#   check WHAT EXPECTED ACTUAL   counts and prints one check
#   finish                       prints the counts; fails if any check did
passed=0 failed=0
check() {
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1)); echo "passed: $1"
  else
    failed=$((failed + 1)); echo "FAILED: $1: expected [$2], got [$3]"
  fi
}

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
