#!/usr/bin/env bash
# Plays an end-to-end scenario on the Windows programs of the zip under
# Wine, and compares every screen with the headless host, as
# tests/e2e/run_scenario.sh does for the Linux build.
#
#   wine_scenario.sh SCENARIO      (HEADLESS_DUMP and E2E_TOOL as there;
#                                   NATIVE_CONTROLS_BIN: this machine's
#                                   controls.exe, for the headless side)
#
# The zip is unpacked into a folder of its own, as a player would; the game
# runs in the scenario's folder and finds controls.exe there.  With
# WINE_SCENARIO_PREFIX the run uses that Wine prefix (the caller makes it,
# and looks into it afterwards) instead of one of its own.  The X screen has
# openbox as its window manager (E2E_WINDOW_MANAGER names another, or none
# when empty).
set -uo pipefail
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

need_tools wine wineserver unzip Xvfb xdotool xwd pgrep
zip="$(zip_file)" || exit 1

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-wine-XXXXXX")"
export WINEPREFIX="${WINE_SCENARIO_PREFIX:-$work/prefix}"
finish() {
    wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap finish EXIT

[ -n "${WINE_SCENARIO_PREFIX:-}" ] || private_prefix "$WINEPREFIX"
unzip -q "$zip" -d "$work/zip"
# A scenario without the control-setup program has none anywhere: the game
# would find the one beside itself.
grep -qE '^[[:space:]]*controls([[:space:]]|$)' "$1" || rm "$work/zip/controls.exe"

# The two programs of this run, and only they: every process of this
# prefix is ours, and the others (Wine's own services) are not the game.
# Looked for during a second: in a hand-over the old program may be gone
# before the new one shows its name.  The candidates come from one pgrep
# (any argument: a program Wine has just started is still named after Wine's
# loader, with the .exe after it); reading every process of the machine on
# each look would take seconds on a busy one.
wine_programs_running() {
    local pid
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        for pid in $(pgrep -if '(kruxola|controls)\.exe( |$)'); do
            { tr '\0' '\n' <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX"; } 2>/dev/null && return 0
        done
        sleep 0.1
    done
    return 1
}
export -f wine_programs_running

KRUXOLA_BIN="$work/zip/kruxola.exe" CONTROLS_BIN="$work/zip/controls.exe" E2E_LAUNCHER=wine \
    E2E_WINDOW_MANAGER="${E2E_WINDOW_MANAGER-openbox}" \
    E2E_HEADLESS_CONTROLS="${NATIVE_CONTROLS_BIN:-}" E2E_RUNNING=wine_programs_running E2E_STOP="wineserver -k" E2E_SCREEN_TIMEOUT="${E2E_SCREEN_TIMEOUT:-30}" \
    bash "$root/tests/e2e/run_scenario.sh" "$1"
