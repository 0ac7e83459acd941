#!/usr/bin/env bash
# Builds the game for 64-bit Windows on this Linux machine and packs
# build-win/kruxola-VERSION-win64.zip: kruxola.exe and controls.exe, linked
# statically (they need nothing but Windows' own DLLs), the README and the
# licence.
#
# Debian has no SDL2 for mingw-w64, so SDL2 is built here from Debian's own
# source package, once: later runs reuse build-win/sdl2.  The source
# package comes through a private apt configuration whose deb-src entries
# are derived from this machine's apt sources; the machine's apt setup is
# left as it was.
#
# Usage: scripts/win.sh    JOBS=n sets the build's parallelism, KRUXOLA_WERROR=ON
#                          makes warnings errors, KRUXOLA_NO_DEPS=1 installs
#                          nothing (the tests, which find the tools present),
#                          KRUXOLA_WIN_DIR=folder builds there (default build-win)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${KRUXOLA_WIN_DIR:-$root/build-win}"
# shellcheck source=jobs.sh
source "$root/scripts/jobs.sh"
toolchain="$root/cmake/mingw-w64.cmake"

[ -n "${KRUXOLA_NO_DEPS:-}" ] || "$root/scripts/deps.sh" win

mkdir -p "$out"

# ---- SDL2 from Debian's source package ----------------------------------------------
sdl="$out/sdl2"
sdl_prefix="$sdl/prefix"

# Prints deb-src entries for every deb entry of this machine's apt sources,
# in both the one-line and the deb822 formats.
derive_source_entries() {
    local list
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list"
    done >"$1/sources.list"
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] || continue
        # One stanza per paragraph; a stanza that has "deb" among its types
        # is copied with "deb-src" as its only type.
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             {
               n = split($0, line, "\n"); keep = 0; text = ""
               for (i = 1; i <= n; i++) {
                 if (line[i] ~ /^[Tt]ypes:/) {
                   if (line[i] ~ /[: ]deb( |$)/) keep = 1
                   line[i] = "Types: deb-src"
                 }
                 if (line[i] ~ /^#/) continue
                 text = text line[i] "\n"
               }
               if (keep) printf "%s\n", text
             }' "$list"
    done >"$1/sources.list.d/derived.sources"
}

fetch_sdl_source() {
    local apt_dir="$sdl/apt"
    rm -rf "$apt_dir" "$sdl/source"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$sdl/source"
    derive_source_entries "$apt_dir"
    local options=(
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o "Dir::Cache::pkgcache="
        -o "Dir::Cache::srcpkgcache="
        -o "APT::Sandbox::User=root"
    )
    echo "Fetching SDL2's Debian source package"
    apt-get "${options[@]}" update -qq
    (cd "$sdl/source" && apt-get "${options[@]}" source -qq libsdl2 >/dev/null)
    rm -rf "$apt_dir"
}

build_sdl() {
    local tree
    tree="$(find "$sdl/source" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' | head -n 1)"
    if [ -z "$tree" ]; then
        echo "SDL2's source package did not unpack" >&2
        exit 1
    fi
    echo "Building SDL2 for Windows from $(basename "$tree")"
    rm -rf "$sdl/build" "$sdl_prefix"
    # Static only: the programs then run from a zip with nothing beside them.
    cmake -S "$tree" -B "$sdl/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$sdl_prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DSDL_STATIC_PIC=OFF >"$sdl/configure.log" 2>&1 || {
        cat "$sdl/configure.log" >&2
        exit 1
    }
    cmake --build "$sdl/build" -j "$jobs" >"$sdl/build.log" 2>&1 || {
        tail -50 "$sdl/build.log" >&2
        exit 1
    }
    cmake --install "$sdl/build" >/dev/null
    basename "$tree" >"$sdl_prefix/built-from"
    rm -rf "$sdl/build"
}

if [ ! -f "$sdl_prefix/built-from" ]; then
    if ! find "$sdl/source" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' 2>/dev/null | grep -q .; then
        fetch_sdl_source
    fi
    build_sdl
fi

# ---- The two programs and the zip ----------------------------------------------------
# (The font table and the icon come from the build machine's tools, which
# the build makes for this machine: tools/CMakeLists.txt.)
cmake -S "$root" -B "$out/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DKRUXOLA_WERROR="${KRUXOLA_WERROR:-OFF}" -DSDL2_DIR="$sdl_prefix/lib/cmake/SDL2" \
    -DKRUXOLA_ZIP_DIR="$out" >/dev/null
cmake --build "$out/build" -j "$jobs"
cat "$out/build/zip-name"
