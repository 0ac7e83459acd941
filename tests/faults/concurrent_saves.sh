#!/usr/bin/env bash
# Two saves at once in one folder, as two copies of the control-setup
# program would make them with SAVE AND PLAY pressed a few milliseconds
# apart: ROUNDS pairs of the one-save tool, the second started 0 to 30 ms
# after the first.  The saves take turns, so in every round
#   - both say they saved: a "Not saved" with nothing in the way is wrong,
#     and one after the files changed to its values doubly so;
#   - both files hold one save's values whole, never the names of one and
#     the setting of the other;
#   - no temporary is left beside them.
#
#   concurrent_saves.sh     (SAVE_TOOL names the one-save tool; ROUNDS=300)
#
# Prints the figures: how many rounds each save won, the "Not saved" lines.
set -uo pipefail

: "${SAVE_TOOL:?}"
ROUNDS="${ROUNDS:-300}"
TEST_NAME=concurrent-saves
# shellcheck source=../support/test_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_lib.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-concurrent-saves-XXXXXX")"
trap 'rm -rf "$work"' EXIT

save_a=(1 3 AAAAAAAAA aaaaaaaaa)
save_b=(2 2 BBBBBBBBB bbbbbbbbb)

# What each save alone makes of the files the rounds start from.
mkdir "$work/alone-a" "$work/alone-b" "$work/shared"
for side in a b; do
    folder="$work/alone-$side"
    printf 'old settings\n' >"$folder/data.DAT"
    printf 'old names\n' >"$folder/DATa.DAT"
done
(cd "$work/alone-a" && "$SAVE_TOOL" "${save_a[@]}" >/dev/null) || fail "a save alone failed"
(cd "$work/alone-b" && "$SAVE_TOOL" "${save_b[@]}" >/dev/null) || fail "a save alone failed"
cmp -s "$work/alone-a/data.DAT" "$work/alone-b/data.DAT" && fail "the two saves make the same files"

shared="$work/shared"
printf 'old settings\n' >"$shared/data.DAT"
printf 'old names\n' >"$shared/DATa.DAT"

# whose FILE: "a" or "b" when the file is that save's whole, else "mixed".
whose() {
    if cmp -s "$1" "$work/alone-a/$(basename "$1")"; then
        echo a
    elif cmp -s "$1" "$work/alone-b/$(basename "$1")"; then
        echo b
    else
        echo mixed
    fi
}

wins_a=0 wins_b=0 not_saved=0 not_saved_after_change=0 mixed=0 left_over=0
for ((round = 1; round <= ROUNDS; round++)); do
    offset_ms=$((RANDOM % 31))
    (cd "$shared" && exec "$SAVE_TOOL" "${save_a[@]}") >"$work/out-a" 2>&1 &
    first=$!
    sleep "$(printf '0.%03d' "$offset_ms")"
    (cd "$shared" && exec "$SAVE_TOOL" "${save_b[@]}") >"$work/out-b" 2>&1 &
    second=$!
    declare -A status=()
    wait "$first"
    status[a]=$?
    wait "$second"
    status[b]=$?

    settings="$(whose "$shared/data.DAT")"
    names="$(whose "$shared/DATa.DAT")"
    for side in a b; do
        [ "${status[$side]}" -eq 0 ] && continue
        not_saved=$((not_saved + 1))
        log "round $round (+$offset_ms ms), save $side: $(cat "$work/out-$side")"
        if [ "$settings" = "$side" ] || [ "$names" = "$side" ]; then
            not_saved_after_change=$((not_saved_after_change + 1))
        fi
    done
    if [ "$settings" = mixed ] || [ "$settings" != "$names" ]; then
        mixed=$((mixed + 1))
        log "round $round (+$offset_ms ms): data.DAT is $settings's, DATa.DAT is $names's"
    elif [ "$settings" = a ]; then
        wins_a=$((wins_a + 1))
    else
        wins_b=$((wins_b + 1))
    fi
    extra=()
    for file in "$shared"/* "$shared"/.[!.]*; do
        [ -e "$file" ] || continue
        case "$(basename "$file")" in
        data.DAT | DATa.DAT) ;;
        *) extra+=("$file") ;;
        esac
    done
    if [ ${#extra[@]} -gt 0 ]; then
        left_over=$((left_over + 1))
        log "round $round: left beside the files: ${extra[*]}"
        rm -f "${extra[@]}"
    fi
done

log "$ROUNDS rounds: the first save's files stayed in $wins_a, the second's in $wins_b;" \
    "$not_saved \"Not saved\" ($not_saved_after_change after a change), $mixed mixed, $left_over with temporaries left"
if [ "$not_saved" -ne 0 ] || [ "$mixed" -ne 0 ] || [ "$left_over" -ne 0 ]; then
    fail "concurrent saves went wrong (above)"
fi
log "every save of every pair saved, and the files were always one save's whole"
