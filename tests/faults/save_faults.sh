#!/usr/bin/env bash
# The control-setup program's save and both programs' hand-overs, tried on
# the real processes: hand-overs that fail after the window was closed, a
# planted game in the current folder, SIGHUP, and saves of huge sparse
# files under a memory limit, through links, into another user's folder,
# onto a read-only file, interrupted by SIGTERM and killed at random.
#
#   save_faults.sh      (KRUXOLA_BIN, CONTROLS_BIN, E2E_TOOL, SAVE_TOOL name
#                        the game, the control-setup program, the e2e tool
#                        and the one-save tool)
#
# Exit status 0 when every case holds, 1 when one does not, 77 when Xvfb,
# xdotool or xwd is missing (a skip, or a failure under the test command).
# The cases that need another user are left out without root and setpriv.
set -uo pipefail

: "${KRUXOLA_BIN:?}" "${CONTROLS_BIN:?}" "${E2E_TOOL:?}" "${SAVE_TOOL:?}"
MIB=$((1024 * 1024))
TEST_NAME=save-faults
# shellcheck source=../e2e/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/x_session.sh"
need_tools Xvfb xdotool xwd

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-save-faults-XXXXXX")"
chmod 755 "$work"
program_pid=""
FAIL_SHOW=("$work/err")

trap 'stop_x_session KILL; rm -rf "$work"' EXIT

start_xvfb 640 480
export SDL_AUDIODRIVER=dummy

# An installation of our own: controls.exe with the real game beside it, or
# with a stand-in game that only notes that it was started.
install_programs() {
    local dir="$1" game="$2"
    mkdir -p "$dir"
    cp "$CONTROLS_BIN" "$dir/controls.exe"
    if [ "$game" = real ]; then
        cp "$KRUXOLA_BIN" "$dir/kruxola"
    else
        printf '#!/bin/sh\necho started >>"%s"\n' "$work/game-started" >"$dir/kruxola"
        chmod 755 "$dir/kruxola"
    fi
}
rm -f "$work/game-started"

# run_in FOLDER PROGRAM [WRAPPER...]: starts PROGRAM in FOLDER; sets program_pid.
run_in() {
    local folder="$1" program="$2"
    shift 2
    (cd "$folder" && exec "$@" "$program") >"$work/out" 2>"$work/err" &
    program_pid=$!
}

# The status as the control-setup program shows it: a long one wraps from
# the keys row (27) onto the status row (28).
status_text() {
    {
        screen_row 27
        screen_row 28
    } | tr '\n' ' ' | sed 's/ *$//'
}

status_shows() { status_text | grep -qF -- "$1"; }

# Bytes LENGTH at OFFSET of FILE.
bytes_at() { dd if="$1" bs=1 skip="$2" count="$3" 2>/dev/null; }

# A settings file of SIZE bytes (sparse beyond its first record) with a
# marker text at 1 MiB and one just before its end.
sparse_file() {
    local file="$1" size="$2"
    printf '%-128s%-128s%-128s%-128s' 1 1 OLDFIRST OLDSECOND >"$file"
    truncate -s "$size" "$file"
    printf 'MIDDLE-MARK' | dd of="$file" bs=1 seek=$MIB conv=notrunc 2>/dev/null
    printf 'END-MARK' | dd of="$file" bs=1 seek=$((size - 8)) conv=notrunc 2>/dev/null
}

temporaries_in() { find "$@" -maxdepth 1 -name '.*.DAT.??????' 2>/dev/null | sort; }

# The four fields the save writes, as the game reads them.
fields_of() {
    printf '%s|%s|%s|%s' "$(bytes_at "$1" 0 20)" "$(bytes_at "$1" 128 5)" "$(bytes_at "$1" 256 10)" \
        "$(bytes_at "$1" 384 10)"
}
NEW_FIELDS="$(printf '%-20s|%-5s|%-10s|%-10s' 2 3 NEWFIRST NEWSECOND)"

