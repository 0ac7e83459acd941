#!/usr/bin/env bash
# Reliability runs that the ordinary build does not make:
#
#  1. a build with AddressSanitizer and UndefinedBehaviorSanitizer (its own
#     build directory) running the random-input soak, the long run of games,
#     the hostile settings files and the fault cases;
#  2. the settings-file fuzzer, built with clang and libFuzzer, for a bounded
#     time on a seed corpus written here.
#
# Runs on its own or from scripts/test.sh; exits non-zero on any failure and
# ends with a plain summary.  Lengths (seconds) can be set from outside:
#   KRUXOLA_SOAK_TOTAL_SECONDS  the sanitizer soak, all profiles together (60)
#   KRUXOLA_FUZZ_SECONDS        the fuzzer (60)
#   KRUXOLA_LONG_RUN_GAMES      games of the long run in the sanitizer build (400)
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=jobs.sh
source "$root/scripts/jobs.sh"

soak_total="${KRUXOLA_SOAK_TOTAL_SECONDS:-60}"
fuzz_seconds="${KRUXOLA_FUZZ_SECONDS:-60}"
long_run_games="${KRUXOLA_LONG_RUN_GAMES:-400}"
profiles=5

asan_dir="$root/build-asan"
fuzz_dir="$root/build-fuzz"
logs="$root/build-asan/soak-logs"

summary=()
failed=0

note() { summary+=("$1"); }
step() {
    echo
    echo "==== $* ===="
}

# ---- 1. The sanitizer build -----------------------------------------------------
step "AddressSanitizer + UndefinedBehaviorSanitizer build ($asan_dir)"
if cmake -S "$root" -B "$asan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRUXOLA_SANITIZE=ON \
    -DBUILD_TESTING=ON -DKRUXOLA_BENCH=OFF -DKRUXOLA_WERROR=ON >/dev/null &&
    cmake --build "$asan_dir" -j "$jobs" --target kruxola_tests; then
    mkdir -p "$logs"
    # (set either from outside to change them, e.g. detect_leaks=0 where the
    # leak checker cannot stop the threads it looks at)
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=0}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

    step "Hostile settings files and faults under the sanitizers"
    if "$asan_dir/tests/kruxola_tests" --gtest_filter='*HostileSettings*:*ControlsExe*:*CloseWindow*' >"$logs/files-and-faults.log" 2>&1; then
        cases="$(grep -c '^\[       OK \]' "$logs/files-and-faults.log")"
        note "PASS  hostile settings files and faults: $cases cases"
    else
        failed=1
        tail -40 "$logs/files-and-faults.log"
        note "FAIL  hostile settings files and faults (see $logs/files-and-faults.log)"
    fi

    step "Random-input soak under the sanitizers ($soak_total s in all)"
    per_profile=$((soak_total / profiles))
    if [ "$per_profile" -lt 1 ]; then per_profile=1; fi
    if KRUXOLA_SOAK_SECONDS="$per_profile" KRUXOLA_SOAK_EVENTS=1000 \
        "$asan_dir/tests/kruxola_tests" --gtest_filter='Profiles/RandomInputSoak.*' >"$logs/soak.log" 2>&1; then
        grep '^\[ soak ' "$logs/soak.log"
        actions=$(sed -n 's/^\[ soak [a-z_]* \] [0-9]* seeds, \([0-9]*\) actions.*/\1/p' "$logs/soak.log" | awk '{ s += $1 } END { print s + 0 }')
        games=$(sed -n 's/.* \([0-9]*\) games finished.*/\1/p' "$logs/soak.log" | awk '{ s += $1 } END { print s + 0 }')
        waits=$(sed -n 's/.* \([0-9]*\) waits checked.*/\1/p' "$logs/soak.log" | awk '{ s += $1 } END { print s + 0 }')
        note "PASS  random-input soak: ${actions:-?} actions, ${games:-?} games, ${waits:-?} waits checked"
    else
        failed=1
        grep -E 'Failure|HANG|ERROR|runtime error|profile .* seed' -A14 "$logs/soak.log" | head -60
        note "FAIL  random-input soak (see $logs/soak.log)"
    fi

    step "Long run of $long_run_games games under the sanitizers"
    if KRUXOLA_LONG_RUN_GAMES="$long_run_games" \
        "$asan_dir/tests/kruxola_tests" --gtest_filter='LongRun.*' >"$logs/long-run.log" 2>&1; then
        grep '^\[ long run \]' "$logs/long-run.log"
        games="$(sed -n 's/^\[ long run \] \([0-9]* games\).*/\1/p' "$logs/long-run.log" | head -1)"
        memory="$(sed -n 's/^\[ long run \] \(resident memory .*\)/\1/p' "$logs/long-run.log")"
        note "PASS  long run: $games, $memory"
    else
        failed=1
        grep -E 'Failure|HANG|ERROR|runtime error' -A14 "$logs/long-run.log" | head -40
        note "FAIL  long run (see $logs/long-run.log)"
    fi
