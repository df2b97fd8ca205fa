#!/usr/bin/env bash
# Builds the Debian package of the viewer and csvtable in build-package/ (a Release build without
# tests and benchmarks) and prints its path. Install it with: apt install ./<that path>
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-shlibdeps (dpkg-dev) finds the libraries' packages; CPack picks the programs out by file.
scripts/deps.sh dpkg-dev file
[ -f build-package/build.ninja ] ||
    cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTAVISTO_BUILD_TESTS=OFF -DTAVISTO_BUILD_BENCH=OFF >/dev/null
cmake --build build-package
(cd build-package && cpack) | sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p'
