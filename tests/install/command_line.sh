#!/usr/bin/env bash
# The command line of both programs, read before the display is touched:
# --help and --version answer on standard output with status 0, a wrong line
# is one error and a hint on standard error with status 2, and none of them
# opens a window (DISPLAY is unset here: a program that tried would end with
# status 1) or leaves a file in the current directory.  --play-folder makes
# the play folder before anything else.
#
# Needs KRUXOLA_BIN, CONTROLS_BIN and KRUXOLA_VERSION in the environment.
set -uo pipefail
: "${KRUXOLA_BIN:?}" "${CONTROLS_BIN:?}" "${KRUXOLA_VERSION:?}"
# shellcheck source=../support/test_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_lib.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-command-line-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# run PROGRAM ARGS...: runs in an empty folder without a display; sets
# status, out and err, and fails when the folder did not stay empty.
run() {
    rm -rf "$work/here" && mkdir "$work/here"
    (cd "$work/here" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy HOME="$work/home" \
        XDG_DATA_HOME="$work/data" "$@" >"$work/out" 2>"$work/err")
    status=$?
    out="$(cat "$work/out")"
    err="$(cat "$work/err")"
    if [ -n "$(ls -A "$work/here")" ]; then
        fail_case "$* left files in the current directory: $(ls -A "$work/here" | paste -sd ' ')"
    fi
}

for program in "$KRUXOLA_BIN" "$CONTROLS_BIN"; do
    name="$(basename "$program")"

    for help in --help -h "--window --help"; do
        # shellcheck disable=SC2086
        run "$program" $help
        [ "$status" -eq 0 ] || fail_case "$name $help: status $status"
        [ -z "$err" ] || fail_case "$name $help wrote to standard error: $err"
        head -1 <<<"$out" | grep -qx "Usage: $name \[OPTION\]\.\.\." || fail_case "$name $help: no usage line: $out"
        for option in --play-folder --fullscreen --window "--scale N" --help --version; do
            grep -q -- "$option" <<<"$out" || fail_case "$name $help does not mention $option"
        done
    done

    run "$program" --version
    { [ "$status" -eq 0 ] && [ "$out" = "$name $KRUXOLA_VERSION" ] && [ -z "$err" ]; } ||
        fail_case "$name --version: status $status, said '$out' '$err'"

    # Each wrong line with a word its error must hold.
    while IFS='|' read -r arguments expected; do
        # shellcheck disable=SC2086
        run "$program" $arguments
        lines="$(wc -l <"$work/err")"
        if [ "$status" -ne 2 ] || [ "$lines" -ne 2 ] || [ -n "$out" ] ||
            ! head -1 "$work/err" | grep -q "^$name: " || ! head -1 "$work/err" | grep -qF -- "$expected" ||
            ! tail -1 "$work/err" | grep -qF -- "Try '$name --help'"; then
            fail_case "$name $arguments: expected status 2 and '$name: ...$expected...' with a hint;" \
                "got status $status, out '$out', err '$err'"
        fi
    done <<'CASES'
--bogus|unknown option '--bogus'
--scale|--scale needs a number
--scale 0|not '0'
--scale 17|not '17'
--scale x2|not 'x2'
--scale=-1|not '-1'
--window --fullscreen|--window and --fullscreen cannot both be given
settings.txt|unexpected argument 'settings.txt'
--fullscreen --scale 2 --bogus|unknown option '--bogus'
CASES

    # Good options go on to the display, which is missing here: status 1 and
    # the one line that says so, after the options were taken.
    run "$program" --window --scale 2
    { [ "$status" -eq 1 ] && grep -q "^$name: no display" <<<"$err"; } ||
        fail_case "$name --window --scale 2 without a display: status $status, '$err'"

    # The play folder is made (private to the player) before the display is
    # looked for, and XDG_DATA_HOME decides where it is.
    rm -rf "${work:?}/data" "${work:?}/home"
    run "$program" --play-folder
    [ "$status" -eq 1 ] || fail_case "$name --play-folder without a display: status $status, '$err'"
    [ -d "$work/data/kruxola" ] || fail_case "$name --play-folder did not make \$XDG_DATA_HOME/kruxola"
    [ "$(stat -c %a "$work/data/kruxola" 2>/dev/null)" = 700 ] || fail_case "$name: the play folder is not private"
    [ ! -e "$work/home" ] || fail_case "$name --play-folder touched HOME although XDG_DATA_HOME was set"

    # A file where the play folder should be: one line naming it, status 1.
    rm -rf "$work/data" && mkdir -p "$work/data" && touch "$work/data/kruxola"
    run "$program" --play-folder
    { [ "$status" -eq 1 ] && grep -qF "$name: cannot use the play folder $work/data/kruxola" <<<"$err"; } ||
        fail_case "$name --play-folder onto a file: status $status, '$err'"
    rm -rf "$work/data"
done

end_cases "ok: both programs' command lines"
