#!/usr/bin/env bash
# The virtual display the window tests run on: a setup that fails before
# the command starts is reported with what xauth said and tried again, at
# most three times; the command's own status comes through unchanged, and
# a command that never started does not pass.
#   virtual_display_test.sh with-virtual-display.sh
set -euo pipefail
helper=$1
shims=$(mktemp -d)
trap 'rm -rf "$shims"' EXIT
real_xauth=$(command -v xauth)

# An xauth that refuses to add the display the first $shims/refusals times.
cat >"$shims/xauth" <<EOF
#!/bin/sh
refused=\$(cat "$shims/refused")
if [ "\$1" = source ] && [ "\$refused" -lt "\$(cat "$shims/refusals")" ]; then
  echo \$((refused + 1)) >"$shims/refused"
  echo "xauth: made to refuse the display" >&2
  exit 1
fi
exec "$real_xauth" "\$@"
EOF
chmod +x "$shims/xauth"

failures=0
# refusals, expected status, what stderr must hold ('' for nothing), whether the command runs
while IFS='|' read -r refusals expected_status expected_stderr expected_run; do
  echo "$refusals" >"$shims/refusals"
  echo 0 >"$shims/refused"
  rm -f "$shims/ran"
  status=0
  PATH=$shims:$PATH "$helper" "-screen 0 320x240x24" \
    sh -c 'xdpyinfo >/dev/null && touch "$0" && exit 7' "$shims/ran" 2>"$shims/stderr" || status=$?
  ran=no
  [ -e "$shims/ran" ] && ran=yes
  said=$(cat "$shims/stderr")
  if [ "$status" != "$expected_status" ] || [ "$ran" != "$expected_run" ] ||
     { [ -z "$expected_stderr" ] && [ -n "$said" ]; } ||
     { [ -n "$expected_stderr" ] && ! grep -qF -- "$expected_stderr" <<<"$said"; }; then
    echo "FAIL with $refusals refusals: status $status (expected $expected_status), command ran: $ran (expected $expected_run)"
    echo "  stderr, expected to hold '${expected_stderr}':"
    sed 's/^/    /' <<<"$said"
    failures=$((failures + 1))
  fi
done <<'CASES'
0|7||yes
1|7|attempt 1 of 3); Xvfb and xauth said:|yes
2|7|xauth: made to refuse the display|yes
3|1|attempt 3 of 3|no
CASES
[ "$failures" = 0 ] && echo "virtual display: every case as expected"
exit "$failures"
