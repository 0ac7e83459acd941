#!/usr/bin/env bash
# Builds the Debian package kruxola_VERSION_amd64.deb as a Debian packager
# would: a build of its own with Debian's compiler and linker flags
# (hardening included), installed under /usr with the game in /usr/games as
# Debian's games are, stripped, with its library dependencies found by
# dpkg-shlibdeps.
#
#   scripts/package.sh [BUILD_DIR]     (default: build-deb)
#
# Prints the package's path on the last line.  Install it with
# `sudo dpkg -i BUILD_DIR/kruxola_*.deb` (or `sudo apt install ./...deb`,
# which also fetches missing libraries).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-deb}")"
# shellcheck source=jobs.sh
source "$root/scripts/jobs.sh"

for tool in dpkg-buildflags dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "package.sh: $tool is missing (Debian's dpkg-dev package; scripts/deps.sh test installs it)" >&2
        exit 1
    fi
done

export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
# (From the source folder, which the flags then map to "." in file names.)
cd "$root"
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"

# CMAKE_BUILD_TYPE=None: the flags above are the whole story, as debhelper
# builds CMake projects.  They are given on the command line, which (unlike
# the environment) counts for a build folder made before too.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
    -DBUILD_TESTING=OFF -DKRUXOLA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
rm -f "$build"/kruxola_*.deb
if ! (cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1; then
    cat "$build/cpack.log" >&2
    exit 1
fi
ls "$build"/kruxola_*_amd64.deb
