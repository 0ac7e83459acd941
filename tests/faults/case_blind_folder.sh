#!/usr/bin/env bash
# Both programs on a folder that ignores case in file names, as on an exFAT
# or FAT stick: there "data.DAT" and "DATa.DAT" are one file.  An exFAT image
# is mounted through FUSE, and on it the real save makes one whole file, keeps
# the bytes around the fields, survives being killed, and the real game goes
# into the real control-setup program and back, reading what was saved.
#
#   case_blind_folder.sh   (KRUXOLA_BIN, CONTROLS_BIN, SAVE_TOOL, HEADLESS_DUMP
#                           and E2E_TOOL name the programs)
#
# Exit status 0 when every case holds, 1 when one does not, 77 when the exFAT
# tools are missing or this machine cannot mount through FUSE at all (a skip,
# or a failure under the test command).
set -uo pipefail

: "${KRUXOLA_BIN:?}" "${CONTROLS_BIN:?}" "${SAVE_TOOL:?}" "${HEADLESS_DUMP:?}" "${E2E_TOOL:?}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
MIB=$((1024 * 1024))

TEST_NAME=case-blind
# shellcheck source=../support/test_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_lib.sh"
need_tools mkfs.exfat mount.exfat-fuse

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-case-blind-XXXXXX")"
stick="$work/stick"
loop=""
mounted=0
# fusermount3 or fusermount, whichever FUSE this machine has; root can umount.
unmount() {
    fusermount3 -u "$stick" 2>/dev/null || fusermount -u "$stick" 2>/dev/null || umount "$stick"
    mounted=0
}
cleanup() {
    [ "$mounted" -eq 1 ] && unmount 2>/dev/null
    [ -n "$loop" ] && losetup -d "$loop" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# ---- The stick --------------------------------------------------------------
mkdir -p "$stick"
truncate -s 64M "$work/stick.img"
mkfs.exfat "$work/stick.img" >"$work/mkfs.log" 2>&1 || fail "mkfs.exfat: $(cat "$work/mkfs.log")"
# Run by root, the FUSE driver wants a block device: a loop device then.
image="$work/stick.img"
if [ "$(id -u)" -eq 0 ]; then
    loop="$(losetup -f --show "$work/stick.img" 2>"$work/losetup.log")" || skip_or_fail "no loop device: $(cat "$work/losetup.log")"
    image="$loop"
fi
# Mounted as a desktop mounts a stick for its user: files and folders
# writable by that user only (the driver's own default lets everybody write
# everything, and the game rightly will not start a controls.exe there).
mount_options=(-o umask=022)
mount.exfat-fuse "${mount_options[@]}" "$image" "$stick" >"$work/mount.log" 2>&1 || skip_or_fail "cannot mount through FUSE: $(cat "$work/mount.log")"
mounted=1
# The checks look at what is on the stick, not at what the kernel keeps of
# it: through FUSE a name spelled another way than the one a file was last
# renamed to may still show the file it replaced, until the next mount.
remount() {
    unmount
    mount.exfat-fuse "${mount_options[@]}" "$image" "$stick" >"$work/mount.log" 2>&1 || fail "mount again: $(cat "$work/mount.log")"
    mounted=1
}
# The premise: one file under both names.
echo probe >"$stick/data.DAT"
[ "$(cat "$stick/DATa.DAT" 2>/dev/null)" = probe ] || fail "the exFAT folder tells the names apart"
rm -f "$stick/data.DAT"

bytes_at() { dd if="$1" bs=1 skip="$2" count="$3" 2>/dev/null; }
fields_of() {
    printf '%s|%s|%s|%s' "$(bytes_at "$1" 0 20)" "$(bytes_at "$1" 128 5)" "$(bytes_at "$1" 256 10)" \
        "$(bytes_at "$1" 384 10)"
}
entries_of() { (cd "$1" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort | paste -sd ' '); }
save_in() { (cd "$1" && "$SAVE_TOOL" "${@:2}"); }
NEW_FIELDS="$(printf '%-20s|%-5s|%-10s|%-10s' 2 3 NEWFIRST NEWSECOND)"

# ---- 1. A first save: one file with all four fields ----------------------------
folder="$stick/first"
mkdir -p "$folder"
said="$(save_in "$folder" 2 3 NEWFIRST NEWSECOND 2>&1)"
remount
entries="$(entries_of "$folder")"
if [ "$said" != saved ]; then
    fail_case "a first save" "it said: $said"
elif [ "$(echo "$entries" | tr '[:upper:]' '[:lower:]')" != data.dat ] || [ "$(fields_of "$folder/data.DAT")" != "$NEW_FIELDS" ]; then
    fail_case "a first save" "entries: $entries; fields: $(fields_of "$folder/data.DAT" 2>&1)"
else
    pass_case "a first save: one file, $entries, with all four fields"
fi

# ---- 2. The file a DOS copy left, in capitals ----------------------------------
folder="$stick/dos"
mkdir -p "$folder"
{
    printf '%-128s%-128s%-128s%-128s' 1 1 OLDFIRST OLDSECOND
    head -c 5000 /dev/zero | tr '\0' 'x'
} >"$folder/DATA.DAT"
cp "$folder/DATA.DAT" "$work/dos-before"
said="$(save_in "$folder" 2 3 NEWFIRST NEWSECOND 2>&1)"
remount
entries="$(entries_of "$folder")"
# The offsets (from 0) of the bytes two files of one size differ in, outside
# the four fields.
changed_outside_fields() {
    [ "$(stat -c %s "$1")" = "$(stat -c %s "$2")" ] || {
        echo "the size"
        return
    }
    cmp -l "$1" "$2" | awk '{ at = $1 - 1; r = int(at / 128); o = at % 128;
    w = (r == 0) ? 20 : (r == 1) ? 5 : (r <= 3) ? 10 : 0; if (o >= w) print at }' | head -5
}
if [ "$said" != saved ]; then
    fail_case "a save over DATA.DAT" "it said: $said"
