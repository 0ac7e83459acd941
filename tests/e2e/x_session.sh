# The X screen of the shell tests that drive a real program, and following
# the program's window across hand-overs; sourced, not run.  It sources
# tests/support/test_lib.sh (log, fail, need_tools, stop_process, ...).
#
# The caller sets work (a scratch folder).  Then:
#   start_xvfb W H          starts Xvfb on a free display and exports DISPLAY
#                           (skip_or_fail when Xvfb, xdotool or xwd is missing
#                           or Xvfb cannot start); with E2E_X_RESETS=1 in the
#                           environment the server resets whenever its last
#                           client goes, as a bare X server does (the game's
#                           exec at a hand-over then finds it resetting)
#   start_window_manager NAME
#                           runs that window manager on the screen, until it
#                           has taken it (asks E2E_TOOL)
#   stop_xvfb               ends Xvfb (the display goes away)
#   stop_x_session [KILL]   ends the program (at once with KILL), the window
#                           manager and Xvfb (call from the EXIT trap)
#   program_pid             set by the caller to the running program's pid
#   stop_program [KILL]     ends program_pid (stop_process) and forgets it
#   wait_for_program PATH   until the process program_pid runs the file PATH
#                           (a hand-over keeps the process and changes the file)
#   window_shown [PAUSE]    true once a KRUXOLA window exists, after PAUSE
#                           seconds more for its first picture (0.3); false
#                           when program_pid ended first or X_TIMEOUT passed
#   end_status              waits for program_pid to end and sets status
#                           (124, and the program killed: not within X_TIMEOUT)
#   wait_for_window W H [X Y]
#                           until the KRUXOLA window is W x H (at X, Y)
#   wait_for_screen PGM     until the window shows that headless screen, the
#                           picture centred in it at the largest whole factor
#   window_geometry         prints "W H X Y" of the KRUXOLA window, if any
#   screen_row N            prints the text of screen row N as shown now,
#                           without the cells that hold no character and the
#                           blanks round it (asks E2E_TOOL)
#   row_shows N TEXT        true when screen row N shows TEXT somewhere now
#   wait_for_row N TEXT     until screen row N shows TEXT somewhere; whatever
#                           runs the picture (a hand-over under Wine starts
#                           another process), the screen tells
#   within_timeout CMD...   until CMD... holds: true then, false when
#                           X_TIMEOUT passed first (for a test that goes on)
#   press_keys KEY...       presses and releases each key, KEY_PAUSE seconds
#                           apart (0.2); click:X,Y is a left click at screen
#                           pixel X, Y instead
#   headless_title          prints the name of a PGM file of the title screen
#                           as the headless host draws it (asks HEADLESS_DUMP)
#   headless_round_trip     the screens of a round trip as the headless host
#                           draws them (asks HEADLESS_DUMP): sets title, the
#                           title; setup_screen, the control-setup program's
#                           first screen (after Down Down Enter); title_again,
#                           the title after Esc there

# shellcheck disable=SC2154 # work: the caller's scratch folder
# shellcheck source=../support/test_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_lib.sh"

# How long a screen may take to show, and Xvfb or a window manager to start
# (seconds).
X_TIMEOUT="${E2E_SCREEN_TIMEOUT:-10}"
X_START_TIMEOUT=10
xvfb_pid=""
wm_pid=""
program_pid=""

stop_xvfb() {
    stop_process "$xvfb_pid"
    xvfb_pid=""
}

stop_program() {
    stop_process "$program_pid" "${1:-}"
    program_pid=""
}

stop_x_session() {
    stop_program "${1:-}"
    stop_process "$wm_pid"
    wm_pid=""
    stop_xvfb
}

# Xvfb picks a free display itself and writes its number once it accepts
# connections.
start_xvfb() {
    local width="$1" height="$2" deadline
    need_tools Xvfb xdotool xwd
    rm -f "$work/display"
    local keep=(-noreset)
    [ "${E2E_X_RESETS:-}" = 1 ] && keep=()
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp "${keep[@]}" -br \
        3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    deadline=$(($(now_ms) + X_START_TIMEOUT * 1000))
    while [ ! -s "$work/display" ]; do
        if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$(now_ms)" -gt "$deadline" ]; then
            skip_or_fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        fi
        sleep 0.02
    done
    DISPLAY=":$(tr -d '\n' <"$work/display")"
    export DISPLAY
}

start_window_manager() {
    local manager="$1" deadline
    need_tools "$manager"
    "$manager" >"$work/wm.log" 2>&1 &
    wm_pid=$!
    deadline=$(($(now_ms) + X_START_TIMEOUT * 1000))
    until "$E2E_TOOL" window-manager; do
        kill -0 "$wm_pid" 2>/dev/null || fail "$manager ended: $(cat "$work/wm.log")"
        [ "$(now_ms)" -gt "$deadline" ] && fail "$manager did not take the screen"
        sleep 0.05
    done
}

