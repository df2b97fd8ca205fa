#!/usr/bin/env bash
# Runs bench_viewer_x11 in a virtual X server with a window manager, as on a user's desktop, and
# stops both afterwards. Options go to the benchmark; BENCH_WRAPPER runs it under a profiler.
#
#   bench/run_viewer_x11.sh [--runs R] [--entries N]
#   BENCH_WRAPPER="perf record -g -o viewer.perf" bench/run_viewer_x11.sh --runs 1
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${TAVISTO_IN_XVFB:-}" != 1 ]; then
    scripts/deps.sh xvfb xauth openbox x11-utils
    scripts/build.sh >/dev/null
    TAVISTO_IN_XVFB=1 exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" \
        "$0" "$@"
fi

openbox --sm-disable &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do sleep 0.1; done

# shellcheck disable=SC2086 # the wrapper is a command line of its own
QT_QPA_PLATFORM=xcb nice ${BENCH_WRAPPER:-} build/bench/bench_viewer_x11 "$@"
