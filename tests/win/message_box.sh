#!/usr/bin/env bash
# What the Windows game says before any window of its own, started without
# a console (as from a double-click or a shortcut: `wine start`, whose
# child has no standard handles): --help, --version, a wrong option and a
# start that fails each appear in a message box, nothing is written
# anywhere else, and OK ends the program with the status it would have had.
# With its output redirected (a file, or started from cmd) it writes there
# instead and shows no box.
#
#   message_box.sh      (E2E_TOOL as for wine_scenario.sh)
set -uo pipefail
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck source=../e2e/x_session.sh
source "$root/tests/e2e/x_session.sh"

need_tools wine wineserver unzip Xvfb xdotool xwd openbox
: "${E2E_TOOL:?}"
zip="$(zip_file)" || exit 1
version="$(basename "$zip" | sed -n 's/^kruxola-\(.*\)-win64\.zip$/\1/p')"

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-wine-box-XXXXXX")"
export WINEPREFIX="$work/prefix"
finish() {
    wineserver -k >/dev/null 2>&1
    stop_x_session
    rm -rf "$work"
}
trap finish EXIT
private_prefix "$WINEPREFIX"
unzip -q "$zip" -d "$work/zip"
start_xvfb 1024 768
start_window_manager openbox
FAIL_SHOW=("$work/out" "$work/err")

# The box: a window named after the program, until the deadline.
box_window() {
    local deadline=$(($(now_ms) + 30000))
    until xdotool search --name '^kruxola$' 2>/dev/null | head -1; do
        [ "$(now_ms)" -gt "$deadline" ] && return 1
        kill -0 "$program_pid" 2>/dev/null || return 1
        sleep 0.1
    done
}

# box_case NAME STATUS ARGUMENTS...: the box shows, OK (Enter) ends the
# program with STATUS, and nothing was written.  Sets box_height.
box_case() {
    local name="$1" expected="$2" id geometry status HEIGHT=0
    shift 2
    (cd "$work/zip" && exec wine start /wait /unix "$work/zip/kruxola.exe" "$@") \
        </dev/null >"$work/out" 2>"$work/err" &
    program_pid=$!
    if ! id="$(box_window)"; then
        fail_case "$name" "no message box"
        stop_process "$program_pid"
        return
    fi
    # Its size once it has settled (a window may be mapped before it is
    # laid out).
    local before=""
    geometry="$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
    for _ in $(seq 20); do
        [ "$geometry" = "$before" ] && break
        before="$geometry"
        sleep 0.2
        geometry="$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
    done
    eval "$(grep -E '^HEIGHT=[0-9]+$' <<<"$geometry")"
    box_height="$HEIGHT"
    # OK, by Enter in the box, until the program has ended.
    local deadline=$(($(now_ms) + 20000))
    while kill -0 "$program_pid" 2>/dev/null; do
        if [ "$(now_ms)" -gt "$deadline" ]; then
            fail_case "$name" "the program did not end after OK"
            stop_process "$program_pid" KILL
            program_pid=""
            wineserver -k >/dev/null 2>&1
            return
        fi
        xdotool windowactivate "$id" 2>/dev/null
        sleep 0.2
        xdotool key Return 2>/dev/null
        sleep 0.5
    done
    wait "$program_pid"
    status=$?
    program_pid=""
    grep -v -e 'wine32' -e 'multiarch' -e 'dpkg --add-architecture' -e 'apt-get install wine32' "$work/err" >"$work/err.own"
    if [ "$status" -ne "$expected" ]; then
        fail_case "$name" "status $status after OK, expected $expected"
    elif [ -s "$work/out" ] || [ -s "$work/err.own" ]; then
        fail_case "$name" "it wrote besides the box"
    else
        pass_case "$name: a box ${box_height} pixels high, status $status after OK"
    fi
}

box_case "--help" 0 --help
help_height="$box_height"
box_case "--version" 0 --version
version_height="$box_height"
# The help's two dozen lines make a taller box than the version's one.
[ "$help_height" -gt $((version_height + 200)) ] ||
    fail_case "the help's box" "$help_height pixels high, the version's $version_height: the help is not in it"
box_case "a wrong option" 2 --bogus
# A start that fails: a file where the play folder should be.
appdata="$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -type d -ipath '*/AppData/Roaming' | head -1)"
if [ -n "$appdata" ]; then
    : >"$appdata/kruxola"
    box_case "a play folder that cannot be made" 1 --play-folder
    rm -f "$appdata/kruxola"
else
    fail_case "a play folder that cannot be made" "the Wine prefix has no AppData\\Roaming"
fi

# Output that has a reader gets the text, and no box appears.
(cd "$work/zip" && exec wine "$work/zip/kruxola.exe" --version) </dev/null >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -ne 0 ] || [ "$(tr -d '\r' <"$work/out")" != "kruxola $version" ]; then
    fail_case "--version into a file" "status $status, wrote '$(cat "$work/out")'"
elif xdotool search --name '^kruxola$' >/dev/null 2>&1; then
    fail_case "--version into a file" "a box showed as well"
else
    pass_case "--version into a file: kruxola $version, no box"
fi

# Started from cmd, the text goes where cmd's output goes, and no box shows.
(cd "$work/zip" && exec wine cmd /c "kruxola.exe --bogus") </dev/null >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -ne 2 ] || ! tr -d '\r' <"$work/err" | grep -qx "kruxola: unknown option '--bogus'"; then
    fail_case "a wrong option from cmd" "status $status, wrote '$(cat "$work/out" "$work/err")'"
elif xdotool search --name '^kruxola$' >/dev/null 2>&1; then
    fail_case "a wrong option from cmd" "a box showed as well"
else
    pass_case "a wrong option from cmd: on cmd's standard error, status 2, no box"
fi

end_cases