else
    failed=1
    note "FAIL  the sanitizer build did not build"
fi

# ---- 2. The fuzzer ------------------------------------------------------------------
step "Settings-file fuzzer ($fuzz_dir, $fuzz_seconds s)"
if ! command -v clang++ >/dev/null; then
    failed=1
    note "FAIL  fuzzer: clang++ is not installed (scripts/deps.sh)"
elif CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRUXOLA_FUZZ=ON \
    -DBUILD_TESTING=OFF -DKRUXOLA_BENCH=OFF -DKRUXOLA_WERROR=ON >/dev/null &&
    cmake --build "$fuzz_dir" -j "$jobs" --target settings_fuzz; then
    seeds="$fuzz_dir/settings-seeds"
    corpus="$fuzz_dir/settings-corpus"
    artifacts="$fuzz_dir/settings-artifacts"
    rm -rf "$seeds" "$artifacts"
    mkdir -p "$seeds" "$corpus" "$artifacts"

    # One seed: flags (bit 0 data.DAT there, bit 1 DATa.DAT there), the length
    # of the data.DAT part in two bytes, data.DAT, DATa.DAT.
    seed() {
        local name="$1" flags="$2" settings="$3" names="$4"
        local n=${#settings}
        {
            printf '%b' "\\x$(printf %02x "$flags")\\x$(printf %02x $((n % 256)))\\x$(printf %02x $((n / 256)))"
            printf '%s' "$settings"
            printf '%s' "$names"
        } >"$seeds/$name"
    }
    record() { printf "%-128s" "$1"; }
    names_file() { printf '%s%-128s%-128s' "$(printf '%256s' '')" "$1" "$2"; }

    seed neither 0 "" ""
    seed both_empty 3 "" ""
    seed keypad_level3 3 "$(record 1)3    " "$(names_file ALEXANDRA BORISLAVA)"
    seed mouse 3 "$(record 2)1" "$(names_file ANA BO)"
    seed exact_record 3 "$(record 2)" ""
    seed short_names 2 "" "$(printf '%257s' Z)"
    seed exponent 1 "$(record 1e999)3e0  " ""
    seed signs 3 "$(record ' +2')-0" ""
    seed blanks 3 "$(printf '\t\n 2%s' "$(printf '%124s' '')")$(printf '\n3')" ""
    seed digits 1 "22222222222222222222222$(printf '%105s' '')33333" ""
    seed point 3 "$(record 2.)3." "$(names_file "$(printf '\001\002\003\033\177')" "$(printf '\200\260\333\376\377')")"
    printf '\x03\x05\x00\x002\x003\x00\x00\x00' >"$seeds/nul_runs"

    # A dictionary of what numbers are made of.
    cat >"$fuzz_dir/settings.dict" <<'DICT'
"1"
"2"
"3"
"-"
"+"
"."
"e"
"E"
"d"
"e-"
"1e999"
"\x09"
"\x0a"
" "
DICT

    if "$fuzz_dir/fuzz/settings_fuzz" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=1024 -print_final_stats=1 -dict="$fuzz_dir/settings.dict" \
        -artifact_prefix="$artifacts/" "$corpus" "$seeds" >"$fuzz_dir/fuzz.log" 2>&1; then
        runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$fuzz_dir/fuzz.log")"
        size="$(find "$corpus" -type f | wc -l)"
        note "PASS  settings fuzzer: ${runs:-?} executions in ${fuzz_seconds} s, corpus of $size inputs"
    else
        failed=1
        grep -E 'settings_fuzz:|ERROR|runtime error|SUMMARY' -A6 "$fuzz_dir/fuzz.log" | head -40
        note "FAIL  settings fuzzer: a failing input is kept in $artifacts (see $fuzz_dir/fuzz.log)"
    fi
else
    failed=1
    note "FAIL  the fuzzer did not build"
fi

# ---- Summary --------------------------------------------------------------------------
echo
echo "==== Reliability summary ===="
for line in "${summary[@]}"; do echo "$line"; done
exit "$failed"
