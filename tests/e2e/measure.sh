#!/usr/bin/env bash
# Measures the real program under Xvfb and reports; nothing is asserted.
#
#   tests/e2e/measure.sh [--wm openbox] [BUILD_DIR]     (default: build)
#
# With --wm the X screen (640 x 480) has that window manager; without, none.
# KRUXOLA_BIN and START_PROBE name another game and another host_probe for
# the start-up runs (to measure an older build with the same tools).
#
# - the stripped size of the game;
# - resident memory and threads of the game waiting at the title screen
#   (VmRSS and Threads of /proc/PID/status);
# - CPU use and wake-ups over 10 s while the game waits: at the title
#   screen, in a two-player game's mouse turn, in a one-player game's keypad
#   wait, at the continue prompt after a won game's two tones, and at the
#   farewell screen; CPU from the schedstat of all the process's threads,
#   wake-ups as their context switches;
# - from the Space bar at the farewell screen to the end of the process
#   (an XTest press, then the process's pidfd);
# - from launch to the first presented title screen, from an SDL key event
#   to the present that shows it, and the cost of a present (host_probe,
#   the game's own code on a host that times itself);
# - from an XTest key press to the changed picture on the X screen, polled
#   with XGetImage, and the time of one such poll (the method's floor).
set -uo pipefail

wm=""
if [ "${1:-}" = --wm ]; then
    wm="$2"
    shift 2
fi
build="$(cd "${1:-build}" && pwd)" || exit 2
game="${KRUXOLA_BIN:-$build/kruxola}"
probe="$build/tests/e2e/host_probe"
start_probe="${START_PROBE:-$probe}"
tool="$build/tests/e2e/e2e_tool"
for f in "$game" "$probe" "$tool"; do
    [ -x "$f" ] || {
        echo "build $f first" >&2
        exit 2
    }
done

E2E_TOOL="$tool"
# shellcheck source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-measure-XXXXXX")"
cleanup() {
    stop_x_session
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 640 480
[ -z "$wm" ] || start_window_manager "$wm"
# The sound device: none, unless one is named.  The dummy driver stands in
# for a sound card (it takes the samples at the card's pace).
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

echo "window manager: ${wm:-none}; audio driver: $SDL_AUDIODRIVER"
strip -o "$work/kruxola.stripped" "$game"
echo "stripped kruxola: $(stat -c %s "$work/kruxola.stripped") bytes"

# Nanoseconds on a CPU of all the process's threads (the first field of each
# thread's schedstat; utime and stime count only in ticks of 10 ms).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'; }
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n + 0 }'
}

start_game() {
    mkdir -p "$work/game"
    # Two-player games: the keypad player against the mouse player.
    printf '%-128s' 2 >"$work/game/data.DAT"
    (cd "$work/game" && exec "$game") >"$work/game.log" 2>&1 &
    program_pid=$!
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name '^KRUXOLA$' >/dev/null 2>&1 && break
        sleep 0.05
    done
    sleep 0.5
}

stop_game() {
    stop_program
    if [ -s "$work/game.log" ]; then
        echo "    the game wrote on standard error:"
        sed 's/^/      /' "$work/game.log"
    fi
    rm -rf "$work/game" "$work/game.log"
}

# The CPU use and wake-ups of the next 10 s of waiting.
measure_wait() {
    local label="$1" before after switches_before switches_after
    sleep 1
    before="$(cpu_ns "$program_pid")"
    switches_before="$(switches "$program_pid")"
    sleep 10
    after="$(cpu_ns "$program_pid")"
    switches_after="$(switches "$program_pid")"
    awk -v a="$before" -v b="$after" -v sa="$switches_before" -v sb="$switches_after" \
        -v l="$label" -v t="$(ls /proc/"$program_pid"/task | wc -l)" \
        'BEGIN { printf "waiting at %s: %.4f %% of one core, %.1f wake-ups a second, %d threads\n",
             l, (b - a) * 100 / 1e9 / 10, (sb - sa) / 10, t }'
}

# Clicks surface pixel (x, y): the picture fills the 640 x 480 screen.
click() {
    xdotool mousemove "$1" "$2" click 1
    sleep 0.3
}
keys() {
    xdotool key --delay 200 "$@"
    sleep 0.3
}

start_game
awk '/^(VmRSS|Threads)/ { printf "%s %s %s  ", $1, $2, $3 } END { print "(at the title screen)" }' \
    "/proc/$program_pid/status"
measure_wait "the title screen"
"$probe" key-to-picture 100 | sed 's/^/    /'
stop_game

start_game
keys Down Return # two-player mode: the mouse player's turn
measure_wait "a two-player mouse turn"
click 190 130 # the mouse player's cross, top left
keys KP_Begin # the keypad player's ring in the centre
click 190 250
keys KP_Right
click 190 370 # the left column: won, two tones, the continue prompt
sleep 1
measure_wait "the continue prompt after the tones"
stop_game

start_game
keys Return # one-player mode, keypad
measure_wait "a one-player keypad wait"
stop_game

start_game
keys Up Return Left Return # EXIT GAME, Yes: the farewell screen
measure_wait "the farewell screen"
"$probe" key-to-exit "$program_pid" space | sed 's/^/    /'
wait "$program_pid" 2>/dev/null
program_pid=""
stop_game

echo "start-up, key latency and present (host_probe), five runs:"
for _ in 1 2 3 4 5; do
    mkdir -p "$work/game"
    (cd "$work/game" && exec "$start_probe" "$(date +%s%N)" 200) 2>&1 | sed 's/^/    /'
    rm -rf "$work/game"
done
