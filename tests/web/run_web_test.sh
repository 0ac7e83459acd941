#!/usr/bin/env bash
# Runs one browser test (node SCRIPT ARGS...) from tests/web, after making
# sure what it needs is there: Chromium, the web build and the pinned npm
# packages.  Without them the test is skipped (77; a failure under the test
# command).
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
: "${WEB_DIR:?}"
# shellcheck source=../support/test_lib.sh
source "$here/../support/test_lib.sh"

need_tools node
{ [ -x /usr/bin/chromium ] || [ -n "${CHROMIUM:-}" ]; } || skip_or_fail "chromium is not installed"
[ -s "$WEB_DIR/kruxola.wasm" ] || skip_or_fail "no web build in $WEB_DIR (emscripten missing?)"
[ -d "$here/node_modules/puppeteer-core" ] || skip_or_fail "the npm packages are not installed (tests/web/setup.sh)"

cd "$here" && exec node "$@"
