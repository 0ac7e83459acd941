#!/usr/bin/env bash
# Measures the real program under Xvfb and reports; nothing is asserted.
#
#   tests/e2e/measure.sh [BUILD_DIR]     (default: build)
#
# - CPU use over 10 s while the program waits: at the title screen (the main
#   menu's click wait), in a two-player game's mouse turn, and in a
#   one-player game's keypad wait, from utime + stime of /proc/PID/stat;
# - the time from launch to the first presented title screen, and from a key
#   event to the return of the present that shows its effect (host_probe).
set -uo pipefail

build="$(cd "${1:-build}" && pwd)" || exit 2
game="$build/kruxola"
probe="$build/tests/e2e/host_probe"
if [ ! -x "$game" ] || [ ! -x "$probe" ]; then
  echo "build $game and $probe first" >&2
  exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-measure-XXXXXX")"
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset -br 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 2; }
DISPLAY=":$(tr -d '\n' <"$work/display")"
export DISPLAY
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
ticks_per_second="$(getconf CLK_TCK)"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Starts the game, plays the keys given, and reports the CPU use of the next
# 10 s of waiting, for the whole process and for its busiest threads.
measure_wait() {
  local label="$1"
  shift
  mkdir -p "$work/game"
  (cd "$work/game" && exec "$game") >/dev/null 2>&1 &
  game_pid=$!
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name '^KRUXOLA$' >/dev/null 2>&1 && break
    sleep 0.05
  done
  sleep 1
  [ $# -gt 0 ] && xdotool key --delay 200 "$@"
  sleep 1
  local before after
  before="$(cpu_ticks "$game_pid")"
  declare -A thread_before=()
  for t in /proc/"$game_pid"/task/*; do thread_before[$t]="$(cpu_ticks "$game_pid/task/${t##*/}")"; done
  sleep 10
  after="$(cpu_ticks "$game_pid")"
  awk -v a="$before" -v b="$after" -v hz="$ticks_per_second" -v l="$label" \
    'BEGIN { printf "CPU waiting at %s: %.2f %% of one core over 10 s\n", l, (b - a) * 100 / hz / 10 }'
  for t in /proc/"$game_pid"/task/*; do
    local now was
    now="$(cpu_ticks "$game_pid/task/${t##*/}")"
    was="${thread_before[$t]:-0}"
    [ "$now" -gt "$was" ] && echo "    thread $(cat "$t/comm"): $(( now - was )) ticks of 1/$ticks_per_second s"
  done
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  game_pid=""
  rm -rf "$work/game"
}

echo "audio driver: $SDL_AUDIODRIVER"
measure_wait "the title screen"
measure_wait "a two-player mouse turn" Down Return KP_Home
measure_wait "a one-player keypad wait" Return

echo "start-up and key latency (host_probe), five runs:"
for _ in 1 2 3 4 5; do
  mkdir -p "$work/game"
  (cd "$work/game" && exec "$probe" "$(date +%s%N)" 200) | sed 's/^/    /'
  rm -rf "$work/game"
done
