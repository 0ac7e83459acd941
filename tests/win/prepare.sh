#!/usr/bin/env bash
# Makes what the Windows tests use: the Windows build and its zip
# (scripts/win.sh, which reuses the SDL2 it built before) and the Wine
# prefix the tests copy, made once under build-win/ for each Wine version.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

need_tools x86_64-w64-mingw32-g++-posix wine wineserver wineboot unzip

start=$(date +%s%3N)
KRUXOLA_NO_DEPS=1 KRUXOLA_WERROR=ON JOBS="${JOBS:-4}" "$root/scripts/win.sh"
built=$(date +%s%3N)

stamp="$wine_prefix_cache/kruxola-wine-version"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$(wine --version)" ]; then
    rm -rf "$wine_prefix_cache"
    # Without a display: wineboot then asks nothing and draws nothing.
    WINEPREFIX="$wine_prefix_cache" DISPLAY='' wineboot --init >/dev/null 2>&1
    WINEPREFIX="$wine_prefix_cache" wineserver --wait
    # The first program run in a new prefix brings it up to date once more;
    # done here, the copies the tests make start at once.
    WINEPREFIX="$wine_prefix_cache" DISPLAY='' wine cmd /c exit >/dev/null 2>&1
    WINEPREFIX="$wine_prefix_cache" wineserver --wait
    wine --version >"$stamp"
fi
echo "Windows build $((built - start)) ms, Wine prefix $(($(date +%s%3N) - built)) ms"
