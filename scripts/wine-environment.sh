# Sourced by the scripts that run Wine: quiet Wine's debug channels, and
# never offer to download the .NET and HTML engines into a new prefix (the
# offer is a dialog that waits for a click no test would give).
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# A script stopped by a failing step names it: a test that fails before its
# program starts would otherwise show no output at all.
trap 'echo "$0: line $LINENO failed with status $?" >&2' ERR

# Starts the prefix's wine server to stay up 30 s after its last process
# ends, where Wine's own stays 3 s: a program started just as the server
# quits loses it midway ("wine client error: recvmsg: Connection reset by
# peer"), and the tests start Wine programs one after another with short
# pauses between them. Where a server is up already, this one sees it and
# leaves (status 2). Its output goes nowhere, so that no test waits on it.
keep_wine_server() { wineserver -p30 </dev/null >/dev/null 2>&1 || true; }
