#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb) and ends with the
# command's status.
#   with-virtual-display.sh "XVFB ARGUMENTS" COMMAND [ARGS...]
# xvfb-run ends silently when it cannot set up the display: its own steps
# stop at the first error, and what Xvfb and xauth say goes to its error
# file. A test would show that as a failure with no output at all. So the
# command's shell removes a mark as it starts, and a run that leaves the
# mark never reached the command: it is reported with what Xvfb and xauth
# said, and the display is set up again.
set -euo pipefail
xvfb_arguments=$1
shift

state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
attempts=3
for attempt in $(seq "$attempts"); do
  touch "$state/not-started"
  : >"$state/xvfb-run.log"
  status=0
  # -noreset, always: an X server that resets when its last client leaves
  # tells xvfb-run so with a signal, which can come while xvfb-run waits
  # for its own cleanup; that wait then seems to fail, and xvfb-run ends
  # with status 5 ("problem while cleaning up temporary directory") in
  # place of the command's, its X server left running. (A server that
  # never resets also keeps what a client that has left set on the root
  # window, such as a work area.)
  xvfb-run -a -e "$state/xvfb-run.log" -s "-noreset $xvfb_arguments" \
    sh -c 'rm -f "$0/not-started" && exec "$@"' "$state" "$@" || status=$?
  if [ ! -e "$state/not-started" ]; then
    exit $status
  fi
  echo "$0: the virtual display was not set up (xvfb-run's status $status, attempt $attempt of $attempts); Xvfb and xauth said:" >&2
  sed 's/^/  /' "$state/xvfb-run.log" >&2
done
exit 1
