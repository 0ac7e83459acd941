#!/usr/bin/env bash
# Plays one scenario (see scenario.hpp) on the real program under Xvfb and
# compares every screen, pixel for pixel, with what the headless host shows
# for the same input.
#
#   run_scenario.sh SCENARIO
#
# With E2E_WINDOW_MANAGER=openbox the X screen has that window manager; by
# default it has none.  With E2E_X_RESETS=1 it resets whenever its last client
# goes (tests/e2e/x_session.sh).
#
# Needs KRUXOLA_BIN (the game), HEADLESS_DUMP and E2E_TOOL (the helpers built
# beside the tests) in the environment.  A game that is not a program of this
# machine is run through E2E_LAUNCHER (e.g. "wine"); E2E_RUNNING, a command,
# then says whether any program of the run is still alive (a hand-over there
# may start a new process), E2E_STOP, a command, ends them all, and
# E2E_HEADLESS_CONTROLS names the control-setup program of this machine,
# whose folder the headless host takes for the one it was started from.
# Exit status 0 when the scenario holds, 1 when not, 77 (a skip, or a failure
# under the test command: tests/support/test_lib.sh) when Xvfb or the window
# manager is missing or cannot start, or when the scenario freezes the clock
# and faketime is not installed (E2E_FAKETIME_LIB may name its
# libfaketime.so.1).  E2E_GAME_FOLDER names a folder for the game to play in
# (the scenario's files are made there, and left there), such as one on
# another file system; by default it is one of the run's own.  E2E_GAME_ARGS,
# words, go on the game's command line.
set -uo pipefail

scenario="$1"
: "${KRUXOLA_BIN:?}" "${HEADLESS_DUMP:?}" "${E2E_TOOL:?}"
name="$(basename "$scenario" .e2e)"
TEST_NAME="$name"
# shellcheck source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

AUDIO_RATE=48000

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-e2e-$name-XXXXXX")"
recorder_pid=""
keep_work=0
FAIL_SHOW=("$work/game.log")

cleanup() {
    stop_program
    [ -n "${E2E_STOP:-}" ] && eval "$E2E_STOP" >/dev/null 2>&1
    stop_process "$recorder_pid"
    stop_x_session
    if [ "$keep_work" -eq 1 ]; then
        log "files kept in $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM
on_fail() { keep_work=1; }

# ---- Steps the real program cannot be given ------------------------------------
# The input language has a few forms for the headless host only (inputs
# joined on one line, keys by scan code or keypad digit, Ctrl and Alt, files
# changed between steps; see scenario.hpp): say so rather than play
# something else.
headless_only="$(sed 's/#.*//' "$scenario" |
    grep -nE '(^|[[:space:]]);([[:space:]]|$)|^[[:space:]]*(write|remove)([[:space:]]|$)|scan=|KP_[0-9]([[:space:]]|$)|(ctrl|alt|rshift)\+|[[:space:]](middle|fourth)([[:space:]]|$)' |
    grep -vE '^[0-9]+:[[:space:]]*key[[:space:]]+alt\+Return[[:space:]]*$' | head -1)"
[ -z "$headless_only" ] || fail "line ${headless_only%%:*} is for the headless host only: ${headless_only#*:}"

# ---- The headless side --------------------------------------------------------
game_folder="${E2E_GAME_FOLDER:-$work/game}"
mkdir -p "$work/expected" "$game_folder"
CONTROLS_BIN="${E2E_HEADLESS_CONTROLS:-${CONTROLS_BIN:-}}" "$HEADLESS_DUMP" "$scenario" "$work/expected" || fail "the scenario does not hold on the headless host"
steps=$(($(find "$work/expected" -name 'step-*.pgm' | wc -l) - 1))
ended_after=-1
[ -f "$work/expected/ended-after" ] && ended_after="$(cat "$work/expected/ended-after")"

# ---- A frozen clock ------------------------------------------------------------
# "clock frozen HH:MM:SS": the real program runs with libfaketime preloaded,
# its wall clock standing still at that time of day (an absolute FAKETIME
# without '@' does not run on).  Its monotonic clock, which all its waits and
# SDL's use, is left alone.
frozen_at=""
read -r _ _ frozen_at < <(grep -E '^[[:space:]]*clock[[:space:]]' "$scenario" | sed 's/#.*//' | head -1) || true

