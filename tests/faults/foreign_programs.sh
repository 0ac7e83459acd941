#!/usr/bin/env bash
# Only the player's own programs run as the player: the game's CONTROL
# SETUP in a folder holding another user's controls.exe (a shared folder
# with the sticky bit, as /tmp is) starts the controls.exe that came with
# the game and says once why the folder's was passed over, while the
# player's own controls.exe in the player's own folder does run; and
# --play-folder will not play in another user's folder.  Each case is tried
# as root and as an ordinary user (nobody, through setpriv).
#
#   foreign_programs.sh     (KRUXOLA_BIN and CONTROLS_BIN name the game and
#                            the control-setup program)
#
# Exit status 0 when every case holds, 1 when one does not, 77 when Xvfb,
# xdotool or setpriv is missing, or this is not root (a skip, or a failure
# under the test command).
set -uo pipefail

: "${KRUXOLA_BIN:?}" "${CONTROLS_BIN:?}"
TEST_NAME="foreign-programs"
# shellcheck source=../e2e/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/x_session.sh"
need_tools setpriv
[ "$(id -u)" -eq 0 ] || skip_or_fail "only root can make files of other users"

# A user id nobody has: the other user whose files these are.
OTHER=4321
USERS=(root nobody)

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-foreign-XXXXXX")"
chmod 755 "$work"
FAIL_SHOW=("$work/err")
cleanup() {
    stop_x_session
    rm -rf "$work"
}
trap cleanup EXIT

# The game as installed: both programs in a folder of root's.
mkdir -p "$work/inst" "$work/ran"
cp "$KRUXOLA_BIN" "$work/inst/kruxola"
cp "$CONTROLS_BIN" "$work/inst/controls.exe"
chmod 1777 "$work/ran"

start_xvfb 640 480
export SDL_AUDIODRIVER=dummy

# as USER COMMAND...: the command as that user, in the current folder.
as() {
    local user="$1"
    shift
    if [ "$user" = root ]; then
        exec "$@"
    else
        exec setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups "$@"
    fi
}

# A controls.exe that notes who ran it and ends.
plant() {
    printf '#!/bin/sh\nid -u >>"%s/ran/%s"\n' "$work" "$2" >"$1/controls.exe"
    chmod 755 "$1/controls.exe"
}

# control_setup USER FOLDER: the game, started there as USER, asked for
# CONTROL SETUP.
control_setup() {
    (cd "$2" && as "$1" "$work/inst/kruxola" --window) >"$work/out" 2>"$work/err" &
    program_pid=$!
    wait_for_window 640 480
    sleep 0.3
    press_keys Down Down Return
}

for user in "${USERS[@]}"; do
    # ---- Another user's controls.exe in a shared folder: passed over -------------
    shared="$work/shared-$user"
    mkdir -p "$shared"
    chmod 1777 "$shared"
    plant "$shared" "shared-$user"
    chown "$OTHER:$OTHER" "$shared/controls.exe"
    control_setup "$user" "$shared"
    wait_for_program "$work/inst/controls.exe"
    sleep 0.3
    stop_program
    if [ -e "$work/ran/shared-$user" ]; then
        fail_case "$user: another user's controls.exe" "it ran, as user $(cat "$work/ran/shared-$user")"
    elif [ "$(grep -c 'not starting ./controls.exe of this folder: it belongs to another user' "$work/err")" -ne 1 ]; then
        fail_case "$user: another user's controls.exe" "standard error does not say once why it was passed over"
    else
        pass_case "$user: another user's controls.exe is passed over for the game's own, with one line why"
    fi

    # ---- The player's own controls.exe in the player's own folder: runs ----------
    own="$work/own-$user"
    mkdir -p "$own"
    plant "$own" "own-$user"
    chown -R "$user" "$own"
    chmod 755 "$own"
    control_setup "$user" "$own"
    end_status
    if [ "$(cat "$work/ran/own-$user" 2>/dev/null)" = "$(id -u "$user")" ]; then
        pass_case "$user: the player's own controls.exe runs"
    else
        fail_case "$user: the player's own controls.exe" "it did not run as the player"
    fi

    # ---- --play-folder in another user's folder: refused -------------------------
    home="$work/home-$user"
    mkdir -p "$home/.local/share/kruxola"
    chown -R "$OTHER:$OTHER" "$home/.local/share/kruxola"
    (cd "$work" && HOME="$home" XDG_DATA_HOME='' as "$user" "$work/inst/kruxola" --play-folder) \
        >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -eq 1 ] && grep -q "will not use the play folder .*belongs to another user" "$work/err" &&
        [ -z "$(ls -A "$home/.local/share/kruxola")" ]; then
        pass_case "$user: --play-folder refuses another user's folder (status 1)"
    else
        fail_case "$user: --play-folder in another user's folder" "status $status"
    fi
done
end_cases
