#!/usr/bin/env bash
# Runs one browser test in one engine from tests/web:
#
#   run_web_test.sh ENGINE SCRIPT ARGS...     (ENGINE: chromium, firefox, webkit)
#
# after making sure what it needs is there: the engine's browser, the web
# build and the pinned npm packages.  Without them the test is skipped (77; a
# failure under the test command).
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
: "${WEB_DIR:?}"
# shellcheck source=../support/test_lib.sh
source "$here/../support/test_lib.sh"

engine="${1:?usage: run_web_test.sh ENGINE SCRIPT ARGS...}"
shift
need_tools node
case "$engine" in
chromium) { [ -x /usr/bin/chromium ] || [ -n "${CHROMIUM:-}" ]; } || skip_or_fail "chromium is not installed" ;;
firefox) { [ -x /usr/bin/firefox-esr ] || [ -n "${FIREFOX:-}" ]; } || skip_or_fail "firefox-esr is not installed" ;;
webkit)
    { [ -x /usr/bin/WebKitWebDriver ] || [ -n "${WEBKIT_DRIVER:-}" ]; } || skip_or_fail "webkit2gtk-driver is not installed"
    need_tools Xvfb
    ;;
*)
    echo "unknown engine $engine (chromium, firefox, webkit)" >&2
    exit 2
    ;;
esac
[ -s "$WEB_DIR/kruxola.wasm" ] || skip_or_fail "no web build in $WEB_DIR (emscripten missing?)"
[ -d "$here/node_modules/puppeteer-core" ] || skip_or_fail "the npm packages are not installed (tests/web/setup.sh)"

cd "$here" || exit 1
if [ "$engine" != webkit ]; then
    WEB_ENGINE="$engine" exec node "$@"
fi
# WebKit's web process now and then crashes on its own ("WebProcess CRASHED",
# with or without a word from its graphics library): such a run says nothing
# of the page, so it is run once more, saying so.  Any other failure stands.
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
WEB_ENGINE="$engine" node "$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] && grep -q 'WebProcess CRASHED' "$out"; then
    echo "run_web_test.sh: WebKit's web process crashed under the test: running it once more"
    WEB_ENGINE="$engine" node "$@"
    status=$?
fi
exit "$status"
