#!/usr/bin/env bash
# The Windows game started with --play-folder under Wine: it shows its title
# screen, pixel for pixel, and keeps its settings in %APPDATA%\kruxola, made
# on first use, not in the folder it was started in.
#
#   play_folder.sh      (HEADLESS_DUMP and E2E_TOOL as for wine_scenario.sh)
set -uo pipefail
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

need_tools wine wineserver unzip Xvfb xdotool xwd
zip_file >/dev/null || exit 1

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-wine-play-folder-XXXXXX")"
trap 'WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
private_prefix "$work/prefix"
mkdir -p "$work/started-in"

WINE_SCENARIO_PREFIX="$work/prefix" E2E_GAME_FOLDER="$work/started-in" E2E_GAME_ARGS=--play-folder \
    bash "$root/tests/win/wine_scenario.sh" "$root/tests/e2e/scenarios/title_screen.e2e" || exit 1

# Wine's user folder is named after this machine's user.
appdata="$(find "$work/prefix/drive_c/users" -mindepth 3 -maxdepth 3 -type d -ipath '*/AppData/Roaming' | head -1)"
if [ -z "$appdata" ]; then
    fail_case "the Wine prefix has no AppData\\Roaming"
elif [ -z "$(find "$appdata/kruxola" -maxdepth 1 -iname data.dat 2>/dev/null)" ]; then
    fail_case "no settings file in %APPDATA%\\kruxola; there: $(ls -A "$appdata/kruxola" 2>&1)"
fi
left="$(ls -A "$work/started-in")"
[ -z "$left" ] || fail_case "files in the folder the game was started in: $left"
end_cases "ok: the title screen, and the settings in %APPDATA%\\kruxola: $(ls -A "$appdata/kruxola" | paste -sd ' ')"
