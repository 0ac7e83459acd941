#!/usr/bin/env bash
# A hand-over that fails after the window was given up for it: the report
# shows in the one window the program has, never beside a second one.
# controls.exe is an executable text file without a "#!" line, which the
# system refuses to run (ENOEXEC) only once the game has given its window
# up for it.  Both display modes: full screen (a window over the whole
# screen) and a window.
#
# Needs KRUXOLA_BIN and E2E_TOOL.
set -uo pipefail
: "${KRUXOLA_BIN:?}" "${E2E_TOOL:?}"

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-failed-handover-XXXXXX")"
# shellcheck source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
trap 'stop_x_session; rm -rf "$work"' EXIT
FAIL_SHOW=("$work/game.log")
need_tools xwininfo

start_xvfb 1280 1024

# The windows of the program's process that are shown, one a line.
shown_windows() { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null; }

# Plays one case; a return with a reason when it does not hold.
play_case() {
    local options="$1" deadline first_window windows named status
    rm -rf "$work/game" && mkdir "$work/game"
    printf 'echo this is no program\n' >"$work/game/controls.exe"
    chmod 755 "$work/game/controls.exe"
    # shellcheck disable=SC2086 # the options are words
    (cd "$work/game" && SDL_AUDIODRIVER=dummy exec "$KRUXOLA_BIN" $options) >"$work/game.log" 2>&1 &
    program_pid=$!

    deadline=$(($(now_ms) + X_TIMEOUT * 1000))
    until [ "$(shown_windows | wc -l)" -eq 1 ]; do
        kill -0 "$program_pid" 2>/dev/null || fail "the game ended before its window showed"
        [ "$(now_ms)" -gt "$deadline" ] && fail "no window of the game showed"
        sleep 0.05
    done
    first_window="$(shown_windows)"
    xdotool key Down Down Return

    # The report is written on standard error as it is drawn.
    deadline=$(($(now_ms) + X_TIMEOUT * 1000))
    until grep -q 'Cannot start controls.exe: it is not a program this computer can run' "$work/game.log"; do
        kill -0 "$program_pid" 2>/dev/null || fail "the game ended without the report"
        [ "$(now_ms)" -gt "$deadline" ] && fail "no report of the failed hand-over"
        sleep 0.05
    done
    # A second window, if one came, would come while the report waits: look
    # for a while.
    for _ in $(seq 10); do
        windows="$(shown_windows | paste -sd ' ')"
        [ "$windows" = "$first_window" ] ||
            fail "the report shows in windows '$windows'; the game's window was $first_window"
        named="$(xwininfo -root -children | grep -c '"KRUXOLA"')"
        [ "$named" -eq 1 ] || fail "$named windows named KRUXOLA during the report"
        sleep 0.05
    done

    # The report waits for a key in that window, then ends the game.
    xdotool key space
    end_status
    [ "$status" -ne 124 ] || fail "a key did not end the report"
    [ "$status" -eq 1 ] || fail "the game ended with status $status after the report, not 1"
}

while IFS='|' read -r name options; do
    [ -n "$name" ] || continue
    TEST_NAME="failed_handover: $name"
    play_case "$options"
    pass_case "$name"
done <<'CASES'
full screen|
a window|--scale 1
CASES
end_cases "ok: $cases display modes show the failed hand-over's report in their one window"