# ---- 1. Hand-overs that fail after the window was closed ----------------------------
# The game's "CONTROL SETUP" with controls.exe present and executable, but not
# startable: the report comes back on the screen, with the reason in plain
# words, and a key ends it with status 1.
handover_case() {
    local name="$1" content="$2" says="$3"
    local folder="$work/handover-$name"
    mkdir -p "$folder"
    printf '%b' "$content" >"$folder/controls.exe"
    chmod 755 "$folder/controls.exe"
    run_in "$folder" "$KRUXOLA_BIN"
    if ! window_shown 0.4; then
        fail_case "$name" "no window"
        return
    fi
    press_keys Up Up Return
    if ! within_timeout row_shows 1 "$says"; then
        fail_case "$name" "the report does not show '$says' (row 1: '$(screen_row 1)')"
        stop_program KILL
        return
    fi
    if ! screen_row 2 | grep -qF "Hit any key to return to system"; then
        fail_case "$name" "no last line"
        stop_program KILL
        return
    fi
    press_keys a
    end_status
    if [ "$status" -ne 1 ]; then
        fail_case "$name" "status $status, expected 1"
        return
    fi
    grep -qF "$says" "$work/err" || {
        fail_case "$name" "standard error does not say it"
        return
    }
    pass_case "$name"
}
handover_case "a script without #!" 'echo not a program\n' "Cannot start controls.exe: it is not a program this computer can run"
handover_case "an empty file" '' "Cannot start controls.exe: it is not a program this computer can run"
handover_case "garbage" '\x01\x02\x03garbage\xff' "Cannot start controls.exe: it is not a program this computer can run"
handover_case "a missing interpreter" '#!/nonexistent/interpreter\n' "Cannot start controls.exe: a program it needs to run is missing"

# A report line longer than the screen is wrapped, not cut: an installed
# game in a folder of a long name, whose controls.exe beside it is broken.
long="$work/an-installed-game-in-a-folder-whose-name-is-long-enough-to-need-two-lines/bin"
mkdir -p "$long" "$work/empty"
cp "$KRUXOLA_BIN" "$long/kruxola"
printf 'not a program\n' >"$long/controls.exe"
chmod 755 "$long/controls.exe"
run_in "$work/empty" "$long/kruxola"
if window_shown 0.4; then
    press_keys Up Up Return
    whole="Cannot start $long/controls.exe: it is not a program this computer can run"
    sleep 1
    shown="$(for r in 1 2 3 4 5 6; do screen_row "$r"; done | tr '\n' ' ' | sed 's/  */ /g')"
    if [ "$(printf '%s' "$whole" | wc -c)" -le 80 ]; then
        fail_case "a long report line" "the test's line is not longer than a screen line"
    # A word longer than a line is split at the line's end: compare without blanks.
    elif ! printf '%s' "$shown" | tr -d ' ' | grep -qF "$(printf '%s' "$whole" | tr -d ' ')"; then
        fail_case "a long report line" "the screen shows '$shown'"
    elif ! printf '%s' "$shown" | grep -qF "Hit any key to return to system"; then
        fail_case "a long report line" "no last line after the wrapped one"
    else
        press_keys a
        end_status
        if [ "$status" -eq 1 ]; then pass_case "a long report line is wrapped"; else fail_case "a long report line" "status $status"; fi
    fi
else
    fail_case "a long report line" "no window"
fi
stop_program KILL

# ---- 2. The restart runs the game beside controls.exe, not a planted one -------------
install_programs "$work/inst-real" real
planted="$work/planted"
mkdir -p "$planted"
printf '#!/bin/sh\ntouch "%s"\n' "$work/planted-ran" >"$planted/kruxola"
chmod 755 "$planted/kruxola"
run_in "$planted" "$work/inst-real/controls.exe"
if window_shown 0.4; then
    press_keys Escape
    sleep 1.5
    # The same process is the game now (exec keeps it), with its own window.
    if [ -e "$work/planted-ran" ]; then
        fail_case "the planted ./kruxola" "it was run"
    elif ! kill -0 "$program_pid" 2>/dev/null || [ "$(readlink "/proc/$program_pid/exe")" != "$work/inst-real/kruxola" ]; then
        fail_case "the planted ./kruxola" "the game beside controls.exe is not running ($(readlink "/proc/$program_pid/exe" 2>&1))"
    else
        pass_case "the planted ./kruxola is not run; the game beside controls.exe is"
    fi
else
    fail_case "the planted ./kruxola" "no window"
fi
stop_program KILL

