#!/usr/bin/env bash
# Installs the Debian packages a task needs: `deps.sh play` for building and
# playing the game, `deps.sh win` for the Windows build, `deps.sh web` for
# the web build, `deps.sh test` (the default) for all that and everything
# the tests and benchmarks use.  Only what is missing is installed; sudo is
# used when not running as root.
set -euo pipefail

task="${1:-test}"

# Building and playing: a compiler, CMake, SDL2 and the console font.
play_packages=(
    build-essential cmake pkg-config
    libsdl2-dev zlib1g-dev
    console-data
)
# The tests and benchmarks on top of that.
test_packages=(
    libx11-dev libxtst-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb x11-apps x11-utils x11-xkb-utils xauth xdotool faketime openbox
    clang libclang-rt-dev
    dpkg-dev lintian desktop-file-utils appstream man-db
    exfatprogs exfat-fuse
    shellcheck shfmt
)
# The Windows build (scripts/win.sh): the cross compiler, dpkg-dev to unpack
# SDL2's Debian source package, and this machine's compiler for the font
# converter; Wine and unzip run the Windows programs in the tests, and
# icoutils reads their resources.
win_packages=(
    build-essential cmake zlib1g-dev console-data
    g++-mingw-w64-x86-64-posix dpkg-dev
    wine wine64 unzip icoutils
)

# The web build: emscripten (with node to run it) and zlib for the font tool.
web_packages=(
    build-essential cmake zlib1g-dev console-data
    emscripten nodejs
)
# The browser tests on top of that, in three engines (their npm packages:
# tests/web/setup.sh); WebKit's driver runs its MiniBrowser under Xvfb.
web_test_packages=(
    chromium firefox-esr webkit2gtk-driver
)

case "$task" in
play) packages=("${play_packages[@]}") ;;
win) packages=("${win_packages[@]}") ;;
web) packages=("${web_packages[@]}") ;;
test) packages=("${play_packages[@]}" "${test_packages[@]}" "${win_packages[@]}" "${web_packages[@]}"
    "${web_test_packages[@]}") ;;
*)
    echo "usage: $0 [play|win|web|test]" >&2
    exit 2
    ;;
esac
# npm comes with some builds of node; Debian's own node has it apart.
if [ "$task" = test ] && ! command -v npm >/dev/null; then
    packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# apt's progress lines fill screens; they are shown only when it fails.
if ! { "${sudo_cmd[@]}" apt-get update -qq &&
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "Installing the packages failed." >&2
    exit 1
fi
