#!/usr/bin/env bash
# Where the program has nothing to show its window on, it says why in one
# line on standard error, naming the display it tried, and ends with status
# 1 before drawing anything.  One case a line below: the name, the
# environment, and the start of the line expected after "kruxola: ".
#
# Needs KRUXOLA_BIN; the cases with an X server need Xvfb and xauth.
set -uo pipefail
: "${KRUXOLA_BIN:?}"
# shellcheck source=../support/test_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_lib.sh"
need_tools Xvfb xauth mcookie

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-e2e-no-display-XXXXXX")"
servers=()
cleanup() {
    local pid
    for pid in "${servers[@]}"; do stop_process "$pid"; done
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

# Starts an Xvfb with the arguments given and sets server to its display
# name.
server=""
start_server() {
    local n="${#servers[@]}" deadline
    Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3>"$work/display$n" >"$work/xvfb$n.log" 2>&1 &
    servers+=($!)
    deadline=$(($(now_ms) + 10000))
    until [ -s "$work/display$n" ]; do
        [ "$(now_ms)" -gt "$deadline" ] && skip_or_fail "Xvfb $* did not start: $(cat "$work/xvfb$n.log")"
        sleep 0.02
    done
    server=":$(tr -d '\n' <"$work/display$n")"
}

# A display of 256 colours, and one that lets in only the holders of a
# cookie this program is not given.
start_server -screen 0 640x480x8
eight_bit="$server"
xauth -q -f "$work/cookie" add ":0" . "$(mcookie)" 2>/dev/null
start_server -screen 0 640x480x24 -auth "$work/cookie"
guarded="$server"
# A display number no server has.
nobody=900
while [ -e "/tmp/.X11-unix/X$nobody" ]; do nobody=$((nobody + 1)); done

FAIL_SHOW=("$work/err" "$work/out")
while IFS='|' read -r name environment expected; do
    [ -n "$name" ] || continue
    # shellcheck disable=SC2086 # the environment is words
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XAUTHORITY SDL_AUDIODRIVER=dummy $environment \
        "$KRUXOLA_BIN" --window >"$work/out" 2>"$work/err"
    status=$?
    # Xlib says why a server turned it down, at every try, on lines of its
    # own (and a blank one); ours follows them.
    grep -v -e '^Authorization required' -e '^$' "$work/err" >"$work/ours"
    if [ "$status" -ne 1 ] || [ "$(wc -l <"$work/ours")" -ne 1 ] || ! grep -qF "kruxola: $expected" "$work/ours" ||
        [ -s "$work/out" ]; then
        fail_case "$name" "expected status 1 and one line 'kruxola: $expected...', got status $status"
    else
        pass_case "$name: $(cat "$work/ours")"
    fi
done <<CASES
no DISPLAY||no display to show the game on: DISPLAY is not set
an empty DISPLAY|DISPLAY=|no display to show the game on: DISPLAY is empty
no server at the display named|DISPLAY=:$nobody|no display to show the game on: the X display ":$nobody" cannot be reached: no X server runs there (6 tries in
a server that does not let this user in|DISPLAY=$guarded HOME=$work|no display to show the game on: the X display "$guarded" cannot be reached: its server refused this program
a display of 256 colours|DISPLAY=$eight_bit|cannot draw in the window: the display "$eight_bit" has 8 bits per pixel, and the game needs 15 or more
the dummy video driver, with a display there|DISPLAY=$eight_bit SDL_VIDEODRIVER=dummy|SDL_VIDEODRIVER=dummy shows no window
the off-screen video driver|SDL_VIDEODRIVER=offscreen|SDL_VIDEODRIVER=offscreen shows no window
CASES
end_cases "ok: $cases cases without a display to show the game on"