elif [ "$(echo "$entries" | tr '[:upper:]' '[:lower:]')" != data.dat ] || [ "$(fields_of "$folder/DATA.DAT")" != "$NEW_FIELDS" ]; then
    fail_case "a save over DATA.DAT" "entries: $entries; fields: $(fields_of "$folder/DATA.DAT")"
elif [ -n "$(changed_outside_fields "$work/dos-before" "$folder/DATA.DAT")" ]; then
    fail_case "a save over DATA.DAT" "changed outside the fields: $(changed_outside_fields "$work/dos-before" "$folder/DATA.DAT")"
else
    pass_case "a save over DATA.DAT: still one file ($entries), the fields new, every other byte kept"
fi

# ---- 3. Saves killed at random moments ----------------------------------------
# Each leaves the one file whole, old or new, and the next save leaves no
# temporary behind.
folder="$stick/killed"
mkdir -p "$folder"
old_fields="$(printf '%-20s|%-5s|%-10s|%-10s' 1 1 OLDFIRST OLDSECOND)"
problem=""
new_count=0
runs=40
old_file() {
    find "$folder" -mindepth 1 -delete
    {
        printf '%-128s%-128s%-128s%-128s' 1 1 OLDFIRST OLDSECOND
        head -c $((2 * MIB)) /dev/zero | tr '\0' 'x'
    } \
        >"$folder/data.DAT"
}
# The kills land anywhere in a save, however long one takes on this
# machine: up to a fifth more than a whole one.
old_file
started="$(date +%s%3N)"
save_in "$folder" 2 3 NEWFIRST NEWSECOND >/dev/null 2>&1
save_ms=$(($(date +%s%3N) - started))
kill_window_ms=$((save_ms * 6 / 5 + 1))
for i in $(seq "$runs"); do
    old_file
    (cd "$folder" && exec "$SAVE_TOOL" 2 3 NEWFIRST NEWSECOND) >/dev/null 2>&1 &
    victim=$!
    delay_ms=$((RANDOM % kill_window_ms))
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    kill -KILL "$victim" 2>/dev/null
    wait "$victim" 2>/dev/null
    remount
    now="$(fields_of "$folder/data.DAT")"
    size="$(stat -c %s "$folder/data.DAT")"
    [ "$size" -eq $((512 + 2 * MIB)) ] || problem="$problem run $i: $size bytes;"
    if [ "$now" = "$NEW_FIELDS" ]; then
        new_count=$((new_count + 1))
    elif [ "$now" != "$old_fields" ]; then
        problem="$problem run $i: torn: '$now';"
    fi
    save_in "$folder" 1 2 AGAIN AGAIN >/dev/null 2>&1 || problem="$problem run $i: the next save failed;"
    left="$(find "$folder" -mindepth 1 -maxdepth 1 -name '.*' -printf '%P ')"
    [ -z "$left" ] || problem="$problem run $i: left $left;"
    [ "$(entries_of "$folder" | tr '[:upper:]' '[:lower:]')" = data.dat ] || problem="$problem run $i: entries $(entries_of "$folder");"
done
if [ -n "$problem" ]; then
    fail_case "$runs killed saves" "$(printf '%s' "$problem" | head -c 600)"
elif [ "$new_count" -eq 0 ] || [ "$new_count" -eq "$runs" ]; then
    # Kills that all land before, or all after, the save show nothing.
    fail_case "$runs killed saves" "$new_count of $runs saves ended new: the kills did not land during the saves"
else
    pass_case "$runs saves killed within ${kill_window_ms} ms: the one file old or new ($new_count new), no temporaries after the next save"
fi

# ---- 4. The game and controls.exe on the stick, into each other and back ----
# As a player keeps them: both programs and the settings in one folder.
folder="$stick/game"
mkdir -p "$folder"
cp "$KRUXOLA_BIN" "$folder/kruxola"
if E2E_GAME_FOLDER="$folder" bash "$here/../e2e/run_scenario.sh" \
    "$here/../e2e/scenarios/control_setup_round_trip.e2e" >"$work/round_trip.log" 2>&1; then
    entries="$(entries_of "$folder")"
    if [ "$entries" != "controls.exe data.DAT kruxola" ] && [ "$entries" != "DATa.DAT controls.exe kruxola" ]; then
        fail_case "CONTROL SETUP and back on the stick" "entries: $entries"
    else
        pass_case "CONTROL SETUP and back on the stick: every screen as on the headless host, one settings file"
    fi
else
    fail_case "CONTROL SETUP and back on the stick" "$(tail -20 "$work/round_trip.log")"
fi

end_cases
