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

# shellcheck source=jobs.sh
source "$root/scripts/jobs.sh"

# Debian's emscripten keeps its cache in a folder of its own; the machine's
# node is not always Debian's, so emscripten's own node modules are named.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# (The font table comes from the build machine's tools, which the build
# makes for this machine: tools/CMakeLists.txt.)
emcmake cmake -S "$root" -B "$out/tree" -DCMAKE_BUILD_TYPE=Release -DKRUXOLA_WEB_OUTPUT="$out" >/dev/null
cmake --build "$out/tree" -j "$jobs" --target kruxola_page

echo "Built $out/index.html"
if [ "$serve" -eq 1 ]; then
    exec node "$root/tools/web_serve.js" "$out" "${PORT:-8080}"
fi
