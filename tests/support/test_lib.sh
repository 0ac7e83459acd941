# What every shell test shares; sourced, not run.  (The X screen and the
# program's window: tests/e2e/x_session.sh, which sources this file.)
#
# Before sourcing, a test may set TEST_NAME, the tag of its lines.
#   log MESSAGE...           a line on standard error: "[TEST_NAME] MESSAGE"
#   now_ms                   milliseconds since the epoch
#   skip_or_fail REASON      the test cannot run here: a skip (status 77), but
#                            under the test command (KRUXOLA_REQUIRE_ALL set,
#                            after scripts/deps.sh installed everything) a
#                            failure (status 1); the one rule for every test
#   need_tools TOOL...       skip_or_fail unless every TOOL is on PATH
#   fail MESSAGE...          ends the test failed (status 1); first shows the
#                            files named in FAIL_SHOW that are not empty and
#                            calls on_fail, when the test defines it
#   stop_process PID [KILL]  ends PID (SIGTERM, after 2.5 s SIGKILL; at once
#                            SIGKILL with KILL) and reaps it
# A test made of cases that go on after one fails:
#   pass_case NAME           counts a case that holds
#   fail_case NAME [WHY]     counts a case that does not, and shows why and
#                            the files of FAIL_SHOW
#   end_cases [LINE]         the summary (LINE, when given, for a run without a
#                            failure); exits 0 when no case failed, else 1

TEST_NAME="${TEST_NAME:-$(basename "$0" .sh)}"
FAIL_SHOW=()
cases=0
failed_cases=0

log() { echo "[$TEST_NAME] $*" >&2; }

now_ms() { date +%s%3N; }

skip_or_fail() {
    if [ -n "${KRUXOLA_REQUIRE_ALL:-}" ]; then
        log "FAIL: $* (the test command needs it: scripts/deps.sh test installs it)"
        exit 1
    fi
    log "SKIP: $*"
    exit 77
}

need_tools() {
    local tool missing=()
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    [ ${#missing[@]} -eq 0 ] || skip_or_fail "not installed: ${missing[*]}"
}

show_fail_files() {
    local file
    for file in "${FAIL_SHOW[@]}"; do
        if [ -s "$file" ]; then
            log "$(basename "$file"):"
            sed 's/^/    /' "$file" >&2
        fi
    done
}

fail() {
    log "FAIL: $*"
    show_fail_files
    if declare -F on_fail >/dev/null; then on_fail; fi
    exit 1
}

pass_case() {
    cases=$((cases + 1))
    log "ok   $1"
}

fail_case() {
    cases=$((cases + 1))
    failed_cases=$((failed_cases + 1))
    log "FAIL $1${2:+: $2}"
    show_fail_files
}

end_cases() {
    if [ "$failed_cases" -eq 0 ]; then
        log "${1:-all $cases cases hold}"
        exit 0
    fi
    log "$failed_cases failed, $((cases - failed_cases)) held"
    exit 1
}

stop_process() {
    local pid="$1" how="${2:-}"
    [ -n "$pid" ] || return 0
    if kill -0 "$pid" 2>/dev/null; then
        if [ "$how" != KILL ]; then
            kill -TERM "$pid" 2>/dev/null
            for _ in $(seq 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.05
            done
        fi
        kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
}
