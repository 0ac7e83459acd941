#!/usr/bin/env bash
# The Windows game under Wine, started in a folder on a read-only mount (as
# a game unpacked where the player may not write): the notice before the
# title, CONTROL SETUP saves into %APPDATA%\kruxola (SAVE AND PLAY brings the
# game back), and the next start from the same folder says so again and
# finds the saved settings.  Nothing lands in the read-only folder.
#
#   read_only_folder.sh     (HEADLESS_DUMP and E2E_TOOL as for
#                            wine_scenario.sh)
#
# A read-only mount stops root too; making one needs root (a skip, or a
# failure under the test command, without it).
set -uo pipefail
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
: "${HEADLESS_DUMP:?}" "${E2E_TOOL:?}"
TEST_NAME=win-read-only-folder

need_tools wine wineserver unzip Xvfb xdotool xwd mount umount
[ "$(id -u)" -eq 0 ] || skip_or_fail "a read-only mount needs root"
zip="$(zip_file)" || exit 1

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-wine-read-only-XXXXXX")"
here="$work/read-only"
mounted=0
# shellcheck source=../e2e/x_session.sh
source "$root/tests/e2e/x_session.sh"
finish() {
    wineserver -k >/dev/null 2>&1
    stop_x_session
    [ "$mounted" -eq 1 ] && umount "$here"
    rm -rf "$work"
}
trap finish EXIT
export WINEPREFIX="$work/prefix"
private_prefix "$WINEPREFIX"
unzip -q "$zip" -d "$work/zip"
FAIL_SHOW=("$work/err")

mkdir -p "$work/folder" "$here"
mount --bind "$work/folder" "$here" || skip_or_fail "cannot make a bind mount here"
mounted=1
mount -o remount,bind,ro "$here" || fail "cannot make the mount read-only"
if touch "$here/probe" 2>/dev/null; then
    fail "$here can be written: the test would prove nothing"
fi

title="$(headless_title)" || exit 1

start_xvfb 640 480
X_TIMEOUT=60

start_game() {
    (cd "$here" && exec env SDL_AUDIODRIVER=dummy wine "$work/zip/kruxola.exe") >"$work/out" 2>"$work/err" &
}

# A hand-over under Wine starts another process: the screen, not a
# process, tells how far the game is.
wait_for_title() {
    local deadline=$(($(now_ms) + X_TIMEOUT * 1000))
    until xwd -root -silent >"$work/shot.xwd" 2>/dev/null &&
        "$E2E_TOOL" compare "$work/shot.xwd" "$title" 2>"$work/compare.txt"; do
        [ "$(now_ms)" -gt "$deadline" ] && fail "not the title screen: $(cat "$work/compare.txt")"
        sleep 0.2
    done
}

end_game() {
    "$E2E_TOOL" close-window KRUXOLA || fail "no window to close"
    local deadline=$(($(now_ms) + X_TIMEOUT * 1000))
    while xdotool search --name '^KRUXOLA$' >/dev/null 2>&1; do
        [ "$(now_ms)" -gt "$deadline" ] && fail "the game did not end"
        sleep 0.1
    done
    wineserver -w
}

expect_notice() {
    wait_for_row 11 "Your settings cannot be kept in the folder the game was started in"
    wait_for_row 12 "so the game keeps them in your own folder:"
    wait_for_row 14 'kruxola'
}

start_game
expect_notice
log "the notice says: $(screen_row 12) $(screen_row 14)"
press_keys space
wait_for_title
press_keys Down Down Return
wait_for_row 7 "KEYPAD"
press_keys Right Up Up Return
wait_for_title
appdata="$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -type d -ipath '*/AppData/Roaming' | head -1)"
settings="$(find "$appdata/kruxola" -maxdepth 1 -iname data.dat 2>/dev/null | head -1)"
[ -n "$settings" ] || fail "no data.DAT in %APPDATA%\\kruxola: $(ls -A "$appdata/kruxola" 2>&1)"
[ "$(head -c 1 "$settings")" = 2 ] || fail "the mouse setting is not in $settings"
end_game
log "ok   the notice before the title; saved in %APPDATA%\\kruxola; the game came back"

start_game
expect_notice
press_keys space
wait_for_title
press_keys Down Down Return
wait_for_row 7 "MOUSE"
press_keys Escape
wait_for_title
end_game
[ -z "$(ls -A "$work/folder")" ] || fail "files in the read-only folder: $(ls -A "$work/folder")"
log "ok   the next start says it again and plays with the settings saved there"
