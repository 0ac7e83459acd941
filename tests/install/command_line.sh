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

    # Help wins over anything else on the line, wrong options included.
    for help in --help -h "--window --help" "--bogus --help" "--scale 0 --help" "--help --"; do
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

    # An answer that cannot be written is an error: one line, status 1.
    for asked in help version; do
        (cd "$work" && "$program" "--$asked" >/dev/full 2>"$work/err")
        status=$?
        { [ "$status" -eq 1 ] && grep -qx "$name: cannot write the $asked: No space left on device" "$work/err"; } ||
            fail_case "$name --$asked into a full disk: status $status, '$(cat "$work/err")'"
    done

    # A bare -- ends the options; the programs take no arguments after it.
    run "$program" --window --
    { [ "$status" -eq 1 ] && grep -q "^$name: no display" <<<"$err"; } ||
        fail_case "$name --window --: status $status, '$err'"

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
-- --help|unexpected argument '--help'
--window -- data.DAT|unexpected argument 'data.DAT'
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

    # A HOME that does not exist is not made: one line, status 1.
    (cd "$work" && env -u DISPLAY -u XDG_DATA_HOME HOME="$work/nonexistent" "$program" --play-folder \
        >"$work/out" 2>"$work/err")
    status=$?
    { [ "$status" -eq 1 ] && grep -qF "$name: no play folder: HOME ($work/nonexistent) is no folder that exists" \
        "$work/err" && [ ! -e "$work/nonexistent" ]; } ||
        fail_case "$name --play-folder with a HOME that does not exist: status $status, '$(cat "$work/err")'"

    # A play folder too long for the system leaves none of the folders it
    # began to make.
    deep="$work/deep"
    for _ in $(seq 20); do deep="$deep/$(printf 'd%.0s' $(seq 250))"; done
    (cd "$work" && env -u DISPLAY HOME="$work" XDG_DATA_HOME="$deep" "$program" --play-folder \
        >"$work/out" 2>"$work/err")
    status=$?
    { [ "$status" -eq 1 ] && grep -q "cannot use the play folder .*File name too long" "$work/err" &&
        [ ! -e "$work/deep" ]; } ||
        fail_case "$name --play-folder too long: status $status, '$(cat "$work/err")'"
done

end_cases "ok: both programs' command lines"
