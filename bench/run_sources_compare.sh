#!/usr/bin/env bash
# csvtable on ten logs of 100,000 entries read as one against one log of 1,000,000: count, which
# reads the logs one after the other, and dump, which merges their entries by DATUM, as whole
# processes (hyperfine -N), the ten logs given as FILEs and as a folder.
#
#   bench/run_sources_compare.sh [LOGS ENTRIES]     (default 10 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh hyperfine
scripts/build.sh >/dev/null

logs=${1:-10}
entries=${2:-100000}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
files=()
for seed in $(seq 1 "$logs"); do
    mkdir -p "$folder/logs/$seed"
    build/bench/genlog "$entries" "$folder/logs/$seed/kalulog.csv" --seed "$seed" >/dev/null
    files+=("$folder/logs/$seed/kalulog.csv")
done
one="$folder/kalulog.csv"
build/bench/genlog $((logs * entries)) "$one" >/dev/null
echo "== $logs logs of $entries entries against one of $((logs * entries))"
nice hyperfine -N --warmup 2 --min-runs 10 --export-json "$folder/times.json" \
    "build/tools/csvtable count $one" \
    "build/tools/csvtable count ${files[*]}" \
    "build/tools/csvtable count $folder/logs" \
    "build/tools/csvtable dump $one" \
    "build/tools/csvtable dump ${files[*]}" | grep -v '^ *Range\|^$'
python3 - "$folder/times.json" <<'PY'
import json, sys
one, files, folder, dump_one, dump_files = json.load(open(sys.argv[1]))["results"]
print(f"count of the logs vs the one: mean {files['mean'] / one['mean']:.2f} x, "
      f"as a folder {folder['mean'] / one['mean']:.2f} x")
print(f"dump of the logs, merged, vs the one: mean {dump_files['mean'] / dump_one['mean']:.2f} x")
PY
