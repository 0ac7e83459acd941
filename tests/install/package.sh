#!/usr/bin/env bash
# The Debian package, built as scripts/package.sh builds it.
#
#   package.sh build PACKAGE_DIR
#       Builds the package in PACKAGE_DIR (a build folder of its own) and
#       checks its name, its library dependencies and lintian's verdict: no
#       error; warnings and remarks are shown.
#   package.sh install PACKAGE_DIR
#       Installs that package into this machine with dpkg -i, runs the
#       installed game under Xvfb from an empty folder (the title screen,
#       CONTROL SETUP reaching the installed control-setup program and back,
#       --version, --play-folder), removes it with dpkg -r and checks that
#       nothing of it is left.  Needs root; without root, or with the package
#       already installed, it skips (77; a failure under the test command).
#
# Needs KRUXOLA_VERSION and KRUXOLA_SOURCE_DIR; the install step also
# HEADLESS_DUMP, E2E_TOOL and CONTROLS_BIN (the build's own programs, for the
# screens the installed one must show).
set -uo pipefail
mode="$1"
package_dir="$2"
: "${KRUXOLA_VERSION:?}" "${KRUXOLA_SOURCE_DIR:?}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../e2e/x_session.sh
source "$here/../e2e/x_session.sh"
deb="$package_dir/kruxola_${KRUXOLA_VERSION}_amd64.deb"

# ---- Building and linting -------------------------------------------------------
if [ "$mode" = build ]; then
    need_tools lintian dpkg-shlibdeps
    built="$("$KRUXOLA_SOURCE_DIR/scripts/package.sh" "$package_dir" | tail -1)" || exit 1
    [ "$built" -ef "$deb" ] || {
        echo "FAIL: built $built, expected $deb" >&2
        exit 1
    }
    echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes," \
        "installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"

    # dpkg-shlibdeps found the libraries the programs link.
    depends="$(dpkg-deb -f "$deb" Depends)"
    echo "Depends: $depends"
    for library in libc6 libsdl2-2.0-0 libstdc++6; do
        tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -qxF "$library" ||
            {
                echo "FAIL: Depends lacks $library" >&2
                exit 1
            }
    done
    [ "$(dpkg-deb -f "$deb" Section)" = games ] || {
        echo "FAIL: the package is not in section games" >&2
        exit 1
    }

    # lintian refuses to be run as root without saying so; its remarks are
    # shown either way.
    lintian --info --display-info --pedantic "$deb" >"$package_dir/lintian.txt" 2>&1
    status=$?
    grep -v 'running with root privileges' "$package_dir/lintian.txt" | grep -E '^[EWIPX]:' | sed 's/^/lintian: /'
    if [ "$status" -ne 0 ] || grep -q '^E:' "$package_dir/lintian.txt"; then
        echo "FAIL: lintian reports errors (status $status)" >&2
        exit 1
    fi
    echo "ok: lintian reports $(grep -c '^W:' "$package_dir/lintian.txt") warnings and no error"
    exit 0
fi

[ "$mode" = install ] || {
    echo "usage: package.sh build|install PACKAGE_DIR" >&2
    exit 2
}

# ---- Installing, playing, removing ----------------------------------------------
: "${HEADLESS_DUMP:?}" "${E2E_TOOL:?}" "${CONTROLS_BIN:?}"
[ "$(id -u)" -eq 0 ] || skip_or_fail "installing a package into the machine needs root"
[ -f "$deb" ] || {
    echo "FAIL: no package at $deb (the package.build test makes it)" >&2
    exit 1
}

# One test run at a time installs the package on this machine.
# (Opened for appending: a lock file is never written, whatever it is.)
lock_dir=/run/lock
[ -d "$lock_dir" ] || lock_dir=/tmp
exec 9>>"$lock_dir/kruxola-package-test.lock"
flock -w 300 9 || {
    echo "FAIL: another run holds the package test's lock" >&2
    exit 1
}

