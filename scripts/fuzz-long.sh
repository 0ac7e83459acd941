#!/usr/bin/env bash
# The long fuzzer run, apart from the test command's minute: the settings
# reader and the control-setup program's save together, in WORKERS processes
# sharing one corpus, until they have made EXECUTIONS runs between them.
#
#   scripts/fuzz-long.sh [EXECUTIONS [WORKERS]]      (default 10000000 and 4)
#
# Prints the executions each worker made and their sum; exits 1 when a
# worker found a failing input (kept in build-fuzz/long-artifacts).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
executions="${1:-10000000}"
workers="${2:-4}"
fuzz_dir="$root/build-fuzz"
# shellcheck source=jobs.sh
source "$root/scripts/jobs.sh"

CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRUXOLA_FUZZ=ON \
    -DBUILD_TESTING=OFF -DKRUXOLA_BENCH=OFF -DKRUXOLA_WERROR=ON >/dev/null
cmake --build "$fuzz_dir" -j "$jobs" --target settings_fuzz >/dev/null

corpus="$fuzz_dir/long-corpus"
artifacts="$fuzz_dir/long-artifacts"
logs="$fuzz_dir/long-logs"
mkdir -p "$corpus" "$artifacts" "$logs"
per_worker=$(((executions + workers - 1) / workers))

started=$(date +%s)
pids=()
for w in $(seq "$workers"); do
    "$fuzz_dir/fuzz/settings_fuzz" -runs="$per_worker" -seed="$w" -max_len=1024 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$logs/worker-$w.log" 2>&1 &
    pids+=("$!")
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done

total=0
for w in $(seq "$workers"); do
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/worker-$w.log")"
    echo "worker $w: ${runs:-?} executions"
    total=$((total + ${runs:-0}))
done
echo "settings fuzzer: $total executions in $(($(date +%s) - started)) s by $workers workers, corpus of $(find "$corpus" -type f | wc -l) inputs"
if [ "$failed" -ne 0 ]; then
    grep -hE 'settings_fuzz:|ERROR|runtime error|SUMMARY' -A4 "$logs"/worker-*.log | head -40
    echo "FAIL: a failing input is kept in $artifacts"
    exit 1
fi
