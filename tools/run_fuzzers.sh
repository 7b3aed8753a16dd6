#!/usr/bin/env bash
# Runs every fuzzer the fuzz build made for a bounded time each, several at
# once, and prints one line of figures per fuzzer.
#
# Usage: run_fuzzers.sh <fuzz build dir> <seconds per fuzzer> [fuzzer ...]
#   FUZZ_JOBS  fuzzers run at the same time (default: half the cores, at least 1)
#
# Seeds: tests/fuzz/seeds/<name>/ holds a fuzzer's own small seeds; the
# optional tests/fuzz/seeds/<name>.shipped adds seeds from the content the
# game ships, one rule a line (paths are globs below the repository root;
# missing files are skipped, so a fuzz build without the normal build still
# runs):
#   file <glob>                          each matching file is a seed
#   zip <bundle glob> <entry glob> [N]   each matching bundle entry is a seed;
#                                        with N, its first N lines are seeds one by one
#   option <libFuzzer flag>              for this fuzzer only (-max_len=800000)
# A fuzzer that finds a crash, a hang (-timeout) or runs out of memory
# (-rss_limit_mb) fails the run; its log tail is printed and the input that
# did it is kept as <build dir>/<name>.crash-*.
set -euo pipefail
build_dir=$(cd "$1" && pwd)
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
list="$build_dir/fuzzers.txt"
[ -f "$list" ] || { echo "no fuzzers built"; exit 0; }
cores=$(nproc 2>/dev/null || echo 2)
jobs=${FUZZ_JOBS:-$((cores / 2))}
[ "$jobs" -ge 1 ] || jobs=1

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    while read -r name; do [ -n "$name" ] && names+=("$name"); done < "$list"
fi

# Copies the seeds a .shipped file names into a folder.
gather_shipped() {
    local rules=$1 out=$2 kind a b n
    while read -r kind a b n; do
        case "$kind" in
            file)
                for path in $root/$a; do
                    [ -f "$path" ] && cp "$path" "$out/$(echo "${path#$root/}" | tr '/' '_')"
                done
                ;;
            zip)
                command -v python3 >/dev/null || continue
                for bundle in $root/$a; do
                    [ -f "$bundle" ] || continue
                    python3 - "$bundle" "$b" "${n:-0}" "$out" <<'PY'
import fnmatch, os, sys, zipfile
bundle, pattern, lines, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
with zipfile.ZipFile(bundle) as archive:
    for entry in archive.namelist():
        if not fnmatch.fnmatch(entry, pattern):
            continue
        data = archive.read(entry)
        stem = os.path.basename(bundle) + "_" + entry.replace("/", "_")
        if lines:
            for i, line in enumerate(data.splitlines()[:lines]):
                open(os.path.join(out, f"{stem}_{i}"), "wb").write(line)
        else:
            open(os.path.join(out, stem), "wb").write(data)
PY
                done
                ;;
            option) ;;  # read by run_one
            ''|'#'*) ;;
            *) echo "unknown seed rule '$kind' in $rules" >&2 ;;
        esac
    done < "$rules"
}

run_one() {
    local name=$1
    local exe corpus shipped log
    exe=$(find "$build_dir" -type f -name "$name" -perm -u+x | head -n 1)
    [ -n "$exe" ] || { echo "fuzzer $name not found" > "$build_dir/$name.log"; return 1; }
    corpus="$build_dir/corpus/$name"
    shipped="$build_dir/seeds/$name"
    log="$build_dir/$name.log"
    mkdir -p "$corpus" "$shipped"
    local seeds=() options=()
    [ -d "$root/tests/fuzz/seeds/$name" ] && seeds+=("$root/tests/fuzz/seeds/$name")
    if [ -f "$root/tests/fuzz/seeds/$name.shipped" ]; then
        gather_shipped "$root/tests/fuzz/seeds/$name.shipped" "$shipped"
        seeds+=("$shipped")
        local kind flag rest
        while read -r kind flag rest; do
            if [ "$kind" = option ]; then options+=("$flag"); fi
        done < "$root/tests/fuzz/seeds/$name.shipped"
    fi
    # close_fd_mask=3 keeps the game's own log lines out of the report;
    # libFuzzer and the sanitizers still write theirs.
    (cd "$build_dir" && "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -close_fd_mask=3 -print_funcs=0 -print_final_stats=1 \
        -artifact_prefix="$build_dir/$name." "${options[@]}" "$corpus" "${seeds[@]}") > "$log" 2>&1
}

echo "== fuzzing ${#names[@]} targets for ${seconds}s each, $jobs at a time"
declare -A running=()  # pid -> fuzzer name
status=0
# Waits for one fuzzer to end and prints its line.
reap() {
    local pid result=0 name log runs
    wait -n -p pid || result=$?
    name=${running[$pid]}
    unset "running[$pid]"
    log="$build_dir/$name.log"
    runs=$(grep -E '^stat::number_of_executed_units' "$log" 2>/dev/null | awk '{print $2}')
    if [ "$result" -eq 0 ]; then
        printf '%-24s ok      %12s runs\n' "$name" "${runs:-?}"
    else
        printf '%-24s FAILED  %12s runs\n' "$name" "${runs:-?}"
        tail -n 60 "$log"
        status=1
    fi
}
for name in "${names[@]}"; do
    while [ "${#running[@]}" -ge "$jobs" ]; do reap; done
    run_one "$name" &
    running[$!]=$name
done
while [ "${#running[@]}" -gt 0 ]; do reap; done
exit $status
