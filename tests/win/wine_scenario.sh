#!/usr/bin/env bash
# Plays an end-to-end scenario on the Windows programs of the zip under
# Wine, and compares every screen with the headless host, as
# tests/e2e/run_scenario.sh does for the Linux build.
#
#   wine_scenario.sh SCENARIO      (HEADLESS_DUMP and E2E_TOOL as there)
#
# The zip is unpacked into a folder of its own, as a player would; the game
# runs in the scenario's folder and finds controls.exe there.
set -uo pipefail
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

need_tools wine wineserver unzip Xvfb xdotool xwd
zip="$(zip_file)" || exit 1

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-wine-XXXXXX")"
export WINEPREFIX="$work/prefix"
finish() {
  wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap finish EXIT

private_prefix "$WINEPREFIX"
unzip -q "$zip" -d "$work/zip"

# The two programs of this run, and only they: every process of this
# prefix is ours, and the others (Wine's own services) are not the game.
wine_programs_running() {
  local pid
  for pid in /proc/[0-9]*; do
    tr '\0' '\n' <"$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    tr '\0' '\n' <"$pid/cmdline" 2>/dev/null | head -1 | grep -qiE '(kruxola|controls)\.exe$' && return 0
  done
  return 1
}
export -f wine_programs_running

KRUXOLA_BIN="$work/zip/kruxola.exe" CONTROLS_BIN="$work/zip/controls.exe" E2E_LAUNCHER=wine \
  E2E_RUNNING=wine_programs_running E2E_STOP="wineserver -k" E2E_SCREEN_TIMEOUT="${E2E_SCREEN_TIMEOUT:-30}" \
  bash "$root/tests/e2e/run_scenario.sh" "$1"
