#!/usr/bin/env bash
# Builds the game for a web browser into build-web/: index.html, kruxola.js
# and kruxola.wasm, the page's manifest, icons and service worker, the whole
# page, which any static file server can serve (it fetches nothing from
# anywhere else).
#
#   scripts/web.sh            install what is missing and build
#   scripts/web.sh --serve    build, then serve build-web/ on 127.0.0.1 and
#                             print the address (PORT=8080 by default)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${KRUXOLA_WEB_OUT:-$root/build-web}"
serve=0
case "${1:-}" in
"") ;;
--serve) serve=1 ;;
*)
    echo "usage: $0 [--serve]" >&2
    exit 2
    ;;
esac

# (KRUXOLA_WEB_NO_DEPS=1: the packages are known to be there, as in the tests.)
if [ -z "${KRUXOLA_WEB_NO_DEPS:-}" ]; then "$root/scripts/deps.sh" web; fi

jobs="$(nproc)"
if [ "$jobs" -gt 4 ]; then jobs=4; fi

# The font table is made on this machine, by the same tool the desktop
# build uses.
mkdir -p "$out/tree"
font_tool="$out/tree/font2cpp"
if [ ! -x "$font_tool" ] || [ "$root/tools/font2cpp.cpp" -nt "$font_tool" ]; then
    c++ -std=c++20 -O1 "$root/tools/font2cpp.cpp" -lz -o "$font_tool"
fi
font_psf=/usr/share/consolefonts/default8x16.psf.gz
if [ ! -s "$out/tree/font_data.cpp" ] || [ "$font_psf" -nt "$out/tree/font_data.cpp" ]; then
    "$font_tool" "$font_psf" "$out/tree/font_data.cpp"
fi

# The page's icons are drawn on this machine too, by the game's own icon
# tool and drawing code (as for the desktop's menu entry).
icon_tool="$out/tree/make_icon"
icon_sources=("$root/tools/make_icon.cpp" "$root/src/platform/screen.cpp" "$out/tree/font_data.cpp")
rebuild=0
[ -x "$icon_tool" ] || rebuild=1
for f in "${icon_sources[@]}" "$root"/src/platform/*.hpp; do
    if [ "$f" -nt "$icon_tool" ]; then rebuild=1; fi
done
if [ "$rebuild" -eq 1 ]; then
    c++ -std=c++20 -O1 -I"$root/src" "${icon_sources[@]}" -lz -o "$icon_tool"
    rm -rf "$out/tree/icons"
fi
if [ ! -s "$out/tree/icons/480x480/apps/kruxola.png" ]; then
    "$icon_tool" "$out/tree/icons" 32 180 192 480
fi

# Debian's emscripten keeps its cache in a folder of its own; the machine's
# node is not always Debian's, so emscripten's own node modules are named.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emcmake cmake -S "$root" -B "$out/tree" -DCMAKE_BUILD_TYPE=Release \
    -DKRUXOLA_FONT_CPP="$out/tree/font_data.cpp" -DKRUXOLA_WEB_ICONS="$out/tree/icons" \
    -DKRUXOLA_WEB_OUTPUT="$out" >/dev/null
cmake --build "$out/tree" -j "$jobs" --target kruxola_page

echo "Built $out/index.html"
if [ "$serve" -eq 1 ]; then
    exec node "$root/tools/web_serve.js" "$out" "${PORT:-8080}"
fi
