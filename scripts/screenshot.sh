#!/usr/bin/env bash
# Takes the README's screenshot: the viewer on the sample log on a virtual desktop
# (scripts/desktop.sh), framed by the window manager so that the caption shows.
#
#   scripts/screenshot.sh [OUT]    (default docs/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}

if [ "${1:-}" != --on-desktop ]; then
    scripts/deps.sh xdotool imagemagick
    scripts/build.sh >/dev/null
    exec scripts/desktop.sh 800x600 "$0" --on-desktop "$out"
fi
out=$2

trap 'kill "${viewer:-}" 2>/dev/null || true' EXIT
QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$PWD/examples/config" build/app/TavistoLogFileViewer &
viewer=$!
window=$(xdotool search --sync --name '^Tavisto Logile$' | head -n 1)
# The grid reads and paints its first page after the window is mapped.
sleep 2
import -window "$window" -frame "$out.tmp.png"
convert "$out.tmp.png" -strip -define png:compression-level=9 "$out"
rm -f "$out.tmp.png"
echo "$out: $(identify -format '%w x %h' "$out"), $(stat -c %s "$out") bytes"
