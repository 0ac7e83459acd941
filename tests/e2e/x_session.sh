# Helpers for the shell tests that drive a real program under Xvfb and
# follow it across hand-overs; sourced, not run.
#
# The caller sets work (a scratch folder) and defines fail MESSAGE, which
# must not return.  Then:
#   start_xvfb W H          starts Xvfb on a free display and exports DISPLAY
#                           (exits 77 when Xvfb cannot start at all)
#   stop_x_session          ends the program and Xvfb (call from the EXIT trap)
#   program_pid             set by the caller to the running program's pid
#   wait_for_program PATH   until the process program_pid runs the file PATH
#                           (a hand-over keeps the process and changes the file)
#   wait_for_window W H [X Y]
#                           until the KRUXOLA window is W x H (at X, Y)
#   wait_for_screen PGM     until the window shows that headless screen, the
#                           picture centred in it at the largest whole factor
#   window_geometry         prints "W H X Y" of the KRUXOLA window, if any

X_TIMEOUT="${E2E_SCREEN_TIMEOUT:-10}"
xvfb_pid=""
program_pid=""

x_now_ms() { date +%s%3N; }

x_stop_process() {
  local pid="$1"
  [ -n "$pid" ] || return 0
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
}

stop_x_session() {
  x_stop_process "$program_pid"
  program_pid=""
  x_stop_process "$xvfb_pid"
  xvfb_pid=""
}

start_xvfb() {
  local width="$1" height="$2" deadline
  if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null || ! command -v xwd >/dev/null; then
    if [ -n "${KRUXOLA_REQUIRE_ALL:-}" ]; then fail "Xvfb, xdotool or xwd is not installed"; fi
    echo "SKIP: Xvfb, xdotool or xwd is not installed"
    exit 77
  fi
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset -br \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  deadline=$(( $(x_now_ms) + 10000 ))
  while [ ! -s "$work/display" ]; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$(x_now_ms)" -gt "$deadline" ]; then
      if [ -n "${KRUXOLA_REQUIRE_ALL:-}" ]; then fail "Xvfb did not start: $(cat "$work/xvfb.log")"; fi
      echo "SKIP: Xvfb did not start"
      exit 77
    fi
    sleep 0.02
  done
  DISPLAY=":$(tr -d '\n' <"$work/display")"
  export DISPLAY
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
  deadline=$(( $(x_now_ms) + X_TIMEOUT * 1000 ))
  while :; do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended while $want was awaited"
    running="$(readlink "/proc/$program_pid/exe" 2>/dev/null)"
    [ "$running" -ef "$want" ] && return 0
    [ "$(x_now_ms)" -gt "$deadline" ] && fail "the process runs $running, not $want"
    sleep 0.02
  done
}

wait_for_window() {
  local want="$1 $2" deadline seen=""
  [ $# -ge 4 ] && want="$want $3 $4"
  deadline=$(( $(x_now_ms) + X_TIMEOUT * 1000 ))
  while :; do
    seen="$(window_geometry)"
    [ $# -lt 4 ] && seen="${seen% * *}"
    [ "$seen" = "$want" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended while a window of $want was awaited"
    [ "$(x_now_ms)" -gt "$deadline" ] && fail "the window is '$seen', not '$want' (width height [x y])"
    sleep 0.05
  done
}

wait_for_screen() {
  local expected="$1" deadline width height x y factor left top
  deadline=$(( $(x_now_ms) + X_TIMEOUT * 1000 ))
  while :; do
    if read -r width height x y < <(window_geometry); then
      factor=$(( width / 640 < height / 480 ? width / 640 : height / 480 ))
      [ "$factor" -ge 1 ] || factor=1
      left=$(( x + (width - 640 * factor) / 2 ))
      top=$(( y + (height - 480 * factor) / 2 ))
      if xwd -root -silent >"$work/shot.xwd" 2>/dev/null &&
        "$E2E_TOOL" compare "$work/shot.xwd" "$expected" "$work/actual.pgm" "$left" "$top" "$factor" \
          2>"$work/compare.txt"; then
        return 0
      fi
    else
      echo "no KRUXOLA window" >"$work/compare.txt"
    fi
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before showing $(basename "$expected")"
    [ "$(x_now_ms)" -gt "$deadline" ] && fail "the screen is not $(basename "$expected"): $(cat "$work/compare.txt")"
    sleep 0.05
  done
}
