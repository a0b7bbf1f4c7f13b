# What the checks of the Qt program on an X server share; sourced.
#   check, finish                the counted checks of tests/support/checks.sh
#   check_esc_ends PID           Esc to the focused window ends PID with 0
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

check_esc_ends() {
  local pid=$1 status=0
  xdotool key Escape
  timeout 10 tail --pid="$pid" -f /dev/null || true
  wait "$pid" || status=$?
  check "Esc ends the program with exit code 0" "0" "$status"
}