# And the game finds controls.exe beside itself when the current folder has
# none (through a link to the game, as on PATH).
mkdir -p "$work/linkbin" "$work/empty2"
ln -sf "$work/inst-real/kruxola" "$work/linkbin/kruxola"
run_in "$work/empty2" "$work/linkbin/kruxola"
if window_shown 0.4; then
    press_keys Up Up Return
    sleep 1.5
    if [ "$(readlink "/proc/$program_pid/exe" 2>/dev/null)" = "$work/inst-real/controls.exe" ]; then
        pass_case "controls.exe beside the game's executable (through a link) is found"
    else
        fail_case "controls.exe beside the game" "running: $(readlink "/proc/$program_pid/exe" 2>&1); row 1: '$(screen_row 1)'"
    fi
else
    fail_case "controls.exe beside the game" "no window"
fi
stop_program KILL

# ---- 3. SIGHUP ends either program cleanly ---------------------------------------
for program in "$KRUXOLA_BIN" "$CONTROLS_BIN"; do
    mkdir -p "$work/hup"
    run_in "$work/hup" "$program"
    if window_shown 0.4; then
        kill -HUP "$program_pid"
        end_status
        if [ "$status" -eq 0 ]; then pass_case "SIGHUP: $(basename "$program") ends with status 0"; else fail_case "SIGHUP $(basename "$program")" "status $status"; fi
    else
        fail_case "SIGHUP $(basename "$program")" "no window"
    fi
    stop_program KILL
done

# ---- 4. Saves through the real control-setup program ------------------------------
install_programs "$work/inst" stand-in

# Values typed into a fresh program: names replace what was read.
type_values() {
    press_keys Right Down Left Down
    for _ in $(seq 9); do xdotool key BackSpace; done
    xdotool type --delay 30 NEWFIRST
    sleep 0.2
    press_keys Down
    for _ in $(seq 9); do xdotool key BackSpace; done
    xdotool type --delay 30 NEWSECOND
    sleep 0.2
    press_keys Down Return
}

# A save that ends in the stand-in game: sets status and started.
save_and_wait() {
    local folder="$1"
    shift
    rm -f "$work/game-started"
    run_in "$folder" "$work/inst/controls.exe" "$@"
    if ! window_shown 0.4; then
        status=125
        started=no
        return
    fi
    type_values
    end_status
    started=no
    [ -e "$work/game-started" ] && started=yes
}

# save_verdict NAME HOLDS: the case of a save that save_and_wait saw, with
# what was found wrong in problem: it holds (and HOLDS says how) when the
# save ended in the game with status 0 and nothing was found.
save_verdict() {
    if [ "$status" -ne 0 ] || [ "$started" != yes ]; then
        fail_case "$1" "status $status, game started: $started"
    elif [ -n "$problem" ]; then
        fail_case "$1" "$problem"
    else
        pass_case "$2"
    fi
}

# A save that is refused: the status row must say SAYS; then Esc leaves.
refused_save() {
    local name="$1" folder="$2" says="$3"
    shift 3
    rm -f "$work/game-started"
    run_in "$folder" "$work/inst/controls.exe" "$@"
    if ! window_shown 0.4; then
        fail_case "$name" "no window"
        return 1
    fi
    type_values
    if ! within_timeout status_shows "$says"; then
        fail_case "$name" "the status shows '$(status_text)', not '$says'"
        stop_program KILL
        return 1
    fi
    press_keys Escape
    end_status
    return 0
}

# 4a. 256 MiB sparse files, under a 1 GiB address-space limit: saved at once,
# the holes kept, every byte outside the fields as it was.
big="$work/big"
mkdir -p "$big"
sparse_file "$big/data.DAT" $((256 * MIB))
sparse_file "$big/DATa.DAT" $((256 * MIB))
start_ms=$(now_ms)
(cd "$big" && ulimit -v $((1024 * 1024)) && exec "$SAVE_TOOL" 2 3 NEWFIRST NEWSECOND) >"$work/out" 2>"$work/err"
tool_status=$?
took=$(($(now_ms) - start_ms))
problem=""
for f in data.DAT DATa.DAT; do
    [ "$(stat -c %s "$big/$f")" -eq $((256 * MIB)) ] || problem="$problem $f size $(stat -c %s "$big/$f");"
    [ "$(bytes_at "$big/$f" $MIB 11)" = MIDDLE-MARK ] || problem="$problem $f lost its middle;"
    [ "$(bytes_at "$big/$f" $((256 * MIB - 8)) 8)" = END-MARK ] || problem="$problem $f lost its end;"
    [ "$(fields_of "$big/$f")" = "$NEW_FIELDS" ] || problem="$problem $f fields '$(fields_of "$big/$f")';"
    allocated=$(($(stat -c '%b * %B' "$big/$f")))
    [ "$allocated" -le $((1 * MIB)) ] || problem="$problem $f takes $allocated bytes of disk;"
