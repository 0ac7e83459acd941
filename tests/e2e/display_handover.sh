#!/usr/bin/env bash
# The display mode survives both hand-overs: whatever the game's options and
# Alt+Enter made of the window, the control-setup program shows the same,
# and so does the game it starts again.  One case a line below: the game's
# options, the keys pressed in the game before CONTROL SETUP, the window
# expected in the game and in the control-setup program, the keys pressed in
# the control-setup program before Esc, and the window expected in the game
# again.  A window is "W H", or "full" for the whole 1280 x 1024 screen.
#
# Needs KRUXOLA_BIN, CONTROLS_BIN, HEADLESS_DUMP and E2E_TOOL.
set -uo pipefail
: "${KRUXOLA_BIN:?}" "${CONTROLS_BIN:?}" "${HEADLESS_DUMP:?}" "${E2E_TOOL:?}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

SCREEN_W=1280
SCREEN_H=1024
work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-display-handover-XXXXXX")"
# shellcheck source=x_session.sh
source "$here/x_session.sh"
FAIL_SHOW=("$work/game.log")
trap 'stop_x_session; rm -rf "$work"' EXIT

# The screens to wait for: the title, the control-setup program's first
# screen, and the title again after Esc there.
headless_round_trip

start_xvfb "$SCREEN_W" "$SCREEN_H"

expect_window() {
    if [ "$1" = full ]; then
        wait_for_window "$SCREEN_W" "$SCREEN_H" 0 0
    else
        # shellcheck disable=SC2086
        wait_for_window $1
    fi
}

press() {
    local key
    for key in $1; do
        [ "$key" = - ] && continue
        xdotool key "$key"
    done
}

cases=0
while IFS='|' read -r name options game_keys game_window setup_keys setup_window back_window; do
    [ -n "$name" ] || continue
    TEST_NAME="display_handover: $name"
    [ "$options" = - ] && options=""
    rm -rf "$work/game" && mkdir "$work/game"
    ln -s "$CONTROLS_BIN" "$work/game/controls.exe"
    # shellcheck disable=SC2086
    (cd "$work/game" && SDL_AUDIODRIVER=dummy exec "$KRUXOLA_BIN" $options) >"$work/game.log" 2>&1 &
    program_pid=$!

    wait_for_screen "$title"
    press "$game_keys"
    expect_window "$game_window"
    wait_for_screen "$title"

    press "Down Down Return"
    wait_for_program "$CONTROLS_BIN"
    expect_window "$game_window"
    wait_for_screen "$setup_screen"
    press "$setup_keys"
    expect_window "$setup_window"
    wait_for_screen "$setup_screen"

    press Escape
    wait_for_program "$KRUXOLA_BIN"
    expect_window "$back_window"
    wait_for_screen "$title"

    stop_program
    cases=$((cases + 1))
done <<'CASES'
full screen, as without options|-|-|full|-|full|full
a window by Alt+Enter, of the largest size that fits|-|alt+Return|1280 960|-|1280 960|1280 960
a window asked for at scale 1|--window --scale 1|-|640 480|-|640 480|640 480
full screen at scale 1, a window in the control-setup program|--fullscreen --scale 1|-|full|alt+Return|640 480|640 480
a window made full screen in the game|--scale 1|alt+Return|full|alt+Return|640 480|640 480
CASES

echo "ok: $cases display modes kept across both hand-overs"
