#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix, which lives outside the build
# trees and is made once: scripts/wine.sh program.exe arguments...
# Without arguments it only makes sure the prefix is there.
set -euo pipefail
export WINEPREFIX="${TAVISTO_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tavisto/wine}"
export WINEARCH=win64 WINEDEBUG=-all
# No window system: Wine's drivers for a display are not asked for.
export DISPLAY=

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    # Two runs that start together make the prefix once.
    exec 9>"$WINEPREFIX.lock"
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot --init >/dev/null 2>&1
        # A crashing program ends with its exit code instead of waiting on a dialog.
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
            >/dev/null 2>&1
        wineserver --wait
    fi
    flock -u 9
fi
[ $# -eq 0 ] && exit 0
exec wine "$@"
