#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in build-fuzz/ and runs each for MINUTES
# minutes (default 10), one after the other, each on one core:
#
#   scripts/fuzz.sh [MINUTES] [TARGET...]     targets: line_codec whole_file field_defs ini
#                                             round_trip (default: all)
#
# Each run starts from the committed corpus fuzz/corpus/TARGET/ and keeps what it adds in
# fuzz-out/STAMP/TARGET/corpus/; an input that finds a fault goes to fuzz-out/STAMP/TARGET/findings/
# and the log to fuzz-out/STAMP/TARGET/log; a fault does not end the run. The folder is printed
# at the start, and each target's last statistics line (coverage, executions per second) at
# the end.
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
    # One job at a time in a child process: a fault is kept and the run goes on for its time.
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        nice -n 19 "build-fuzz/fuzz/fuzz_$target" "$folder/corpus" "fuzz/corpus/$target" \
        -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time=$((minutes * 60)) -max_len=20000 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$folder/findings/" >"$folder/log" 2>&1 || true
    grep -E '^#[0-9]+: cov:' "$folder/log" | tail -1 || true
    if [ -n "$(ls "$folder/findings")" ]; then
        echo "   FAULTS: $(ls "$folder/findings" | tr '\n' ' ')"
        grep -E 'FUZZ FAILURE|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' \
            "$folder/log" | sort | uniq -c | head -5 || true
    fi
done