window_shown() {
    local deadline=$(($(now_ms) + X_TIMEOUT * 1000))
    until xdotool search --name '^KRUXOLA$' >/dev/null 2>&1; do
        kill -0 "$program_pid" 2>/dev/null || return 1
        [ "$(now_ms)" -gt "$deadline" ] && return 1
        sleep 0.05
    done
    sleep "${1:-0.3}"
}

# In the shell that started the program: only that one can reap it and
# learn its status.
# shellcheck disable=SC2034 # status is the caller's
end_status() {
    local deadline=$(($(now_ms) + X_TIMEOUT * 1000))
    while kill -0 "$program_pid" 2>/dev/null; do
        if [ "$(now_ms)" -gt "$deadline" ]; then
            stop_program KILL
            status=124
            return
        fi
        sleep 0.02
    done
    wait "$program_pid"
    status=$?
    program_pid=""
}

window_geometry() {
    local id geometry X Y WIDTH HEIGHT
    id="$(xdotool search --name '^KRUXOLA$' 2>/dev/null | head -1)"
    [ -n "$id" ] || return 1
    geometry="$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || return 1
    eval "$(grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$' <<<"$geometry")"
    echo "$WIDTH $HEIGHT $X $Y"
}

wait_for_program() {
    local want="$1" deadline running=""
    deadline=$(($(now_ms) + X_TIMEOUT * 1000))
    while :; do
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended while $want was awaited"
        running="$(readlink "/proc/$program_pid/exe" 2>/dev/null)"
        [ "$running" -ef "$want" ] && return 0
        [ "$(now_ms)" -gt "$deadline" ] && fail "the process runs $running, not $want"
        sleep 0.02
    done
}

wait_for_window() {
    local want="$1 $2" deadline seen=""
    [ $# -ge 4 ] && want="$want $3 $4"
    deadline=$(($(now_ms) + X_TIMEOUT * 1000))
    while :; do
        seen="$(window_geometry)"
        [ $# -lt 4 ] && seen="${seen% * *}"
        [ "$seen" = "$want" ] && return 0
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended while a window of $want was awaited"
        [ "$(now_ms)" -gt "$deadline" ] && fail "the window is '$seen', not '$want' (width height [x y])"
        sleep 0.05
    done
}

wait_for_screen() {
    local expected="$1" deadline width height x y factor left top
    deadline=$(($(now_ms) + X_TIMEOUT * 1000))
    while :; do
        if read -r width height x y < <(window_geometry); then
            factor=$((width / 640 < height / 480 ? width / 640 : height / 480))
            [ "$factor" -ge 1 ] || factor=1
            left=$((x + (width - 640 * factor) / 2))
            top=$((y + (height - 480 * factor) / 2))
            if xwd -root -silent >"$work/shot.xwd" 2>/dev/null &&
                "$E2E_TOOL" compare "$work/shot.xwd" "$expected" "$work/actual.pgm" "$left" "$top" "$factor" \
                    2>"$work/compare.txt"; then
                return 0
            fi
        else
            echo "no KRUXOLA window" >"$work/compare.txt"
        fi
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended before showing $(basename "$expected")"
        [ "$(now_ms)" -gt "$deadline" ] && fail "the screen is not $(basename "$expected"): $(cat "$work/compare.txt")"
        sleep 0.05
    done
}

screen_row() {
    xwd -root -silent >"$work/row.xwd" 2>/dev/null && "$E2E_TOOL" text "$work/row.xwd" "$1" | tr -d '?' |
        sed 's/^ *//; s/ *$//'
}

within_timeout() {
    local deadline=$(($(now_ms) + X_TIMEOUT * 1000))
    until "$@"; do
        [ "$(now_ms)" -gt "$deadline" ] && return 1
        sleep 0.1
    done
}

row_shows() { screen_row "$1" | grep -qF -- "$2"; }

wait_for_row() {
    within_timeout row_shows "$1" "$2" || fail "screen row $1 shows '$(screen_row "$1")', not '$2'"
}

press_keys() {
    local key at
    for key in "$@"; do
        case "$key" in
        click:*)
            at="${key#click:}"
            xdotool mousemove "${at%,*}" "${at#*,}" click 1
            ;;
        *) xdotool key "$key" ;;
        esac
        sleep "${KEY_PAUSE:-0.2}"
    done
}

headless_title() {
    printf '# the title\n' >"$work/title.e2e"
    mkdir -p "$work/title"
    "$HEADLESS_DUMP" "$work/title.e2e" "$work/title" >/dev/null || fail "the title does not hold headless"
    echo "$work/title/step-000.pgm"
}

# shellcheck disable=SC2034 # the screens are the caller's
headless_round_trip() {
    printf 'controls\nkey Down\nkey Down\nkey Return\nkey Escape\n' >"$work/round.e2e"
    mkdir -p "$work/round"
    "$HEADLESS_DUMP" "$work/round.e2e" "$work/round" >/dev/null || fail "the round trip does not hold headless"
    title="$work/round/step-000.pgm"
    setup_screen="$work/round/step-003.pgm"
    title_again="$work/round/step-004.pgm"
}
