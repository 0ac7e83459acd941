#!/usr/bin/env bash
# Runs one browser test (node SCRIPT ARGS...) from tests/web, after making
# sure what it needs is there: Chromium, the web build and the pinned npm
# packages.  Without them the test is skipped (77), unless KRUXOLA_REQUIRE_ALL
# is set (the test command sets it): then it fails.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
: "${WEB_DIR:?}"

missing() {
  if [ -n "${KRUXOLA_REQUIRE_ALL:-}" ]; then
    echo "FAIL: $* (KRUXOLA_REQUIRE_ALL is set)" >&2
    exit 1
  fi
  echo "SKIP: $*" >&2
  exit 77
}

command -v node >/dev/null || missing "node is not installed"
{ [ -x /usr/bin/chromium ] || [ -n "${CHROMIUM:-}" ]; } || missing "chromium is not installed"
[ -s "$WEB_DIR/kruxola.wasm" ] || missing "no web build in $WEB_DIR (emscripten missing?)"
[ -d "$here/node_modules/puppeteer-core" ] || missing "the npm packages are not installed (tests/web/setup.sh)"

cd "$here" && exec node "$@"
