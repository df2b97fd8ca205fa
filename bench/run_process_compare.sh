#!/usr/bin/env bash
# csvtable count against wc -l, and csvtable stats by one field against count, as whole
# processes, the way a user starts them: hyperfine -N (no shell between) on generated logs of 1M
# and 5M entries, all commands in one run, and the peak resident memory of each against the
# file's size.
#
#   bench/run_process_compare.sh [ENTRIES...]     (default 1000000 5000000)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh hyperfine time
scripts/build.sh >/dev/null

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000 5000000)
for entries in "${sizes[@]}"; do
    log="$folder/kalulog-$entries.csv"
    build/bench/genlog "$entries" "$log" >/dev/null
    bytes=$(stat -c %s "$log")
    echo "== $entries entries, $((bytes / 1000000)) MB"
    nice hyperfine -N --warmup 3 --min-runs 20 --export-json "$folder/times.json" \
        "wc -l $log" "build/tools/csvtable count $log" \
        "build/tools/csvtable stats $log --by BENUTZER" | grep -v '^ *Range\|^$'
    python3 - "$folder/times.json" <<'PY'
import json, sys
wc, count, stats = json.load(open(sys.argv[1]))["results"]
print(f"count vs wc: mean {count['mean'] / wc['mean']:.2f} x, fastest {count['min'] / wc['min']:.2f} x")
print(f"stats vs count: mean {stats['mean'] / count['mean']:.2f} x, "
      f"fastest {stats['min'] / count['min']:.2f} x")
PY
    for command in "wc -l" "build/tools/csvtable count" "build/tools/csvtable stats"; do
        by=()
        [ "$command" = "build/tools/csvtable stats" ] && by=(--by BENUTZER)
        kb=$(/usr/bin/time -f %M $command "$log" "${by[@]}" 2>&1 >/dev/null | tail -n 1)
        echo "peak RSS of $command: $((kb / 1024)) MB, $(python3 -c "print(f'{$kb * 1024 / $bytes:.2f}')") x file"
    done
done
