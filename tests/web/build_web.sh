#!/usr/bin/env bash
# The web.build fixture: the page built with emscripten into KRUXOLA_WEB_OUT.
# Skipped (77) without emscripten (a failure under the test command).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=../support/test_lib.sh
source "$root/tests/support/test_lib.sh"
need_tools emcmake
KRUXOLA_WEB_NO_DEPS=1 JOBS="${JOBS:-4}" exec bash "$root/scripts/web.sh"
