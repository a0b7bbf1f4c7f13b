#!/usr/bin/env bash
# Runs a Windows console program under Wine; it needs no display.
#   run-under-wine.sh PROGRAM.exe [ARGS...]
# WINEPREFIX defaults to a prefix beside the program's folder; it is made
# on first use.
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$1")/.." && pwd)/wineprefix}
. "$(dirname "$0")/wine-environment.sh"
"$(dirname "$0")/make-wine-prefix.sh"
keep_wine_server_with_quiet_services
exec wine "$@"
