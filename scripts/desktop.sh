#!/usr/bin/env bash
# Runs a command on a virtual desktop: an X server (Xvfb) of the given size with a window manager
# (openbox), so that focus, default buttons and captions behave as on a user's desktop. Both are
# installed when missing, and stopped when the command ends; its exit status is the script's.
#
#   scripts/desktop.sh WIDTHxHEIGHT COMMAND [ARG...]
set -euo pipefail

if [ "${TAVISTO_ON_DESKTOP:-}" != 1 ]; then
    "$(dirname "$0")/deps.sh" xvfb xauth openbox x11-utils
    TAVISTO_ON_DESKTOP=1 exec xvfb-run --auto-servernum --server-args="-screen 0 ${1}x24" \
        "$0" "$@"
fi
shift

openbox --sm-disable &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do sleep 0.1; done
"$@"