find_faketime_lib() {
    local lib
    if [ -n "${E2E_FAKETIME_LIB:-}" ]; then
        echo "$E2E_FAKETIME_LIB"
        return
    fi
    lib="$(dpkg -L libfaketime 2>/dev/null | grep -m1 '/libfaketime\.so\.1$')"
    for candidate in "$lib" /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 \
        /usr/local/lib/faketime/libfaketime.so.1; do
        if [ -n "$candidate" ] && [ -f "$candidate" ]; then
            echo "$candidate"
            return
        fi
    done
}

faketime_lib=""
if [ -n "$frozen_at" ]; then
    faketime_lib="$(find_faketime_lib)"
    if [ -z "$faketime_lib" ] || [ ! -f "$faketime_lib" ]; then
        skip_or_fail "the scenario freezes the clock, and libfaketime (the faketime package) is not installed"
    fi
fi

# Runs a command with the wall clock frozen at $frozen_at (UTC, so that the
# time of day the program reads back is the one written here), or plainly.
with_clock() {
    if [ -z "$frozen_at" ]; then
        "$@"
        return
    fi
    # AddressSanitizer wants to come first among the preloaded libraries;
    # libfaketime only wraps clock calls, which it does not mind.
    LD_PRELOAD="$faketime_lib${LD_PRELOAD:+:$LD_PRELOAD}" FAKETIME="2026-12-22 $frozen_at" \
        DONT_FAKE_MONOTONIC=1 TZ=UTC \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$@"
}

if [ -n "$frozen_at" ]; then
    # A clock that runs on, or stands at another time, would let the two sides
    # draw different moves: say so plainly rather than with a screen that
    # differs somewhere later.  The program reads milliseconds, so the clock
    # must stand at the whole second, in one process as in the next.
    seen="$(with_clock sh -c 'date +%T.%N; date +%T.%N' 2>&1 | paste -sd ' ')"
    [ "$seen" = "$frozen_at.000000000 $frozen_at.000000000" ] ||
        fail "libfaketime ($faketime_lib) does not freeze the clock at $frozen_at: date said $seen"
fi

# ---- The X side ------------------------------------------------------------------
width=640
height=480
read -r _ w h < <(grep -E '^[[:space:]]*screen[[:space:]]' "$scenario" | head -1) || true
if [ -n "${w:-}" ] && [ -n "${h:-}" ]; then
    width="$w"
    height="$h"
fi
start_xvfb "$width" "$height"
[ -z "${E2E_WINDOW_MANAGER:-}" ] || start_window_manager "$E2E_WINDOW_MANAGER"
# "layout NAME": the X keyboard's layout; xdotool types each key name with
# the key that types it there.
read -r _ layout < <(grep -E '^[[:space:]]*layout[[:space:]]' "$scenario" | sed 's/#.*//' | head -1) || true
if [ -n "${layout:-}" ]; then
    setxkbmap "$layout" || fail "cannot give the X keyboard layout $layout"
fi
# "numlock on": X's Num Lock on before the game starts, pressed where no
# window of the game can hear it.
if grep -qE '^[[:space:]]*numlock[[:space:]]+on' "$scenario"; then
    xdotool key Num_Lock || fail "cannot switch X's Num Lock on"
fi

# The window covers the screen, or after an odd number of Alt+Enter is a
# window of a whole multiple of 640 x 480.  In it the picture is scaled by
# the largest whole factor that fits, and centred.
fullscreen=1
factor=1
left=0
top=0
layout_problem=""
window_rect=()

