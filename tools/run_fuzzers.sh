#!/usr/bin/env bash
# Runs every fuzzer the fuzz build made for a bounded time each.
# Usage: run_fuzzers.sh <fuzz build dir> <seconds per fuzzer>
set -euo pipefail
build_dir=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
list="$build_dir/fuzzers.txt"
[ -f "$list" ] || { echo "no fuzzers built"; exit 0; }
status=0
while read -r name; do
    [ -n "$name" ] || continue
    exe=$(find "$build_dir" -type f -name "$name" -perm -u+x | head -n 1)
    [ -n "$exe" ] || { echo "fuzzer $name not found"; status=1; continue; }
    corpus="$build_dir/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "$root/tests/fuzz/seeds/$name" ] && seeds=("$root/tests/fuzz/seeds/$name")
    echo "== fuzzing $name for ${seconds}s"
    if ! "$exe" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "${seeds[@]}" 2>"$build_dir/$name.log"; then
        tail -n 60 "$build_dir/$name.log"
        status=1
    else
        grep -E '^stat::number_of_executed_units|^Done' "$build_dir/$name.log" || true
    fi
done < "$list"
exit $status
