#!/usr/bin/env bash
# The zip as a player gets it: the two programs, the README and the licence
# at its top, the texts with Windows line ends, the README written for
# Windows players, and programs that need no DLL but those every Windows has
# (no SDL2.dll, no C++ or thread run-time beside them) and carry the icon,
# their version and a manifest.
set -uo pipefail
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

need_tools unzip x86_64-w64-mingw32-objdump wrestool icotool strings md5sum
zip="$(zip_file)" || exit 1
work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-wine-zip-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/zip"
unzip -q "$zip" -d "$work/zip"
# The version is in the zip's name (kruxola-VERSION-win64.zip).
version="$(basename "$zip" | sed -n 's/^kruxola-\(.*\)-win64\.zip$/\1/p')"
[ -n "$version" ] || fail "the zip's name $(basename "$zip") carries no version"

expected="LICENSE.txt README.txt controls.exe kruxola.exe"
found="$(cd "$work/zip" && find . -mindepth 1 | sed 's|^\./||' | sort | paste -sd ' ')"
[ "$found" = "$expected" ] || fail_case "the zip holds: $found (expected: $expected)"

for text in README.txt LICENSE.txt; do
    [ -f "$work/zip/$text" ] || continue
    # Every line end is CR LF.
    lone_lf="$(tr -d '\r' <"$work/zip/$text" | wc -l)"
    crlf="$(grep -c $'\r$' "$work/zip/$text")"
    [ "$lone_lf" -eq "$crlf" ] || fail_case "$text: $crlf of $lone_lf lines end in CR LF"
done
tr -d '\r' <"$work/zip/LICENSE.txt" | cmp -s - "$root/LICENSE" || fail_case "LICENSE.txt is not LICENSE"

# The README is for Windows players: how to start, where the settings are,
# the options as the Windows programs' --help has them (the Windows play
# folder), the keys, the departures from README.md; no build instructions.
tr -d '\r' <"$work/zip/README.txt" >"$work/readme"
[ "$(head -1 "$work/readme")" = "KRUXOLA $version for Windows" ] ||
    fail_case "README.txt starts with '$(head -1 "$work/readme")', not 'KRUXOLA $version for Windows'"
for heading in "Starting the game" "Where the settings are" "Options" "Keys" \
    "Where this game departs from the original"; do
    grep -qx -- "$heading" "$work/readme" || fail_case "README.txt has no section '$heading'"
done
for option in --play-folder --fullscreen --window "--scale N" "--help, -h" --version; do
    grep -qE -- "^  $option " "$work/readme" || fail_case "README.txt does not list $option"
done
grep -qF '%APPDATA%\kruxola' "$work/readme" || fail_case "README.txt does not name the Windows play folder"
grep -qF 'XDG_DATA_HOME' "$work/readme" && fail_case "README.txt names the Linux play folder"
# Every departure of README.md, by its number and title, without Markdown.
sed -n '/^## Where this port departs from the original$/,/^## /p' "$root/README.md" |
    sed -n 's/^\([0-9][0-9]*\)\. \*\*\([^*]*\)\*\*.*/\1. \2/p' | tr -d '`' >"$work/departures"
[ -s "$work/departures" ] || fail_case "README.md lists no departures"
while read -r departure; do
    grep -qF -- "$departure" "$work/readme" || fail_case "README.txt lacks the departure '$departure'"
done <"$work/departures"
for linux_only in scripts/ cmake '```' '**' '[OPTIONS]' '[DEPARTURES]'; do
    grep -qF -- "$linux_only" "$work/readme" && fail_case "README.txt holds '$linux_only'"
done

# Each program's resources: the icon (the one make_icon draws, in every
# size), the version of the build, and a manifest declaring per-monitor DPI
# awareness and the Windows versions the program knows.
icon_sizes="16 24 32 48 64 128 256"
for program in kruxola.exe controls.exe; do
    exe="$work/zip/$program"
    [ -f "$exe" ] || continue
    wrestool -x --type=group_icon -o "$work/icon.ico" "$exe" 2>/dev/null
    sizes="$(icotool -l "$work/icon.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | paste -sd ' ')"
    [ "$sizes" = "$icon_sizes" ] || fail_case "$program: icon sizes '$sizes', expected '$icon_sizes'"
    # Image for image the pictures make_icon drew for the build.
    drawn="$win_out/build/windows/kruxola.ico"
    if [ -f "$drawn" ]; then
        rm -rf "$work/carried" "$work/drawn" && mkdir "$work/carried" "$work/drawn"
        icotool -x -o "$work/carried" "$work/icon.ico" && icotool -x -o "$work/drawn" "$drawn"
        (cd "$work/carried" && md5sum ./* | sed 's/ .*_\([0-9]*x[0-9]*x[0-9]*\.png\)$/ \1/') >"$work/carried.sums"
        (cd "$work/drawn" && md5sum ./* | sed 's/ .*_\([0-9]*x[0-9]*x[0-9]*\.png\)$/ \1/') >"$work/drawn.sums"
        cmp -s "$work/carried.sums" "$work/drawn.sums" || fail_case "$program: its icon is not the one make_icon drew"
    else
        fail_case "no $drawn (the Windows build draws it)"
    fi
    rm -f "$work/icon.ico"

    # The version block's strings are UTF-16.
    wrestool -x --raw --type=version "$exe" 2>/dev/null | strings -el >"$work/version"
    for field in FileVersion ProductVersion; do
        grep -A1 -x "$field" "$work/version" | tail -1 | grep -qx -- "$version" ||
            fail_case "$program: $field is not $version ($(paste -sd ' ' "$work/version"))"
    done
    grep -A1 -x "ProductName" "$work/version" | tail -1 | grep -qx KRUXOLA || fail_case "$program: no ProductName KRUXOLA"
    grep -A1 -x "OriginalFilename" "$work/version" | tail -1 | grep -qx -- "$program" ||
        fail_case "$program: its version names another file"

    wrestool -x --raw --type=24 "$exe" >"$work/manifest" 2>/dev/null
    [ -s "$work/manifest" ] || fail_case "$program: no manifest"
    grep -qF '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2' \
        "$work/manifest" || fail_case "$program: the manifest does not declare per-monitor DPI awareness v2"
    # Windows 10 and 11, and 7.
    for os in 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a 35138b9a-5d96-4fbd-8e2d-a2440225f93a; do
        grep -qF "<supportedOS Id=\"{$os}\"/>" "$work/manifest" || fail_case "$program: the manifest lacks supportedOS $os"
    done
done

# The DLLs of Windows itself; anything else would have to lie beside the
# programs.
system_dlls='^(advapi32|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|setupapi|shell32|user32|version|winmm|cfgmgr32|dinput8|hid|ws2_32|bcrypt|ntdll)\.dll$'
for program in kruxola.exe controls.exe; do
    [ -f "$work/zip/$program" ] || continue
    dlls="$(x86_64-w64-mingw32-objdump -p "$work/zip/$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]')"
    [ -n "$dlls" ] || fail_case "$program: no DLL list (not a Windows program?)"
    others="$(grep -vE "$system_dlls" <<<"$dlls" | paste -sd ' ')"
    [ -z "$others" ] || fail_case "$program needs DLLs Windows does not have: $others"
    x86_64-w64-mingw32-objdump -f "$work/zip/$program" | grep -q 'pei-x86-64' || fail_case "$program is not a 64-bit Windows program"
done

end_cases "ok: $(basename "$zip"), $(stat -c %s "$zip") bytes"
