# Shared by the Windows tests: where the Windows build lies, and whether the
# tools to make and run it are here.  Sourced, not run; it sources
# tests/support/test_lib.sh.
# shellcheck source=../support/test_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_lib.sh"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
win_out="${KRUXOLA_WIN_DIR:-$root/build-win}"
wine_prefix_cache="$win_out/wine-prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Wine window asking to install Mono or Gecko, which nothing here needs,
# and no sound drivers of Wine's: the tests record the sound with SDL's disk
# driver, and a scenario without a sound device must find none (not ALSA's
# complaints about it on standard error).
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml,winealsa.drv,winepulse.drv=}"

# The zip the Windows build made (scripts/win.sh writes its name).
zip_file() {
    local name
    name="$(cat "$win_out/build/zip-name" 2>/dev/null)"
    if [ -z "$name" ] || [ ! -f "$name" ]; then
        fail "no Windows zip in $win_out (the test win.build makes it)"
    fi
    echo "$name"
}

# A Wine prefix of this test's own, made from the cached one in an instant:
# hard links for the system files under drive_c, which Wine only reads,
# copies of the registry and the other files at the top, which it rewrites
# in place.  Each test has its own Wine server and desktop, so tests with
# different screens run side by side.
private_prefix() {
    local prefix="$1" file
    cp -al "$wine_prefix_cache" "$prefix"
    for file in "$wine_prefix_cache"/* "$wine_prefix_cache"/.[!.]*; do
        [ -f "$file" ] && cp --remove-destination "$file" "$prefix/$(basename "$file")"
    done
    # A copy is taken for a new prefix and brought up to date again at its
    # first program, while that program starts; the cache is up to date.
    echo disable >"$prefix/.update-timestamp"
}
