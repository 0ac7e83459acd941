#!/usr/bin/env bash
# The web.build fixture: the page built with emscripten into KRUXOLA_WEB_OUT.
# Skipped (77) without emscripten, unless KRUXOLA_REQUIRE_ALL is set.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
if ! command -v emcmake >/dev/null; then
  if [ -n "${KRUXOLA_REQUIRE_ALL:-}" ]; then
    echo "FAIL: emscripten is not installed (KRUXOLA_REQUIRE_ALL is set)" >&2
    exit 1
  fi
  echo "SKIP: emscripten is not installed" >&2
  exit 77
fi
KRUXOLA_WEB_NO_DEPS=1 exec bash "$root/scripts/web.sh"
