#!/usr/bin/env bash
# Takes the README's screenshot: the viewer on the sample log in a virtual X server, framed by a
# window manager so that the caption shows.
#
#   scripts/screenshot.sh [OUT]    (default docs/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}

if [ "${TAVISTO_IN_XVFB:-}" != 1 ]; then
    scripts/deps.sh xvfb xauth openbox x11-utils xdotool imagemagick
    scripts/build.sh >/dev/null
    TAVISTO_IN_XVFB=1 exec xvfb-run --auto-servernum --server-args="-screen 0 800x600x24" \
        "$0" "$out"
fi

openbox --sm-disable &
wm=$!
trap 'kill "${viewer:-}" "$wm" 2>/dev/null || true' EXIT
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do sleep 0.1; done

QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$PWD/examples/config" build/app/TavistoLogFileViewer &
viewer=$!
window=$(xdotool search --sync --name '^Tavisto Logile$' | head -n 1)
# The grid reads and paints its first page after the window is mapped.
sleep 2
import -window "$window" -frame "$out.tmp.png"
convert "$out.tmp.png" -strip -define png:compression-level=9 "$out"
rm -f "$out.tmp.png"
echo "$out: $(identify -format '%w x %h' "$out"), $(stat -c %s "$out") bytes"
