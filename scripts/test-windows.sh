#!/usr/bin/env bash
# Builds the engine, its tests and csvtable.exe for 64-bit Windows in build-win/ (mingw-w64),
# and runs the tests, the csvtable program tests among them, under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-win/build.ninja ] ||
    cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DTAVISTO_BUILD_APP=OFF -DTAVISTO_BUILD_BENCH=OFF >/dev/null

scripts/wine.sh
export WINEPREFIX="${TAVISTO_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tavisto/wine}"
export WINEDEBUG=-all
# One Wine server for the whole run: a program then starts in a tenth of a second instead of
# one. It is ended the way Wine ends its programs, never by killing them one by one.
wineserver -p || [ $? -eq 2 ] # 2: it runs already
trap 'wineserver -k || true' EXIT
# The first program starts Wine's own services, which live as long as the server and keep the
# first program's output open: that must not be a test's, whose end CTest would wait for.
wine cmd /c exit </dev/null >/dev/null 2>&1

# The build runs each test program once to list its tests.
cmake --build build-win
# Now and then Wine fails to start a program at all: such a test ends at once, without a line of
# output. It is run again; a test that fails as a test fails every time.
ctest --test-dir build-win --output-on-failure -j2 --timeout 300 --repeat until-pass:3
