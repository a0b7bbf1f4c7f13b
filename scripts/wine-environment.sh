# Sourced by the scripts that run Wine: quiet Wine's debug channels, and
# never offer to download the .NET and HTML engines into a new prefix (the
# offer is a dialog that waits for a click no test would give).
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# A script stopped by a failing step names it: a test that fails before its
# program starts would otherwise show no output at all.
trap 'echo "$0: line $LINENO failed with status $?" >&2' ERR
