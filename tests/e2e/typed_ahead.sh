#!/usr/bin/env bash
# Keys typed while the game is not running (stopped, as a busy system may
# keep it from running for a while) all count once it runs again: each
# press is its own event, even where several presses of one key wait in the
# queue together.  One case a line below: the keys typed on the title while
# the game is stopped, the headless screen expected afterwards (its step in
# the round below), and the program expected to run then.
#
# Needs KRUXOLA_BIN, CONTROLS_BIN, HEADLESS_DUMP and E2E_TOOL.
set -uo pipefail
: "${KRUXOLA_BIN:?}" "${CONTROLS_BIN:?}" "${HEADLESS_DUMP:?}" "${E2E_TOOL:?}"

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-typed-ahead-XXXXXX")"
# shellcheck source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
FAIL_SHOW=("$work/game.log")
trap 'stop_x_session; rm -rf "$work"' EXIT

cat >"$work/round.e2e" <<'ROUND'
controls
key Down
key Down
key Return
ROUND
mkdir -p "$work/expected"
"$HEADLESS_DUMP" "$work/round.e2e" "$work/expected" >/dev/null || fail "the round does not hold headless"
title="$work/expected/step-000.pgm"

start_xvfb 640 480

while IFS='|' read -r name keys step program; do
    [ -n "$name" ] || continue
    TEST_NAME="typed_ahead: $name"
    rm -rf "$work/game" && mkdir "$work/game"
    ln -s "$CONTROLS_BIN" "$work/game/controls.exe"
    (cd "$work/game" && SDL_AUDIODRIVER=dummy exec "$KRUXOLA_BIN") >"$work/game.log" 2>&1 &
    program_pid=$!
    wait_for_screen "$title"

    kill -STOP "$program_pid"
    # shellcheck disable=SC2086 # the keys are words
    xdotool key $keys
    # A request more: the server has then sent the keys' events on.
    xdotool getmouselocation >/dev/null
    kill -CONT "$program_pid"

    case "$program" in
    game) wait_for_program "$KRUXOLA_BIN" ;;
    controls) wait_for_program "$CONTROLS_BIN" ;;
    esac
    wait_for_screen "$work/expected/step-$step.pgm"
    stop_process "$program_pid"
    program_pid=""
    cases=$((cases + 1))
done <<'CASES'
Down twice frames CONTROL SETUP|Down Down|002|game
Down six times goes round to CONTROL SETUP|Down Down Down Down Down Down|002|game
Down three times and Up frames CONTROL SETUP|Down Down Down Up|002|game
Down twice and Enter start the control-setup program|Down Down Return|003|controls
CASES

echo "ok: $cases rows of keys typed ahead, every press taken"
