#!/usr/bin/env bash
# Faults of the real program that only a real process shows: a display that
# is named but not there, a display that goes away while the game runs, a
# "controls.exe" that is executable but cannot be started, and SIGTERM and
# SIGINT at screens the other end-to-end scenarios do not stop at.  Each case
# checks the exit status, that the process is gone (no stray process is
# left), and that the settings files are as they were.
#
#   real_process_faults.sh            (KRUXOLA_BIN names the game)
#
# Exit status 0 when every case holds, 1 when one does not, 77 when Xvfb or
# xdotool is missing (a skip, or a failure under the test command).
set -uo pipefail

: "${KRUXOLA_BIN:?KRUXOLA_BIN must name the game}"
TEST_NAME=faults
# shellcheck source=../e2e/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/x_session.sh"
need_tools Xvfb xdotool xwd

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-faults-XXXXXX")"
# A copy of the game alone in a folder: the build folder's controls.exe
# beside the built game would otherwise answer "CONTROL SETUP".
mkdir -p "$work/bin"
cp "$KRUXOLA_BIN" "$work/bin/kruxola"
KRUXOLA_BIN="$work/bin/kruxola"
FAIL_SHOW=("$work/err")

trap 'stop_x_session KILL; rm -rf "$work"' EXIT

# A fresh game folder with both settings files; their fingerprint in $work/before.
new_folder() {
    mkdir -p "$work/game-$1"
    folder="$(cd "$work/game-$1" && pwd -P)"
    printf '%-128s%-128s' 1 3 >"$folder/data.DAT"
    printf '%256s%-128s%-128s' '' ALEXANDRA BORISLAVA >"$folder/DATa.DAT"
    fingerprint >"$work/before"
}

# Processes whose current directory is the folder (the game, or anything it
# left behind).
processes_in() {
    local dir="$1" p found=""
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/cwd" 2>/dev/null)" = "$dir" ] && found="$found ${p#/proc/}"
    done
    echo "$found"
}

fingerprint() { (cd "$folder" && stat -c '%n %s %Y.%y' data.DAT DATa.DAT && md5sum data.DAT DATa.DAT); }

start_game() {
    (cd "$folder" && SDL_AUDIODRIVER=dummy exec "$KRUXOLA_BIN") >"$work/out" 2>"$work/err" &
    program_pid=$!
}

# Keys and clicks (the window covers the 640 x 480 screen), with time for
# the program to take each one.
keys() { KEY_PAUSE=0.25 press_keys "$@"; }

# check NAME EXPECTED_STATUS [stderr pattern]
check() {
    local name="$1" expected="$2" pattern="${3:-}" problem=""
    if [ "$status" -eq 124 ]; then
        problem="the game did not end within ${X_TIMEOUT} s"
    elif [ "$status" -ne "$expected" ]; then
        problem="status $status, expected $expected"
    elif [ -n "$pattern" ] && ! grep -q -- "$pattern" "$work/err"; then
        problem="standard error does not say '$pattern'"
    elif [ -f "$work/before" ] && ! diff -q "$work/before" <(fingerprint) >/dev/null; then
        problem="the settings files changed"
    elif stray="$(processes_in "$folder")" && [ -n "$stray" ]; then
        problem="processes are still running in the game's folder: $stray"
    fi
    if [ -n "$problem" ]; then
        fail_case "$name" "$problem"
    else
        pass_case "$name (status $status)"
    fi
}

# ---- A display that is named but not there ----------------------------------------
new_folder bogus-display
rm -f "$folder"/*.DAT
rm -f "$work/before"
(cd "$folder" && DISPLAY=:987 SDL_AUDIODRIVER=dummy exec "$KRUXOLA_BIN") >"$work/out" 2>"$work/err" &
program_pid=$!
end_status
check "a named display that is not there" 1 "no display"
if [ -n "$(ls -A "$folder")" ]; then
    fail_case "a named display that is not there" "files were created before the window"
fi

start_xvfb 640 480

# ---- Signals at screens -----------------------------------------------------------------
# signal_case NAME SIGNAL EXPECTED_STATUS KEYS...
signal_case() {
    local name="$1" signal="$2" expected="$3"
    shift 3
    new_folder "$name"
    start_game
    if ! window_shown; then
        status=125
        check "$name" "$expected"
        return
    fi
    keys "$@"
    kill -s "$signal" "$program_pid"
    end_status
    check "$name" "$expected"
}

signal_case "SIGTERM on the exit question" TERM 0 Up Return
signal_case "SIGINT on the exit question" INT 0 Up Return
signal_case "SIGTERM on the farewell screen" TERM 0 Up Return Left Return
signal_case "SIGTERM on the give-up question" TERM 0 Return Escape
signal_case "SIGTERM in the two-player mouse turn" TERM 0 Down Return KP_Begin
# The keypad player (first, setting 1) completes the top row between two
# presses of the mouse player.
signal_case "SIGINT at the continue prompt" INT 0 Down Return KP_Home click:190,370 KP_Up click:310,370 KP_Prior
# The failure report ends with the failure status however it is ended.
signal_case "SIGTERM on the failure report" TERM 1 Up Up Return

# SIGTERM right inside the computer's pause.
new_folder "sigterm-in-the-pause"
start_game
if window_shown; then
    keys Return
    xdotool key KP_Begin
    sleep 0.05
    kill -TERM "$program_pid"
    end_status
else
    status=125
fi
check "SIGTERM in the computer's pause" 0

# ---- controls.exe that is executable but no program ------------------------------------
new_folder "exec-fails"
printf 'not a program\n' >"$folder/controls.exe"
chmod 755 "$folder/controls.exe"
start_game
if window_shown; then
    # The report is on the screen until a key.
    keys Up Up Return a
    end_status
else
    status=125
fi
check "controls.exe that cannot be started" 1 "Cannot start controls.exe"

# ---- The display goes away while the game waits --------------------------------------------
new_folder "display-vanishes"
start_game
if window_shown; then
    keys Return
    stop_xvfb
    end_status
    # The program cannot go on without its display; it must end, and not be
    # killed by a signal.
    if [ "$status" -ne 124 ] && [ "$status" -lt 128 ]; then
        check "the display gone while a game waits" "$status"
    else
        check "the display gone while a game waits" 1
    fi
else
    status=125
    check "the display gone while a game waits" 1
fi

end_cases
