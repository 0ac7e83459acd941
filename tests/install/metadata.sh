#!/usr/bin/env bash
# What `cmake --install` puts in place, and whether the desktop would take
# it: the file list, the icons at their sizes, the menu entry and the
# AppStream metainfo through their validators, the manual page rendered by
# man without a warning and its options as --help has them.
#
#   metadata.sh BUILD_DIR
#
# Needs KRUXOLA_APP_ID and KRUXOLA_VERSION in the environment.  Skips (77)
# when a validator is not installed (a failure under the test command).
set -uo pipefail
build="$1"
: "${KRUXOLA_APP_ID:?}" "${KRUXOLA_VERSION:?}"
# shellcheck source=../support/test_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_lib.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-metadata-XXXXXX")"
trap 'rm -rf "$work"' EXIT
need_tools desktop-file-validate appstreamcli man

root="$work/root"
if ! DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install failed" >&2
    exit 1
fi

# ---- The files ----------------------------------------------------------------
sizes=(16 22 24 32 48 64 128 256)
{
    echo usr/bin/kruxola
    echo usr/libexec/kruxola/controls.exe
    echo "usr/share/applications/$KRUXOLA_APP_ID.desktop"
    echo "usr/share/metainfo/$KRUXOLA_APP_ID.metainfo.xml"
    for s in "${sizes[@]}"; do echo "usr/share/icons/hicolor/${s}x${s}/apps/kruxola.png"; done
    echo usr/share/man/man6/kruxola.6.gz
    for f in LICENSE README.md changelog.gz copyright; do echo "usr/share/doc/kruxola/$f"; done
} | sort >"$work/expected"
(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/installed"
diff -u "$work/expected" "$work/installed" >"$work/files.diff" ||
    fail_case "the installed files differ from the expected ones:$(printf '\n')$(cat "$work/files.diff")"

for program in usr/bin/kruxola usr/libexec/kruxola/controls.exe; do
    [ -x "$root/$program" ] || fail_case "$program is not executable"
done
[ "$("$root/usr/bin/kruxola" --version 2>&1)" = "kruxola $KRUXOLA_VERSION" ] ||
    fail_case "the installed game does not say its version $KRUXOLA_VERSION"

# Every icon is a PNG of its own size (the width and height of its header).
for s in "${sizes[@]}"; do
    icon="$root/usr/share/icons/hicolor/${s}x${s}/apps/kruxola.png"
    [ -f "$icon" ] || continue
    signature="$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')"
    read -r width height < <(od -An -tu4 --endian=big -j 16 -N 8 "$icon")
    { [ "$signature" = 89504e470d0a1a0a ] && [ "$width" = "$s" ] && [ "$height" = "$s" ]; } ||
        fail_case "the ${s}x${s} icon is not a PNG of that size (signature $signature, ${width}x${height})"
done

# ---- The menu entry -----------------------------------------------------------
desktop="$root/usr/share/applications/$KRUXOLA_APP_ID.desktop"
if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || fail_case "desktop-file-validate: $(cat "$work/desktop.log")"
    [ -s "$work/desktop.log" ] && fail_case "desktop-file-validate had remarks: $(cat "$work/desktop.log")"
    grep -qx 'Exec=kruxola --play-folder' "$desktop" || fail_case "the menu entry does not start kruxola in its play folder"
    grep -qx 'Icon=kruxola' "$desktop" || fail_case "the menu entry does not name the installed icon"
fi

# ---- The AppStream metainfo ---------------------------------------------------
metainfo="$root/usr/share/metainfo/$KRUXOLA_APP_ID.metainfo.xml"
if [ -f "$metainfo" ]; then
    # Warnings fail the validation; pedantic remarks are only shown.
    appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1 ||
        fail_case "appstreamcli validate: $(cat "$work/appstream.log")"
    grep -E '^[PI]:' "$work/appstream.log" | sed 's/^/appstream remark: /'
    grep -q "<launchable type=\"desktop-id\">$KRUXOLA_APP_ID.desktop</launchable>" "$metainfo" ||
        fail_case "the metainfo does not launch the menu entry"
    grep -q "<release version=\"$KRUXOLA_VERSION\"" "$metainfo" || fail_case "the metainfo has no release $KRUXOLA_VERSION"
fi

# ---- The manual page ----------------------------------------------------------
page="$root/usr/share/man/man6/kruxola.6.gz"
if [ -f "$page" ]; then
    # groff's "w" is every warning ("all" leaves some out).
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" >"$work/man.txt" 2>"$work/man.log" ||
        fail_case "man -l failed: $(cat "$work/man.log")"
    [ -s "$work/man.log" ] && fail_case "man -l warned: $(cat "$work/man.log")"
    # What the page must tell a player: every option and the play folder.
    for word in --play-folder --fullscreen --window --scale --help --version XDG_DATA_HOME .local/share/kruxola \
        data.DAT DATa.DAT controls.exe libexec/kruxola; do
        grep -qF -- "$word" "$work/man.txt" || fail_case "the manual page does not mention $word"
    done
    grep -q "KRUXOLA $KRUXOLA_VERSION" "$work/man.txt" || fail_case "the manual page does not carry the version"
    # Its options say what --help says, word for word (the build makes both
    # from one text): the same words in the same order, whatever the line
    # breaks, capitals and full stops.
    words() { tr -s '[:space:]' '\n' | tr -d '.' | tr '[:upper:]' '[:lower:]'; }
    "$root/usr/bin/kruxola" --help | sed '1,/^$/d' | words >"$work/help.words"
    sed -n '/^OPTIONS$/,/^FILES$/p' "$work/man.txt" | sed '1d;$d' | words >"$work/man.words"
    diff "$work/help.words" "$work/man.words" >"$work/options.diff" ||
        fail_case "the manual page's options differ from --help:$(printf '\n')$(cat "$work/options.diff")"
fi

end_cases "ok: $(wc -l <"$work/installed") files installed and validated"