done
[ -z "$(temporaries_in "$big")" ] || problem="$problem temporaries left;"
if [ "$tool_status" -ne 0 ]; then
    fail_case "256 MiB sparse files under ulimit -v 1 GiB" "the save said $(cat "$work/out") (status $tool_status)"
elif [ -n "$problem" ]; then
    fail_case "256 MiB sparse files under ulimit -v 1 GiB" "$problem"
else
    pass_case "256 MiB sparse files saved under ulimit -v 1 GiB in $took ms, holes kept"
fi

# The same through the real program under the same limit.  Mesa's software
# renderer starts a thread per core, and on a machine of many cores its
# stacks alone overrun the limit (it then crashes inside SDL_CreateRenderer):
# one rendering thread here, which is the display's business, not the save's.
sparse_file "$big/data.DAT" $((256 * MIB))
sparse_file "$big/DATa.DAT" $((256 * MIB))
rm -f "$work/game-started"
(cd "$big" && ulimit -v $((1024 * 1024)) && LP_NUM_THREADS=0 exec "$work/inst/controls.exe") >"$work/out" 2>"$work/err" &
program_pid=$!
if window_shown 0.4; then
    type_values
    end_status
    if [ "$status" -ne 0 ] || [ ! -e "$work/game-started" ]; then
        fail_case "the real program's save of 256 MiB sparse files" "status $status, game started: $([ -e "$work/game-started" ] && echo yes || echo no)"
    elif [ "$(fields_of "$big/data.DAT")" != "$NEW_FIELDS" ] || [ "$(bytes_at "$big/DATa.DAT" $MIB 11)" != MIDDLE-MARK ] ||
        [ $(($(stat -c '%b * %B' "$big/data.DAT"))) -gt $MIB ]; then
        fail_case "the real program's save of 256 MiB sparse files" "fields '$(fields_of "$big/data.DAT")', or holes or marks lost"
    else
        pass_case "the real program saves 256 MiB sparse files under ulimit -v 1 GiB"
    fi
else
    fail_case "the real program's save of 256 MiB sparse files" "no window under the limit ($(head -c 200 "$work/err"))"
    stop_program KILL
fi
rm -rf "$big"

# 4b. Links: the files the links name are replaced, in their own folder, with
# their modes; the links stay links.
shared="$work/shared"
linked="$work/linked"
mkdir -p "$shared" "$linked"
printf '%-128s%-128s%-144sKEEP-THIS' 1 1 '' >"$shared/settings"
printf '%-384sKEEP-THAT' '' >"$shared/names"
chmod 640 "$shared/settings"
chmod 604 "$shared/names"
ln -s ../shared/settings "$linked/data.DAT"
ln -s "$shared/names" "$linked/DATa.DAT"
save_and_wait "$linked"
problem=""
[ -L "$linked/data.DAT" ] && [ -L "$linked/DATa.DAT" ] || problem="$problem a link was replaced by a file;"
[ "$(fields_of "$shared/settings")" = "$NEW_FIELDS" ] || problem="$problem settings fields '$(fields_of "$shared/settings")';"
[ "$(fields_of "$shared/names")" = "$NEW_FIELDS" ] || problem="$problem names fields '$(fields_of "$shared/names")';"
[ "$(stat -c %a "$shared/settings")" = 640 ] || problem="$problem settings mode $(stat -c %a "$shared/settings");"
[ "$(stat -c %a "$shared/names")" = 604 ] || problem="$problem names mode $(stat -c %a "$shared/names");"
grep -q KEEP-THIS "$shared/settings" || problem="$problem bytes after the fields lost;"
[ -z "$(temporaries_in "$shared" "$linked")" ] || problem="$problem temporaries left;"
[ "$(ls -A "$linked" | wc -l)" -eq 2 ] || problem="$problem new files in the linking folder: $(ls -A "$linked");"
save_verdict "settings names that are links" \
    "links followed: the targets replaced in their folder, modes 640 and 604 kept, links kept"

