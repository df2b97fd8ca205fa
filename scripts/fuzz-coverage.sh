#!/usr/bin/env bash
# Line coverage that each fuzz target's corpus reaches: builds the corpus replays with clang's
# coverage instrumentation in build-cov/, replays the committed corpus and, when given, the
# corpus a fuzz run added (fuzz-out/STAMP), and prints llvm-cov's report of the files each
# target is about.
#
#   scripts/fuzz-coverage.sh [fuzz-out/STAMP] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

run=""
if [ $# -gt 0 ] && [ -d "$1" ]; then
    run=$1
    shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(line_codec whole_file field_defs ini round_trip)

scripts/deps.sh clang llvm
[ -f build-cov/build.ninja ] ||
    cmake -S . -B build-cov -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
        -DTAVISTO_BUILD_APP=OFF -DTAVISTO_BUILD_BENCH=OFF >/dev/null
cmake --build build-cov -j2 --target "${targets[@]/#/replay_}"

declare -A files=(
    [line_codec]="csv/CsvParse.cpp csv/CsvStream.cpp csv/CsvDataScan.h csv/CsvScan.h"
    [whole_file]="csv/CsvDataOpen.cpp csv/CsvStream.cpp csv/CsvDataScan.h csv/CsvRows.cpp
                  csv/CsvDataCursor.cpp csv/CsvDataFields.cpp csv/CsvConvert.cpp"
    [field_defs]="csv/CsvFieldDefParser.cpp csv/CsvDataDefs.cpp csv/CsvDataOpen.cpp
                  csv/CsvDataFields.cpp csv/CsvConvert.cpp tools/csvtableRun.cpp
                  tools/csvtableJson.cpp"
    [ini]="platform/IniFile.cpp app/window/uOpParser.cpp"
    [round_trip]="csv/CsvDataEdit.cpp csv/CsvDataWrite.cpp csv/CsvDataReadBack.cpp
                  csv/CsvDataFields.cpp csv/CsvRow.cpp csv/CsvRows.cpp"
)
for target in "${targets[@]}"; do
    profiles="build-cov/profiles/$target"
    rm -rf "$profiles"
    mkdir -p "$profiles"
    corpora=("fuzz/corpus/$target")
    [ -z "$run" ] || [ ! -d "$run/$target/corpus" ] || corpora+=("$run/$target/corpus")
    LLVM_PROFILE_FILE="$profiles/%p.profraw" "build-cov/fuzz/replay_$target" "${corpora[@]}" \
        2>/dev/null
    llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata"
    echo "== $target"
    # shellcheck disable=SC2086
    llvm-cov report "build-cov/fuzz/replay_$target" -instr-profile="$profiles/merged.profdata" \
        ${files[$target]} | sed 's/  */ /g'
done
