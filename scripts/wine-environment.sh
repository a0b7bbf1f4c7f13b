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

# For a console program: the server as above, and Wine's own services
# (services.exe, explorer.exe and the rest, which the first process a new
# server runs starts) started from a process whose output goes nowhere.
# The services keep the standard error of the process that started them
# open for as long as the server stays up, so a test whose program started
# them would wait that long, 30 s after the last Wine process of the whole
# run, for its output to end. Under a lock, so that a program started
# beside the one that made the server waits for the services to be up.
keep_wine_server_with_quiet_services() {
  {
    flock 8
    # Neither the server nor the services may hold the lock's descriptor.
    if wineserver -p30 </dev/null >/dev/null 2>&1 8>&-; then
      wine cmd /c exit </dev/null >/dev/null 2>&1 8>&- || true
    fi
  } 8>"$WINEPREFIX.server-lock"
}
