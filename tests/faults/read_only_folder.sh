#!/usr/bin/env bash
# The game started in a folder the player may not write in: it says once,
# before the title, that the settings are kept in the play folder, plays
# there, CONTROL SETUP saves there (SAVE AND PLAY starts the game again,
# which finds them), and the next start from the same folder says so again
# and finds the saved settings.  Nothing is written into the read-only
# folder.  Under root the programs run as nobody, so that the folder's
# permissions hold; otherwise as the user running the test.
#
#   read_only_folder.sh     (KRUXOLA_BIN, CONTROLS_BIN, HEADLESS_DUMP and
#                            E2E_TOOL name the game, the control-setup
#                            program, the headless screen dump and the e2e
#                            tool)
#
# Exit status 0 when every step holds, 1 when one does not, 77 when a tool
# is missing (a skip, or a failure under the test command).
set -uo pipefail

: "${KRUXOLA_BIN:?}" "${CONTROLS_BIN:?}" "${HEADLESS_DUMP:?}" "${E2E_TOOL:?}"
TEST_NAME=read-only-folder
work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-read-only-XXXXXX")"
# shellcheck source=../e2e/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/x_session.sh"
FAIL_SHOW=("$work/err")
trap 'stop_x_session; rm -rf "$work"' EXIT
chmod 755 "$work"

as_player=()
if [ "$(id -u)" -eq 0 ]; then
    need_tools setpriv
    player_uid="$(id -u nobody 2>/dev/null || echo 65534)"
    player_gid="$(id -g nobody 2>/dev/null || echo 65534)"
    as_player=(setpriv --reuid="$player_uid" --regid="$player_gid" --clear-groups)
fi

# The folder the game is started in, and the player's home, where the play
# folder is made.
here="$work/read-only"
home="$work/home"
play="$home/.local/share/kruxola"
mkdir -p "$here" "$home"
[ ${#as_player[@]} -gt 0 ] && chown "$player_uid:$player_gid" "$home"
chmod 555 "$here"
if "${as_player[@]}" touch "$here/probe" 2>/dev/null; then
    fail "the player may write in $here: the test would prove nothing"
fi

title="$(headless_title)" || exit 1

start_xvfb 640 480

start_game() {
    (cd "$here" && exec env -u XDG_DATA_HOME HOME="$home" SDL_AUDIODRIVER=dummy "${as_player[@]}" "$KRUXOLA_BIN") \
        >"$work/out" 2>"$work/err" &
    program_pid=$!
    wait_for_window 640 480
}

# The notice, on the screen before the title and once on standard error.
expect_notice() {
    wait_for_row 11 "Your settings cannot be kept in the folder the game was started in"
    wait_for_row 12 "(you may not write in it), so the game keeps them in your own folder:"
    wait_for_row 14 "$play"
    local said
    said="$(grep -c "^kruxola: This folder cannot keep the settings (you may not write in it): they are kept in $play\.$" \
        "$work/err")"
    [ "$said" = 1 ] || fail "standard error says it $said times"
}

end_game() {
    "$E2E_TOOL" close-window KRUXOLA || fail "no window to close"
    end_status
    [ "$status" -ne 124 ] || fail "the game did not end"
    [ "$status" -eq 0 ] || fail "the game ended with status $status"
}

# 1. The first start: the notice, then the title at a key.
start_game
expect_notice
press_keys space
wait_for_screen "$title"
[ -d "$play" ] || fail "no play folder $play"

# 2. CONTROL SETUP, the control to the mouse, SAVE AND PLAY: the game comes
# back, in the play folder, with no notice.
press_keys Down Down Return
wait_for_program "$CONTROLS_BIN"
wait_for_row 7 "KEYPAD"
press_keys Right Up Up Return
wait_for_program "$KRUXOLA_BIN"
wait_for_screen "$title"
[ "$(head -c 1 "$play/data.DAT" 2>/dev/null)" = 2 ] || fail "the mouse setting is not in $play/data.DAT"
[ -z "$(ls -A "$here")" ] || fail "files in the read-only folder: $(ls -A "$here")"
grep -c "This folder cannot keep" "$work/err" | grep -qx 1 || fail "the game started again said the notice again"
end_game
log "ok   the notice before the title; saved in the play folder; the game came back there without it"

# 3. The next start from the same folder: the notice again, and the saved
# settings are found.
start_game
expect_notice
press_keys space
wait_for_screen "$title"
press_keys Down Down Return
wait_for_program "$CONTROLS_BIN"
wait_for_row 7 "MOUSE"
press_keys Escape
wait_for_program "$KRUXOLA_BIN"
wait_for_screen "$title"
end_game
[ -z "$(ls -A "$here")" ] || fail "files in the read-only folder: $(ls -A "$here")"
log "ok   the next start says it again and plays with the settings saved in the play folder"
