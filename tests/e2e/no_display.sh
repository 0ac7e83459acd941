#!/usr/bin/env bash
# Without a display the program says so in one line on standard error and
# ends with status 1.
set -uo pipefail
: "${KRUXOLA_BIN:?}"
work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-e2e-no-display-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$KRUXOLA_BIN" >"$work/out" 2>"$work/err"
status=$?
lines="$(wc -l <"$work/err")"
if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q '^kruxola: no display' "$work/err" || [ -s "$work/out" ]; then
    echo "expected status 1 and one line on stderr; got status $status and:" >&2
    cat "$work/err" "$work/out" >&2
    exit 1
fi
echo "ok: $(cat "$work/err")"