# Finds the game's window and sets factor, left and top from it; fails,
# with layout_problem saying why, while the window is not as it should be.
place_picture() {
    local geometry X Y WIDTH HEIGHT
    if ! geometry="$("$E2E_TOOL" geometry KRUXOLA 2>/dev/null)"; then
        layout_problem="no window named KRUXOLA"
        return 1
    fi
    read -r X Y WIDTH HEIGHT <<<"$geometry"
    if [ "$fullscreen" -eq 1 ]; then
        if [ "$X" -ne 0 ] || [ "$Y" -ne 0 ] || [ "$WIDTH" -ne "$width" ] || [ "$HEIGHT" -ne "$height" ]; then
            layout_problem="the window is ${WIDTH}x${HEIGHT} at ($X, $Y), not the whole screen"
            return 1
        fi
    elif [ $((WIDTH % 640)) -ne 0 ] || [ $((HEIGHT % 480)) -ne 0 ] ||
        [ $((WIDTH / 640)) -ne $((HEIGHT / 480)) ] || [ "$WIDTH" -gt "$width" ] || [ "$HEIGHT" -gt "$height" ] ||
        { [ "$WIDTH" -eq "$width" ] && [ "$HEIGHT" -eq "$height" ]; }; then
        layout_problem="the window is ${WIDTH}x${HEIGHT}, not a smaller whole multiple of 640x480"
        return 1
    fi
    factor=$((WIDTH / 640 < HEIGHT / 480 ? WIDTH / 640 : HEIGHT / 480))
    left=$((X + (WIDTH - 640 * factor) / 2))
    top=$((Y + (HEIGHT - 480 * factor) / 2))
    # Under a window manager the frame and the desktop around the window are
    # its own; without one everything outside the picture must be black.
    window_rect=()
    [ -n "${E2E_WINDOW_MANAGER:-}" ] && window_rect=("$X" "$Y" "$WIDTH" "$HEIGHT")
    layout_problem=""
}

# Where surface pixel (x, y) lies on the X screen.
screen_x() { echo $((left + $1 * factor + factor / 2)); }
screen_y() { echo $((top + $1 * factor + factor / 2)); }

# The sound goes to a file, or with "audio none" nowhere: SDL looks for a
# device as on a machine without one (no sound server answers, and ALSA's
# default card does not exist), and the game must stay silent and say
# nothing about it.  The game opens its sound device for each tone, and SDL's
# disk driver starts its file afresh at each opening: it writes into a FIFO
# instead, which one reader, holding it open for writing too so that it
# never sees an end, copies into the recording.
audio_env=(env SDL_AUDIODRIVER=disk)
no_audio=0
if grep -qE '^[[:space:]]*audio[[:space:]]+none' "$scenario"; then
    no_audio=1
    audio_env=(env -u SDL_AUDIODRIVER ALSA_CARD=no-such-card PULSE_SERVER=unix:/nonexistent
        PIPEWIRE_REMOTE=no-such-remote)
fi
mkfifo "$work/audio.fifo"
: >"$work/audio.raw"
cat <>"$work/audio.fifo" >"$work/audio.raw" &
recorder_pid=$!

"$E2E_TOOL" setup "$scenario" "$game_folder" || fail "cannot create the scenario's files"
# A copy of the game alone in a folder: the build folder's controls.exe
# beside the built game would otherwise answer "CONTROL SETUP" where the
# scenario has none.
# (Its own name: kruxola here, kruxola.exe for Windows.)
game_name="$(basename "$KRUXOLA_BIN")"
mkdir -p "$work/bin"
cp "$KRUXOLA_BIN" "$work/bin/$game_name"
# shellcheck disable=SC2086 # the launcher and the arguments are words
(
    cd "$game_folder" &&
        SDL_DISKAUDIOFILE="$work/audio.fifo" with_clock exec "${audio_env[@]}" ${E2E_LAUNCHER:-} "$work/bin/$game_name" ${E2E_GAME_ARGS:-}
) >"$work/game.log" 2>&1 &
program_pid=$!

game_running() {
    kill -0 "$program_pid" 2>/dev/null && return 0
    [ -n "${E2E_RUNNING:-}" ] && eval "$E2E_RUNNING"
}