# 4c. A link to what is no ordinary file, or to a file in a folder nobody may
# write in: "Not saved", and nothing changes.
odd="$work/odd"
mkdir -p "$odd"
ln -s /proc/self/environ "$odd/data.DAT"
printf '%-128s' 1 >"$odd/DATa.DAT"
before="$(
    cd "$odd" && ls -lA --time-style=+%s.%N
    md5sum DATa.DAT
)"
if refused_save "a link to /proc/self/environ" "$odd" "Not saved"; then
    if [ "$before" != "$(
        cd "$odd" && ls -lA --time-style=+%s.%N
        md5sum DATa.DAT
    )" ]; then
        fail_case "a link to /proc/self/environ" "the folder changed"
    elif grep -rqs "DISPLAY=" "$odd"/DATa.DAT; then
        fail_case "a link to /proc/self/environ" "the environment was saved"
    else
        pass_case "a link to /proc/self/environ: Not saved, nothing changed"
    fi
fi

# 4d. A settings file with no write bit is kept.
ro="$work/read-only"
mkdir -p "$ro"
printf '%-128s%-128s' 1 1 >"$ro/data.DAT"
printf '%-384sOLD' '' >"$ro/DATa.DAT"
chmod 444 "$ro/data.DAT"
before="$(
    cd "$ro" && md5sum data.DAT DATa.DAT
    stat -c '%i %a' data.DAT DATa.DAT
)"
if refused_save "a read-only data.DAT" "$ro" "Not saved: data.DAT is read-only"; then
    if [ "$before" != "$(
        cd "$ro" && md5sum data.DAT DATa.DAT
        stat -c '%i %a' data.DAT DATa.DAT
    )" ]; then
        fail_case "a read-only data.DAT" "a file changed"
    else
        pass_case "a read-only data.DAT: \"Not saved: data.DAT is read-only\", both files kept"
    fi
fi

