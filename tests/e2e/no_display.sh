#!/usr/bin/env bash
# Where the program has nothing to show its window on, it says why in one
# line on standard error, naming the display it tried, and ends with status
# 1 before drawing anything.  One case a line below: the environment, the
# start of the line expected after "kruxola: ".
#
# Needs KRUXOLA_BIN; the cases with an X server need Xvfb and xauth.
set -uo pipefail
: "${KRUXOLA_BIN:?}"
work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-e2e-no-display-XXXXXX")"
servers=()
cleanup() {
  local pid
  for pid in "${servers[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if ! command -v Xvfb >/dev/null || ! command -v xauth >/dev/null; then
  if [ -n "${KRUXOLA_REQUIRE_ALL:-}" ]; then fail "Xvfb or xauth is not installed"; fi
  echo "SKIP: Xvfb or xauth is not installed"
  exit 77
fi

# Starts an Xvfb with the arguments given and prints its display name.
start_server() {
  local n="${#servers[@]}" deadline
  Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3>"$work/display$n" >"$work/xvfb$n.log" 2>&1 &
  servers+=($!)
  deadline=$(( $(date +%s) + 10 ))
  until [ -s "$work/display$n" ]; do
    [ "$(date +%s)" -gt "$deadline" ] && fail "Xvfb $* did not start: $(cat "$work/xvfb$n.log")"
    sleep 0.02
  done
  echo ":$(tr -d '\n' <"$work/display$n")"
}

# A display of 256 colours, and one that lets in only the holders of a
# cookie this program is not given.
eight_bit="$(start_server -screen 0 640x480x8)"
xauth -q -f "$work/cookie" add ":0" . "$(mcookie)" 2>/dev/null
guarded="$(start_server -screen 0 640x480x24 -auth "$work/cookie")"
# A display number no server has.
nobody=900
while [ -e "/tmp/.X11-unix/X$nobody" ]; do nobody=$(( nobody + 1 )); done

cases=0
while IFS='|' read -r name environment expected; do
  [ -n "$name" ] || continue
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XAUTHORITY SDL_AUDIODRIVER=dummy $environment \
    "$KRUXOLA_BIN" --window >"$work/out" 2>"$work/err"
  status=$?
  # Xlib says why a server turned it down, at every try, on lines of its
  # own (and a blank one); ours follows them.
  grep -v -e '^Authorization required' -e '^$' "$work/err" >"$work/ours"
  lines="$(wc -l <"$work/ours")"
  if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -qF "kruxola: $expected" "$work/ours" || [ -s "$work/out" ]; then
    fail "[$name] expected status 1 and one line 'kruxola: $expected...'; got status $status and: $(cat "$work/err" "$work/out")"
  fi
  echo "ok [$name]: $(cat "$work/ours")"
  cases=$(( cases + 1 ))
done <<CASES
no DISPLAY||no display to show the game on: DISPLAY is not set
an empty DISPLAY|DISPLAY=|no display to show the game on: DISPLAY is empty
no server at the display named|DISPLAY=:$nobody|no display to show the game on: the X display ":$nobody" cannot be reached: no X server runs there (6 tries in
a server that does not let this user in|DISPLAY=$guarded HOME=$work|no display to show the game on: the X display "$guarded" cannot be reached: its server refused this program
a display of 256 colours|DISPLAY=$eight_bit|cannot draw in the window: the display "$eight_bit" has 8 bits per pixel, and the game needs 15 or more
the dummy video driver, with a display there|DISPLAY=$eight_bit SDL_VIDEODRIVER=dummy|SDL_VIDEODRIVER=dummy shows no window
the off-screen video driver|SDL_VIDEODRIVER=offscreen|SDL_VIDEODRIVER=offscreen shows no window
CASES
echo "ok: $cases cases without a display to show the game on"