# Waits until the X screen shows the headless screen after step n.
expect_screen() {
    local n="$1" expected shot deadline
    expected="$(printf '%s/expected/step-%03d.pgm' "$work" "$n")"
    shot="$work/shot.xwd"
    deadline=$(($(now_ms) + X_TIMEOUT * 1000))
    while :; do
        if ! place_picture; then
            echo "$layout_problem" >"$work/compare.txt"
        elif xwd -root -silent >"$shot" 2>/dev/null &&
            "$E2E_TOOL" compare "$shot" "$expected" "$work/actual-$n.pgm" "$left" "$top" "$factor" "${window_rect[@]}" \
                2>"$work/compare.txt"; then
            return 0
        fi
        if ! game_running; then
            fail "the game ended before the screen of step $n showed: $(cat "$work/compare.txt")"
        fi
        if [ "$(now_ms)" -gt "$deadline" ]; then
            cp "$expected" "$work/expected-$n.pgm"
            fail "step $n: $(cat "$work/compare.txt")"
        fi
        sleep 0.05
    done
}

play_step() {
    local verb="$1"
    shift
    case "$verb" in
    key)
        [ "$1" = alt+Return ] && fullscreen=$((1 - fullscreen))
        xdotool key "$1"
        ;;
    move) xdotool mousemove "$(screen_x "$1")" "$(screen_y "$2")" ;;
    click | press | release)
        local button=1 action
        [ "${3:-}" = right ] && button=3
        case "$verb" in
        click) action=click ;;
        press) action=mousedown ;;
        release) action=mouseup ;;
        esac
        xdotool mousemove "$(screen_x "$1")" "$(screen_y "$2")" "$action" "$button"
        ;;
    wait) sleep "$(awk "BEGIN { print $1 / 1000 }")" ;;
    close) "$E2E_TOOL" close-window KRUXOLA || fail "cannot close the window" ;;
    signal) kill -s "$1" "$program_pid" ;;
    *) fail "unknown step $verb" ;;
    esac
}

# Waits for the game to end and sets exit_status.
wait_for_end() {
    local deadline=$(($(now_ms) + X_TIMEOUT * 1000))
    while game_running; do
        [ "$(now_ms)" -gt "$deadline" ] && fail "the game did not end"
        sleep 0.02
    done
    wait "$program_pid"
    exit_status=$?
    program_pid=""
}

expect_screen 0
step=0
while read -r verb args; do
    step=$((step + 1))
    # shellcheck disable=SC2086
    play_step "$verb" $args
    if [ "$ended_after" -ge 0 ] && [ "$step" -ge "$ended_after" ]; then
        continue # the window is gone: nothing left to compare
    fi
    expect_screen "$step"
done < <(sed 's/#.*//' "$scenario" | grep -E '^[[:space:]]*(key|move|click|press|release|wait|close|signal)([[:space:]]|$)')
[ "$step" -eq "$steps" ] || fail "played $step steps, the headless host played $steps"

ended=0
while read -r verb arg; do
    case "$verb" in
    exit)
        wait_for_end
        ended=1
        [ "$exit_status" -eq "$arg" ] || fail "the game ended with status $exit_status, expected $arg"
        ;;
    handover)
        wait_for_end
        ended=1
        [ "$exit_status" -eq 0 ] || fail "the program handed over to ended with status $exit_status"
        marker="$game_folder/handed-over.txt"
        [ -f "$marker" ] || fail "$arg did not run"
        [ "$(cat "$marker")" -ef "$game_folder" ] || fail "$arg ran in $(cat "$marker"), not in the game's folder"
        ;;
    tones)
        # No tone heard means something only once a tone would have begun:
        # half a second after the last screen showed.
        [ "${arg:-}" = none ] && sleep 0.5
        deadline=$(($(now_ms) + X_TIMEOUT * 1000))
        until "$E2E_TOOL" tones "$work/audio.raw" "$AUDIO_RATE" "$work/expected/tones.txt" \
            >"$work/heard.txt" 2>"$work/tones.txt"; do
            [ "$(now_ms)" -gt "$deadline" ] && fail "$(cat "$work/tones.txt")"
            sleep 0.1
        done
        log "heard: $(paste -sd ';' "$work/heard.txt")"
        ;;
    esac
done < <(sed 's/#.*//' "$scenario" | grep -E '^[[:space:]]*(exit|handover|tones)([[:space:]]|$)')

if [ "$ended" -eq 0 ] && ! game_running; then
    fail "the game ended, but the headless host's program did not"
fi
if [ "$no_audio" -eq 1 ] && [ -s "$work/game.log" ]; then
    fail "the game wrote on standard error without a sound device"
fi
log "ok: $steps steps"
exit 0