# 4e. Another user's folder.  Root saves in a folder of nobody's whose
# data.DAT is nobody's link to a root-only file: the link is not followed,
# nothing of the file lands in the folder and nothing changes.  Nobody's
# link to nobody's own file is followed, and the file stays nobody's.  Then
# the reverse: nobody saves where data.DAT links to a root-only file, and is
# refused.
nobody_uid="$(id -u nobody 2>/dev/null || echo 65534)"
nobody_gid="$(id -g nobody 2>/dev/null || echo 65534)"
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    secret_dir="$work/root-only"
    theirs="$work/theirs"
    mkdir -p "$secret_dir" "$theirs"
    chmod 700 "$secret_dir"
    printf '%-128s%-128s%-144sSECRET-CONTENT' 1 1 '' >"$secret_dir/settings"
    chmod 600 "$secret_dir/settings"
    printf '%-384s' '' >"$theirs/DATa.DAT"
    ln -s "$secret_dir/settings" "$theirs/data.DAT"
    chown -h "$nobody_uid:$nobody_gid" "$theirs" "$theirs/DATa.DAT" "$theirs/data.DAT"
    chmod 2775 "$theirs"
    before="$(
        md5sum "$secret_dir/settings"
        stat -c '%a %u %g %Y' "$secret_dir/settings"
        ls -lA "$theirs" | md5sum
    )"
    if refused_save "root saving through another user's link" "$theirs" "Not saved: data.DAT is a link of another user"; then
        if [ "$before" != "$(
            md5sum "$secret_dir/settings"
            stat -c '%a %u %g %Y' "$secret_dir/settings"
            ls -lA "$theirs" | md5sum
        )" ]; then
            fail_case "root saving through another user's link" "something changed"
        elif grep -rlqs SECRET-CONTENT "$theirs"/.[!.]* "$theirs"/DATa.DAT; then
            fail_case "root saving through another user's link" "the secret is in their folder"
        else
            pass_case "root in nobody's folder, data.DAT nobody's link to a root-only file: not followed, nothing leaks or changes"
        fi
    fi

    # Their link to their own file is followed: the file stays theirs, with
    # its mode.
    their_shared="$work/their-shared"
    mkdir -p "$their_shared"
    printf '%-128s%-128s%-144sTHEIRS' 1 1 '' >"$their_shared/settings"
    chmod 640 "$their_shared/settings"
    chown -R "$nobody_uid:$nobody_gid" "$their_shared"
    rm "$theirs/data.DAT"
    ln -s "$their_shared/settings" "$theirs/data.DAT"
    chown -h "$nobody_uid:$nobody_gid" "$theirs/data.DAT"
    save_and_wait "$theirs"
    problem=""
    [ "$(stat -c '%a %u %g' "$their_shared/settings")" = "640 $nobody_uid $nobody_gid" ] ||
        problem="$problem their file is now $(stat -c '%a %u %g' "$their_shared/settings");"
    [ "$(fields_of "$their_shared/settings")" = "$NEW_FIELDS" ] || problem="$problem not saved into their file;"
    grep -q THEIRS "$their_shared/settings" || problem="$problem their other bytes are gone;"
    [ -L "$theirs/data.DAT" ] || problem="$problem their data.DAT is no longer a link;"
    [ "$(stat -c '%u %g' "$theirs/DATa.DAT")" = "$nobody_uid $nobody_gid" ] || problem="$problem their DATa.DAT now belongs to $(stat -c '%u %g' "$theirs/DATa.DAT");"
    [ -z "$(temporaries_in "$theirs" "$their_shared")" ] || problem="$problem temporaries left;"
    save_verdict "root saving through another user's link to their own file" \
        "root saving through nobody's link to nobody's own file: saved there, owner, group and mode 640 kept"
    mine="$work/nobodys"
    mkdir -p "$mine"
    printf '%-384s' '' >"$mine/DATa.DAT"
    ln -s "$secret_dir/settings" "$mine/data.DAT"
    chown -h "$nobody_uid:$nobody_gid" "$mine" "$mine/DATa.DAT" "$mine/data.DAT"
    chmod 711 "$work"
    before="$(
        md5sum "$secret_dir/settings"
        ls -lA "$mine" | md5sum
    )"
    as_nobody=(setpriv --reuid="$nobody_uid" --regid="$nobody_gid" --clear-groups)
    rm -f "$work/game-started"
    run_in "$mine" "$work/inst/controls.exe" "${as_nobody[@]}"
    if window_shown 0.4; then
        type_values
        if within_timeout status_shows "Not saved"; then
            said="$(status_text)"
            press_keys Escape
            end_status
            if [ "$before" != "$(
                md5sum "$secret_dir/settings"
                ls -lA "$mine" | md5sum
            )" ]; then
                fail_case "nobody saving through a link to a root-only file" "something changed"
            else
                pass_case "nobody saving through a link to a root-only file: $said"
            fi
        else
            fail_case "nobody saving through a link to a root-only file" "status '$(status_text)'"
            stop_program KILL
        fi
    else
        fail_case "nobody saving through a link to a root-only file" "no window ($(head -c 200 "$work/err"))"
    fi
    # A folder where nobody may not make files, with files nobody may write:
    # refused with the reason, nothing changed.
    locked="$work/locked"
    mkdir -p "$locked"
    printf '%-128s' 1 >"$locked/data.DAT"
    printf '%-384s' '' >"$locked/DATa.DAT"
    chmod 666 "$locked/data.DAT" "$locked/DATa.DAT"
    before="$(
        cd "$locked" && md5sum data.DAT DATa.DAT
        ls -lA --time-style=+%s.%N
    )"
    # With no play folder it may use either (its home is that same folder),
    # it stays there, and the save says why it cannot be made.
    if refused_save "nobody saving in root's folder" "$locked" \
        "Not saved: cannot write DATa.DAT: you may not write in this folder. Start the game with --play-folder" \
        env -u XDG_DATA_HOME HOME="$locked" "${as_nobody[@]}"; then
        if [ "$before" != "$(
            cd "$locked" && md5sum data.DAT DATa.DAT
            ls -lA --time-style=+%s.%N
        )" ]; then
            fail_case "nobody saving in root's folder" "something changed"
        else
            pass_case "nobody saving in a folder it cannot write in: Not saved with the reason, nothing changed"
        fi
    fi
    chmod 755 "$work"
else
    log "note: the other-user cases need root and setpriv; not run"
fi

