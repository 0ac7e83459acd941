#!/usr/bin/env bash
# A save cut off by killing the Windows program at a random moment leaves
# the settings whole: the old bytes or the new ones, never a mixture, never
# missing.  On Windows "data.DAT" and "DATa.DAT" are one file, and so they
# are here: Wine, like Windows, ignores case when it looks a name up, so with
# only data.DAT in the folder, DATa.DAT is that file; a save may leave it
# under either spelling.  (Two files whose names differ only in case cannot
# be made on Windows; made on Linux, Wine folds a missing name onto the
# other file, which is no Windows situation, and they are not played here.)
# After the last kill a save completes and tidies away what the killed ones
# left.  Last, two savers at once in one folder both save every time.
#
#   save_killed.sh [ROUNDS]          (the Windows build from win.build)
set -uo pipefail
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

need_tools wine wineserver
rounds="${1:-8}"
saver="$win_out/build/save_loop.exe"
[ -f "$saver" ] || {
    echo "FAIL: no $saver (the test win.build makes it)" >&2
    exit 1
}

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-wine-save-XXXXXX")"
export WINEPREFIX="$work/prefix"
saver_pid=""
finish() {
    [ -n "$saver_pid" ] && kill -KILL "$saver_pid" 2>/dev/null
    wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap finish EXIT
private_prefix "$WINEPREFIX"
wineserver --persistent=60 # one server for all the rounds

# The one settings file of a folder: its name, or nothing when there is not
# exactly one.
the_file() {
    local names
    names="$(find "$1" -mindepth 1 -maxdepth 1 -iname data.dat -printf '%f\n')"
    [ "$(grep -c . <<<"$names")" -eq 1 ] && echo "$1/$names"
}

# An old file longer than the fields, with bytes of every value after them,
# so that a file cut short or mixed from two saves shows.
mkdir -p "$work/old"
head -c 3000 /dev/urandom >"$work/old/data.DAT"
# What the file may hold: its old bytes, or those of a whole save of A or B.
for values in A B; do
    cp -a "$work/old" "$work/$values"
    (cd "$work/$values" && exec wine "$saver" once "$values") >/dev/null 2>"$work/saver.log" ||
        {
            echo "FAIL: a save of $values failed: $(cat "$work/saver.log")" >&2
            exit 1
        }
    version="$(the_file "$work/$values")"
    [ -n "$version" ] || {
        echo "FAIL: a save of $values left $(ls -A "$work/$values" | paste -sd ' ')" >&2
        exit 1
    }
    mv "$version" "$work/$values.bytes"
done
cp "$work/old/data.DAT" "$work/old.bytes"
cmp -s "$work/A.bytes" "$work/old.bytes" && {
    echo "FAIL: a save changed nothing" >&2
    exit 1
}

found=""
for round in $(seq "$rounds"); do
    folder="$work/round"
    rm -rf "$folder"
    cp -a "$work/old" "$folder"
    (cd "$folder" && exec wine "$saver" loop) >"$work/loop.out" 2>"$work/loop.log" &
    saver_pid=$!
    # Killed once it is saving, a random 0 to 0.4 s later: a save takes a few
    # milliseconds, so the kill falls at any step of one.
    deadline=$(($(date +%s) + 30))
    until grep -q saving "$work/loop.out" 2>/dev/null; do
        kill -0 "$saver_pid" 2>/dev/null || break
        [ "$(date +%s)" -gt "$deadline" ] && break
        sleep 0.02
    done
    sleep "0.$(printf '%03d' $((RANDOM % 400)))"
    kill -KILL "$saver_pid" 2>/dev/null
    wait "$saver_pid" 2>/dev/null
    status=$?
    saver_pid=""
    [ "$status" -eq 137 ] || fail_case "round $round: the saver ended by itself ($status): $(cat "$work/loop.log")"

    file="$(the_file "$folder")"
    if [ -z "$file" ]; then
        fail_case "round $round: not one settings file but: $(ls -A "$folder" | paste -sd ' ')"
        continue
    fi
    whole=""
    for version in old A B; do
        cmp -s "$file" "$work/$version.bytes" && whole="$version"
    done
    found="$found $whole"
    [ -n "$whole" ] || fail_case "round $round: $(basename "$file") is neither its old bytes nor a whole save"
done

# A save after the last kill completes and leaves nothing else behind.
(cd "$folder" && exec wine "$saver" once A) >/dev/null 2>"$work/saver.log" ||
    fail_case "the save after the kills failed: $(cat "$work/saver.log")"
file="$(the_file "$folder")"
{ [ -n "$file" ] && cmp -s "$file" "$work/A.bytes"; } || fail_case "the save after the kills did not write a whole save of A"
left="$(find "$folder" -mindepth 1 -maxdepth 1 ! -iname data.dat -printf '%f ')"
[ -z "$left" ] || fail_case "left in the folder after a whole save: $left"

# Two saves at once, as two copies of the control-setup program would make
# them: two savers side by side in one folder, each saving again and again.
# They take turns (the folder's lock), so every save of both says it saved,
# and the file is one save's whole at the end.
folder="$work/together"
rm -rf "$folder"
cp -a "$work/old" "$folder"
(cd "$folder" && exec wine "$saver" many A 300) >/dev/null 2>"$work/a.log" &
first=$!
(cd "$folder" && exec wine "$saver" many B 300) >/dev/null 2>"$work/b.log" &
second=$!
wait "$first"
status_a=$?
wait "$second"
status_b=$?
if [ "$status_a" -ne 0 ] || [ "$status_b" -ne 0 ]; then
    fail_case "two savers at once: status $status_a and $status_b: $(cat "$work/a.log" "$work/b.log")"
fi
file="$(the_file "$folder")"
{ [ -n "$file" ] && { cmp -s "$file" "$work/A.bytes" || cmp -s "$file" "$work/B.bytes"; }; } ||
    fail_case "two savers at once did not leave one save's whole file"
left="$(find "$folder" -mindepth 1 -maxdepth 1 ! -iname data.dat -printf '%f ')"
[ -z "$left" ] || fail_case "left in the folder after two savers: $left"

end_cases "ok: $rounds saves killed, each left a whole file (found:$found)"
