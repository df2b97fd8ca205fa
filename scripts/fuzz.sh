#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in build-fuzz/ and runs each for MINUTES
# minutes (default 10), one after the other, each on one core:
#
#   scripts/fuzz.sh [MINUTES] [TARGET...]     targets: line_codec whole_file field_defs ini
#                                             round_trip (default: all)
#
# Each run starts from the committed corpus fuzz/corpus/TARGET/ and keeps what it adds in
# fuzz-out/STAMP/TARGET/corpus/; an input that finds a fault goes to fuzz-out/STAMP/TARGET/findings/
# and the log to fuzz-out/STAMP/TARGET/log. The folder is printed at the start, and each
# target's executions per second and coverage at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-10}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(line_codec whole_file field_defs ini round_trip)

scripts/deps.sh clang llvm
[ -f build-fuzz/build.ninja ] ||
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DTAVISTO_FUZZ=ON \
        -DTAVISTO_BUILD_APP=OFF -DTAVISTO_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j2 --target "${targets[@]/#/fuzz_}"

out="fuzz-out/$(date +%Y%m%d-%H%M%S)"
echo "Findings and logs go to $out/"
for target in "${targets[@]}"; do
    folder="$out/$target"
    mkdir -p "$folder/corpus" "$folder/findings"
    echo "== $target: $minutes min"
    # Lines of the codec's and the loader's limits (16,382 and 16,384 characters) fit an input.
    status=0
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        nice -n 19 "build-fuzz/fuzz/fuzz_$target" "$folder/corpus" "fuzz/corpus/$target" \
        -max_total_time=$((minutes * 60)) -max_len=20000 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$folder/findings/" -print_final_stats=1 >"$folder/log" 2>&1 ||
        status=$?
    grep -E '^#[0-9]+.*(DONE|pulse|NEW)' "$folder/log" | tail -1 || true
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' \
        "$folder/log" || true
    if [ "$status" -ne 0 ]; then
        echo "   FAULT (exit $status): $(ls "$folder/findings")"
        grep -m3 -E 'FUZZ FAILURE|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' \
            "$folder/log" || true
    fi
done
