#!/usr/bin/env bash
# A termination request the moment a hand-over's exec has happened: ROUNDS
# hand-overs (the game to the control-setup program with Down Down Enter,
# and back with Esc, in turn), each met by SIGTERM, SIGINT or SIGHUP (in
# turn) as soon as /proc/PID/exe names the new program, before it has done
# anything.  Every one must end the program cleanly, with status 0, not kill
# it by the signal.
#
#   signal_at_exec.sh     (KRUXOLA_BIN, CONTROLS_BIN and SIGNAL_TOOL name the
#                          game, the control-setup program and the tool that
#                          sends the signal; ROUNDS=100)
#
# Prints the statuses seen.  Exit status 0 when every round gave 0, 1 when
# one did not, 77 when Xvfb or xdotool is missing (a skip, or a failure
# under the test command).
set -uo pipefail

: "${KRUXOLA_BIN:?}" "${CONTROLS_BIN:?}" "${SIGNAL_TOOL:?}"
ROUNDS="${ROUNDS:-100}"
TEST_NAME="signal-at-exec"
# shellcheck source=../e2e/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/x_session.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-signal-at-exec-XXXXXX")"
game="$work/game"
mkdir -p "$game"
cp "$KRUXOLA_BIN" "$game/kruxola"
cp "$CONTROLS_BIN" "$game/controls.exe"
FAIL_SHOW=("$work/err")
poller=""

cleanup() {
    stop_process "$poller" KILL
    stop_x_session
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 640 480
export SDL_AUDIODRIVER=dummy

signals=(TERM INT HUP)
declare -A seen=()
bad=0
for ((round = 1; round <= ROUNDS; round++)); do
    signal="${signals[$((round % 3))]}"
    if ((round % 2)); then
        first=kruxola next=controls.exe hand_over=(Down Down Return)
    else
        first=controls.exe next=kruxola hand_over=(Escape)
    fi
    (cd "$game" && exec "./$first" --window) >"$work/out" 2>"$work/err" &
    program_pid=$!
    # The window and its first picture.
    wait_for_window 640 480
    sleep 0.3
    "$SIGNAL_TOOL" "$program_pid" "$game/$next" "$(kill -l "$signal")" $((X_TIMEOUT * 1000)) &
    poller=$!
    KEY_PAUSE=0.1 press_keys "${hand_over[@]}"
    wait "$poller"
    sent=$?
    poller=""
    end_status
    seen["$status"]=$((${seen["$status"]:-0} + 1))
    if [ "$sent" -ne 0 ]; then
        bad=$((bad + 1))
        log "round $round: $first never handed over to $next (status $status)"
    elif [ "$status" -ne 0 ]; then
        bad=$((bad + 1))
        log "round $round: SIG$signal at the exec of $next gave status $status"
    fi
done

summary=""
for status in "${!seen[@]}"; do summary="$summary status $status: ${seen[$status]};"; done
log "$ROUNDS signals at the moment of exec:$summary"
[ "$bad" -eq 0 ] || fail "$bad of $ROUNDS rounds did not end with status 0"
log "every one ended with status 0"
