#!/usr/bin/env bash
# Runs bench_viewer_x11 on a virtual desktop (scripts/desktop.sh), as on a user's. Options go to
# the benchmark; BENCH_WRAPPER runs it under a profiler.
#
#   bench/run_viewer_x11.sh [--runs R] [--entries N]
#   BENCH_WRAPPER="perf record -g -o viewer.perf" bench/run_viewer_x11.sh --runs 1
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
# shellcheck disable=SC2086 # the wrapper is a command line of its own
QT_QPA_PLATFORM=xcb exec scripts/desktop.sh 1024x768 nice ${BENCH_WRAPPER:-} \
    build/bench/bench_viewer_x11 "$@"