if dpkg-query -W -f='${db:Status-Status}' kruxola 2>/dev/null | grep -qv '^not-installed$'; then
    skip_or_fail "a kruxola package is already installed on this machine; the test does not replace it"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-package-XXXXXX")"
installed=0
FAIL_SHOW=("$work/game.log")
cleanup() {
    stop_x_session
    if [ "$installed" -eq 1 ]; then dpkg -r kruxola >/dev/null 2>&1; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Every path under the folders a package may touch, to find what is left.
snapshot() { find /usr /etc /opt /var/lib/dpkg/info /var/lib/dpkg/alternatives -xdev 2>/dev/null | sort; }
snapshot >"$work/before"

dpkg -i "$deb" >"$work/dpkg-install.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg-install.log")"
installed=1
dpkg -L kruxola | grep -vx '/\.' | sort >"$work/owned"
game=/usr/games/kruxola
setup=/usr/libexec/kruxola/controls.exe
for file in "$game" "$setup" /usr/share/man/man6/kruxola.6.gz /usr/share/icons/hicolor/48x48/apps/kruxola.png; do
    grep -qx "$file" "$work/owned" || fail "the package does not hold $file"
done

[ "$("$game" --version)" = "kruxola $KRUXOLA_VERSION" ] ||
    fail "the installed game does not say version $KRUXOLA_VERSION"

# The screens the installed programs must show, from the build's own.
headless_round_trip

start_xvfb 640 480

# From an empty folder: the title screen, CONTROL SETUP finds the installed
# control-setup program (the folder has none), whose Esc starts the
# installed game again; the settings files are those of that folder.
mkdir "$work/empty"
(cd "$work/empty" && exec env -u XDG_DATA_HOME HOME="$work/home" SDL_AUDIODRIVER=dummy "$game") >"$work/game.log" 2>&1 &
program_pid=$!
wait_for_screen "$title"
xdotool key Down Down Return
wait_for_program "$setup"
wait_for_screen "$setup_screen"
xdotool key Escape
wait_for_program "$game"
wait_for_screen "$title_again"
stop_program
[ "$(cd "$work/empty" && ls -A | paste -sd ' ')" = "DATa.DAT data.DAT" ] ||
    fail "the game's folder holds '$(ls -A "$work/empty" | paste -sd ' ')', not its two settings files"
[ ! -e "$work/home" ] || fail "the game touched HOME without --play-folder"

# As the menu entry starts it: the play folder, made on first use in a home
# that has nothing of the game yet.
mkdir "$work/home"
(cd "$work/empty" && exec env -u XDG_DATA_HOME HOME="$work/home" SDL_AUDIODRIVER=dummy "$game" --play-folder) \
    >"$work/game.log" 2>&1 &
program_pid=$!
wait_for_screen "$title"
stop_program
[ "$(ls -A "$work/home/.local/share/kruxola" 2>/dev/null | paste -sd ' ')" = "DATa.DAT data.DAT" ] ||
    fail "--play-folder did not play in ~/.local/share/kruxola"
stop_x_session

# ---- Removing ---------------------------------------------------------------------
dpkg -r kruxola >"$work/dpkg-remove.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg-remove.log")"
installed=0
status="$(dpkg-query -W -f='${db:Status-Status}' kruxola 2>/dev/null)"
[ -z "$status" ] || [ "$status" = not-installed ] || fail "after dpkg -r the package is '$status'"
snapshot >"$work/after"
# Left behind: a file the package owned that was not there before, or any
# new path of that name.  (Other paths may come and go meanwhile: the
# machine is not ours alone.)
comm -13 "$work/before" "$work/after" >"$work/new"
comm -23 "$work/owned" "$work/before" | while read -r path; do [ -e "$path" ] && echo "$path"; done >"$work/left"
grep -i kruxola "$work/new" >>"$work/left"
[ -s "$work/left" ] && fail "dpkg -r left behind: $(sort -u "$work/left" | paste -sd ' ')"
echo "ok: installed $(wc -l <"$work/owned") paths, played, removed without a trace"
