#!/usr/bin/env bash
# Runs one browser test in one engine from tests/web:
#
#   run_web_test.sh ENGINE SCRIPT ARGS...     (ENGINE: chromium, firefox, webkit)
#
# after making sure what it needs is there: the engine's browser, the web
# build and the pinned npm packages.  Without them the test is skipped (77),
# unless KRUXOLA_REQUIRE_ALL is set (the test command sets it): then it fails.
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

engine="${1:?usage: run_web_test.sh ENGINE SCRIPT ARGS...}"
shift
command -v node >/dev/null || missing "node is not installed"
case "$engine" in
  chromium) { [ -x /usr/bin/chromium ] || [ -n "${CHROMIUM:-}" ]; } || missing "chromium is not installed" ;;
  firefox) { [ -x /usr/bin/firefox-esr ] || [ -n "${FIREFOX:-}" ]; } || missing "firefox-esr is not installed" ;;
  webkit)
    { [ -x /usr/bin/WebKitWebDriver ] || [ -n "${WEBKIT_DRIVER:-}" ]; } || missing "webkit2gtk-driver is not installed"
    command -v Xvfb >/dev/null || missing "Xvfb is not installed" ;;
  *) echo "unknown engine $engine (chromium, firefox, webkit)" >&2; exit 2 ;;
esac
[ -s "$WEB_DIR/kruxola.wasm" ] || missing "no web build in $WEB_DIR (emscripten missing?)"
[ -d "$here/node_modules/puppeteer-core" ] || missing "the npm packages are not installed (tests/web/setup.sh)"

cd "$here" && WEB_ENGINE="$engine" exec node "$@"