# 4f. SIGTERM, SIGHUP or the window's close button while a long save runs:
# the save ends whole, the game is not started, status 0.
for stop in TERM HUP close; do
    slow="$work/slow"
    mkdir -p "$slow"
    head -c $((192 * MIB)) /dev/urandom >"$slow/data.DAT"
    cp "$slow/data.DAT" "$slow/DATa.DAT"
    tail_before="$(tail -c 4096 "$slow/data.DAT" | md5sum)"
    rm -f "$work/game-started"
    run_in "$slow" "$work/inst/controls.exe"
    if window_shown 0.4; then
        press_keys Right Down Left Down Down Down
        xdotool key Return
        # The request comes once the save is under way (its first temporary
        # is there), however slowly a loaded machine passes the key on.
        for _ in $(seq 200); do
            [ -z "$(temporaries_in "$slow")" ] || break
            sleep 0.05
        done
        if [ "$stop" = close ]; then "$E2E_TOOL" close-window KRUXOLA; else kill -s "$stop" "$program_pid"; fi
        end_status
        problem=""
        [ -e "$work/game-started" ] && problem="$problem the game was started;"
        [ "$status" -eq 0 ] || problem="$problem status $status;"
        [ -z "$(temporaries_in "$slow")" ] || problem="$problem temporaries left;"
        for f in data.DAT DATa.DAT; do
            # Saved, not cut short: the request waited for the save.
            [ "$(bytes_at "$slow/$f" 0 20)|$(bytes_at "$slow/$f" 128 5)" = "$(printf '%-20s|%-5s' 2 3)" ] ||
                problem="$problem $f was not saved;"
            [ "$(stat -c %s "$slow/$f")" -eq $((192 * MIB)) ] || problem="$problem $f is $(stat -c %s "$slow/$f") bytes;"
            [ "$(tail -c 4096 "$slow/$f" | md5sum)" = "$tail_before" ] || problem="$problem $f lost its end;"
        done
        if [ -n "$problem" ]; then
            fail_case "$stop during a save" "$problem"
        else
            pass_case "$stop during a 192 MiB save: the save ends whole, no game, status 0"
        fi
    else
        fail_case "$stop during a save" "no window"
    fi
    stop_program KILL
    rm -rf "$slow"
done

# 4g. 200 saves killed at random moments: each file is old or new, never
# torn, and the next save leaves no temporary behind.
killed="$work/killed"
mkdir -p "$killed"
old_data="$(printf '%-20s|%-5s|%-10s|%-10s' 1 1 OLDFIRST OLDSECOND)"
problem=""
mixed=0
new_count=0
for i in $(seq 200); do
    find "$killed" -mindepth 1 -delete
    for f in data.DAT DATa.DAT; do
        printf '%-128s%-128s%-128s%-128s' 1 1 OLDFIRST OLDSECOND >"$killed/$f"
        head -c $((4 * MIB)) /dev/zero | tr '\0' 'x' >>"$killed/$f"
    done
    (cd "$killed" && exec "$SAVE_TOOL" 2 3 NEWFIRST NEWSECOND) >/dev/null 2>&1 &
    victim=$!
    # A save of these files takes some 35 ms: the kills land all over it.
    sleep "$(printf '0.%03d' $((RANDOM % 45)))"
    kill -KILL "$victim" 2>/dev/null
    wait "$victim" 2>/dev/null
    states=""
    for f in data.DAT DATa.DAT; do
        now="$(fields_of "$killed/$f")"
        size="$(stat -c %s "$killed/$f")"
        if [ "$size" -ne $((512 + 4 * MIB)) ]; then problem="$problem run $i: $f is $size bytes;"; fi
        if [ "$now" = "$old_data" ]; then
            states="${states}old "
        elif [ "$now" = "$NEW_FIELDS" ]; then
            states="${states}new "
        else problem="$problem run $i: $f torn: '$now';"; fi
    done
    [ "$states" = "new new " ] && new_count=$((new_count + 1))
    # The states are data.DAT's, then DATa.DAT's.  The names file goes first:
    # new names with old settings is the only mix.
    [ "$states" = "old new " ] && mixed=$((mixed + 1))
    [ "$states" = "new old " ] && problem="$problem run $i: new data.DAT with old DATa.DAT;"
    left=$(temporaries_in "$killed" | wc -l)
    (cd "$killed" && "$SAVE_TOOL" 1 2 AGAIN AGAIN >/dev/null 2>&1) || problem="$problem run $i: the next save failed;"
    [ -z "$(temporaries_in "$killed")" ] || problem="$problem run $i: temporaries after the next save;"
    [ "$left" -gt 0 ] && killed_with_temporaries=$((${killed_with_temporaries:-0} + 1))
done
if [ -n "$problem" ]; then
    fail_case "200 killed saves" "$(printf '%s' "$problem" | head -c 600)"
else
    pass_case "200 killed saves: every file old or new (${new_count} both new, ${mixed} new names only), ${killed_with_temporaries:-0} left temporaries, none after the next save"
fi

end_cases
