#!/usr/bin/env bash
# A look at the Windows build under Wine (scripts/windows.sh --smoke): installs the installer
# silently into a fresh Wine prefix, puts the sample log into that prefix's roaming folder, starts
# the viewer from its installed folder on a virtual desktop (scripts/desktop.sh), copies the
# last entry with Ctrl+End, Ctrl+C, checks it through the X clipboard, and writes
# docs/screenshot-windows.png; then closes the viewer, which must keep its settings beside the
# log, and uninstalls silently.
set -euo pipefail
cd "$(dirname "$0")/.."
sample="examples/config/Orlesk/Tavisto 2006"
out=docs/screenshot-windows.png

fail() { echo "windows-smoke.sh: $*" >&2; exit 1; }

if [ "${1:-}" != --on-desktop ]; then
    TMPDIR=/var/tmp scripts/deps.sh wine wine64 xdotool xclip imagemagick
    setup=$(find build-windows -maxdepth 1 -name 'TavistoLogFileViewer-*-win64-setup.exe' |
        head -n 1)
    [ -n "$setup" ] || fail "no installer in build-windows/: run scripts/windows.sh first"
    exec scripts/desktop.sh 1024x768 "$0" --on-desktop "$setup"
fi
setup=$2

export WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/tavisto/wine-smoke" WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko, which wineboot would ask on the desktop to download, and no entries in this
# machine's own menus for the shortcuts that installers make.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
started=$SECONDS
# One server for the whole run, so that each program starts at once; ended on the way out.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
timeout 300 wineboot --init >/dev/null 2>&1
# A crashing program ends instead of waiting on a dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
echo "windows-smoke.sh: fresh prefix in $((SECONDS - started)) s"

timeout 120 wine "$setup" /S
folder='C:\Program Files\Tavisto LogFileViewer'
shortcut='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Tavisto Logfile.lnk'
uninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TavistoLogFileViewer'
[ -f "$(winepath -u "$folder\\TavistoLogFileViewer.exe")" ] || fail "the installer left no viewer"
[ -f "$(winepath -u "$shortcut")" ] || fail "the installer left no Start-menu entry"
wine reg query "$uninstallKey" /v UninstallString >/dev/null 2>&1 ||
    fail "the installer left no entry in the list of programs"
roaming=$(winepath -u "$(timeout 30 wine cmd /c echo '%APPDATA%' | tr -d '\r')")
settings="$roaming/Orlesk/Tavisto 2006"
mkdir -p "$settings"
cp "$sample/kalulog.csv" "$settings/"

launched=$(date +%s%N)
timeout 180 wine "$folder\\TavistoLogFileViewer.exe" &
viewer=$!
# xdotool gives up on an X error when a window it looks at goes away meanwhile, as Wine's
# short-lived windows do while a program starts, so the search is tried again.
window=
for _ in $(seq 120); do
    window=$(xdotool search --name '^Tavisto Logile$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || fail "the viewer showed no window"
echo "windows-smoke.sh: window shown $((($(date +%s%N) - launched) / 1000000)) ms after the start"
# The grid reads and paints its first page after the window is mapped.
sleep 3
# A click on the grid's first row gives Wine's window the keyboard.
xdotool mousemove --window "$window" 60 45 click 1
sleep 1
xdotool key --clearmodifiers ctrl+End
sleep 1
xdotool key --clearmodifiers ctrl+c
sleep 1

import -window "$window" -frame "$out.tmp.png"
convert "$out.tmp.png" -strip -define png:compression-level=9 "$out"
rm -f "$out.tmp.png"
echo "windows-smoke.sh: $out"

# The last entry as the file holds it: the grid shows its first and last fields as they are.
last=$(iconv -f CP1252 -t UTF-8 "$sample/kalulog.csv" | tr -d '\r' | tail -n 1)
copied=$(timeout 10 xclip -o -selection clipboard -t UTF8_STRING)
[[ $copied == "${last%%;*}"$'\t'*$'\t'"${last##*;}" ]] ||
    fail "the clipboard holds \"$copied\", not the last entry \"$last\""
echo "windows-smoke.sh: copied the last entry: $copied"


# Closed, the viewer keeps its place beside tavisto.ini.
xdotool key --clearmodifiers alt+F4
wait "$viewer" || fail "the viewer did not end when closed"
[ -f "$settings/TavistoLogFileViewer.ini" ] || fail "the viewer kept no settings beside the log"

# The uninstaller (silent, it goes on in a copy of itself) takes away what the installer made.
timeout 60 wine "$folder\\uninstall.exe" /S
for _ in $(seq 100); do
    [ -d "$(winepath -u "$folder")" ] || break
    sleep 0.1
done
if [ -d "$(winepath -u "$folder")" ] || [ -f "$(winepath -u "$shortcut")" ] ||
    wine reg query "$uninstallKey" >/dev/null 2>&1; then
    fail "the uninstaller left the program, its Start-menu entry or its entry in the list"
fi
echo "windows-smoke.sh: passed in $((SECONDS - started)) s"
