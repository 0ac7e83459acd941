#!/usr/bin/env bash
# Hand-overs in a row on an X server that resets whenever its last client
# goes and has no other client: CONTROL SETUP from the title (Down Down
# Enter) and Esc back, again and again, each hand-over followed to the new
# program's first screen.  Every exec closes the server's last connection,
# so the program started finds the server resetting now and then; not one
# hand-over may be lost.  The programs count the retries their display
# needed (KRUXOLA_TRACE_DISPLAY), and the test reports them.
#
#   HANDOVERS=n   how many hand-overs (default 1000), counting both ways
#
# Needs KRUXOLA_BIN, CONTROLS_BIN, HEADLESS_DUMP and E2E_TOOL.
set -uo pipefail
: "${KRUXOLA_BIN:?}" "${CONTROLS_BIN:?}" "${HEADLESS_DUMP:?}" "${E2E_TOOL:?}"
handovers="${HANDOVERS:-1000}"

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-handover-soak-XXXXXX")"
# shellcheck source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
trap 'stop_x_session; rm -rf "$work"' EXIT
on_fail() {
    log "after $done_handovers hand-overs, $(grep -c 'connected after' "$work/trace") starts connected; the" \
        "programs' last lines:"
    tail -n 5 "$work/trace" | sed 's/^/    /' >&2
    # How the program ended, if it did: a status of its own, or a signal.
    if [ -n "$program_pid" ] && ! kill -0 "$program_pid" 2>/dev/null; then
        local status=0
        wait "$program_pid" || status=$?
        if [ "$status" -gt 128 ]; then
            log "the program was ended by SIG$(kill -l $((status - 128)))"
        else
            log "the program ended with status $status"
        fi
    fi
}
done_handovers=0

# The screens to wait for: the title and the control-setup program's first
# screen.
headless_round_trip

E2E_X_RESETS=1 start_xvfb 640 480
mkdir "$work/game"
ln -s "$CONTROLS_BIN" "$work/game/controls.exe"
(cd "$work/game" && KRUXOLA_TRACE_DISPLAY=1 SDL_AUDIODRIVER=dummy exec "$KRUXOLA_BIN") >"$work/trace" 2>&1 &
program_pid=$!

started_ms="$(now_ms)"
wait_for_screen "$title"
while [ "$done_handovers" -lt "$handovers" ]; do
    if [ $((done_handovers % 2)) -eq 0 ]; then
        xdotool key Down Down Return
        wait_for_program "$CONTROLS_BIN"
        wait_for_screen "$setup_screen"
    else
        xdotool key Escape
        wait_for_program "$KRUXOLA_BIN"
        wait_for_screen "$title"
    fi
    done_handovers=$((done_handovers + 1))
done
took_ms=$(($(now_ms) - started_ms))

# One line a start: the first and one a hand-over, each connected.
starts="$(grep -c '^display .*: connected after [0-9]* retries$' "$work/trace")"
[ "$starts" -eq $((handovers + 1)) ] || fail "$starts starts connected, not $((handovers + 1))"
! grep -v '^display .*: connected after [0-9]* retries$' "$work/trace" >/dev/null ||
    fail "the programs wrote more than their trace"
read -r retried retries most < <(sed -n 's/.*connected after \([0-9]*\) retries$/\1/p' "$work/trace" |
    awk '$1 > 0 { n++; sum += $1 } $1 > most { most = $1 } END { print n + 0, sum + 0, most + 0 }')
log "ok: $handovers hand-overs in $((took_ms / 1000)) s, none lost; $retried of $starts starts needed" \
    "$retries retries in all (at most $most for one start)"
