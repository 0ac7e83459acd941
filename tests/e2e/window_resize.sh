#!/usr/bin/env bash
# The window can be resized and maximised, and the picture follows: drawn at
# the largest whole factor of 640 x 480 that fits, centred on black, as in
# full screen; a window smaller than the picture shows all of it, shrunk.  A
# click on a board cell lands on that cell at every size.  Under a window
# manager (openbox), on a 2000 x 1500 screen; one case a line below: how
# the window is changed ("size W H" or "maximise") | the whole factor its
# picture then has (0: shrunk).  Then a display smaller than the picture:
# the window covers it, and the player is told once.
#
# Needs KRUXOLA_BIN, CONTROLS_BIN, HEADLESS_DUMP and E2E_TOOL.
set -uo pipefail
: "${KRUXOLA_BIN:?}" "${CONTROLS_BIN:?}" "${HEADLESS_DUMP:?}" "${E2E_TOOL:?}"

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-window-resize-XXXXXX")"
# shellcheck source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
trap 'stop_x_session; rm -rf "$work"' EXIT
FAIL_SHOW=("$work/game.log" "$work/compare.txt")

# A two-player game whose mouse player opens: the title, the menu moved,
# the empty board, a cross in the top left cell.
cat >"$work/game.e2e" <<'GAME'
record data.DAT 1 2
key Down
key Return
click 190 130
GAME
mkdir -p "$work/expected"
"$HEADLESS_DUMP" "$work/game.e2e" "$work/expected" >/dev/null || fail "the game does not hold headless"
expected() { printf '%s/expected/step-%03d.pgm' "$work" "$1"; }

# The window's rectangle inside its frame: X Y WIDTH HEIGHT.
geometry() { "$E2E_TOOL" geometry KRUXOLA 2>/dev/null; }

# Until the window shows headless screen N at the whole factor F, centred
# in it (the frame and the desktop around it are the window manager's).
expect_screen() {
    local n="$1" want_factor="$2" deadline x y width height factor left top
    deadline=$(($(now_ms) + X_TIMEOUT * 1000))
    while :; do
        if read -r x y width height < <(geometry); then
            factor=$((width / 640 < height / 480 ? width / 640 : height / 480))
            left=$((x + (width - 640 * factor) / 2))
            top=$((y + (height - 480 * factor) / 2))
            if [ "$factor" -ne "$want_factor" ]; then
                echo "the window is ${width}x$height, a picture of factor $factor, not $want_factor" >"$work/compare.txt"
            elif xwd -root -silent >"$work/shot.xwd" 2>/dev/null &&
                "$E2E_TOOL" compare "$work/shot.xwd" "$(expected "$n")" "$work/actual.pgm" "$left" "$top" "$factor" \
                    "$x" "$y" "$width" "$height" 2>"$work/compare.txt"; then
                return 0
            fi
        fi
        kill -0 "$program_pid" 2>/dev/null || fail "the game ended before showing screen $n"
        [ "$(now_ms)" -gt "$deadline" ] && fail "screen $n: $(cat "$work/compare.txt")"
        sleep 0.05
    done
}

# Until the window is W x H inside its frame.
await_size() {
    local want="$1 $2" deadline seen=""
    deadline=$(($(now_ms) + X_TIMEOUT * 1000))
    while :; do
        seen="$(geometry | cut -d' ' -f3,4)"
        [ "$seen" = "$want" ] && return 0
        [ "$(now_ms)" -gt "$deadline" ] && fail "the window is '$seen', not '$want'"
        sleep 0.05
    done
}

# Clicks surface pixel (X, Y) where the picture lies in the window now: the
# largest whole factor, or shrunk to fit, centred.
click_surface() {
    local x y width height
    read -r x y width height < <(geometry)
    read -r px py < <(awk -v x="$x" -v y="$y" -v w="$width" -v h="$height" -v sx="$1" -v sy="$2" 'BEGIN {
        s = w / 640 < h / 480 ? w / 640 : h / 480
        if (s >= 1) s = int(s)
        printf "%d %d\n", x + (w - 640 * s) / 2 + (sx + 0.5) * s, y + (h - 480 * s) / 2 + (sy + 0.5) * s }')
    xdotool mousemove "$px" "$py" click 1
}

start_game() {
    rm -rf "$work/game" && mkdir "$work/game"
    "$E2E_TOOL" setup "$work/game.e2e" "$work/game" || fail "cannot make the game's files"
    # shellcheck disable=SC2086 # the options are words
    (cd "$work/game" && SDL_AUDIODRIVER=dummy exec "$KRUXOLA_BIN" $1) >"$work/game.log" 2>&1 &
    program_pid=$!
}

start_xvfb 2000 1500
start_window_manager openbox
while IFS='|' read -r change factor; do
    [ -n "$change" ] || continue
    TEST_NAME="window_resize: $change"
    start_game "--scale 1"
    expect_screen 0 1
    id="$(xdotool search --name '^KRUXOLA$' | head -1)"
    if [ "$factor" -eq 0 ]; then
        # Shrunk: the board at the picture's own size, then the click in
        # the shrunk window, then the picture at its own size again, which
        # must show the cross where the click was.
        xdotool key Down
        expect_screen 1 1
        xdotool key Return
        expect_screen 2 1
    fi
    case "$change" in
    maximise) "$E2E_TOOL" maximize-window KRUXOLA || fail "cannot maximise" ;;
    size*)
        read -r _ w h <<<"$change"
        xdotool windowsize "$id" "$w" "$h"
        await_size "$w" "$h"
        ;;
    esac
    if [ "$factor" -ge 1 ]; then
        expect_screen 0 "$factor"
        xdotool key Down
        expect_screen 1 "$factor"
        xdotool key Return
        expect_screen 2 "$factor"
        click_surface 190 130
        expect_screen 3 "$factor"
    else
        click_surface 190 130
        xdotool windowsize "$id" 640 480
        await_size 640 480
        expect_screen 3 1
    fi
    stop_program
    pass_case "$change: factor $factor"
done <<'CASES'
size 1000 800|1
size 1400 1000|2
size 1920 1000|2
maximise|3
size 320 240|0
CASES

# A resized window hands its picture's factor over: the control-setup
# program's window shows the picture at the same size.
TEST_NAME="window_resize: hand-over"
start_game "--scale 1"
ln -s "$CONTROLS_BIN" "$work/game/controls.exe"
expect_screen 0 1
xdotool windowsize "$(xdotool search --name '^KRUXOLA$' | head -1)" 1400 1000
await_size 1400 1000
expect_screen 0 2
xdotool key Down Down Return
wait_for_program "$CONTROLS_BIN"
await_size 1280 960
stop_program
pass_case "a window resized to 1400 x 1000 hands over factor 2"

# A display smaller than the picture, without a window manager: the game
# covers it, shrunk, and says so once; so does a window asked for there.
TEST_NAME="window_resize: a small display"
stop_x_session
start_xvfb 320 240
for options in "" "--scale 2"; do
    start_game "$options"
    await_size 320 240
    sleep 0.3
    stop_program
    [ "$(grep -c 'the display is smaller than the game' "$work/game.log")" -eq 1 ] ||
        fail "the game did not say once that the display is too small"
    [ "$(wc -l <"$work/game.log")" -eq 1 ] || fail "the game said more than that"
    pass_case "a small display, options '$options': the window covers it, told once"
done
end_cases "ok: $cases window sizes show the picture at the factor that fits, and clicks land"
