#!/usr/bin/env bash
# The zip as a player gets it: the two programs, the README and the licence
# at its top, the texts with Windows line ends, and programs that need no
# DLL but those every Windows has (no SDL2.dll, no C++ or thread run-time
# beside them).
set -uo pipefail
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

need_tools unzip x86_64-w64-mingw32-objdump
zip="$(zip_file)" || exit 1
work="$(mktemp -d "${TMPDIR:-/tmp}/kruxola-wine-zip-XXXXXX")"
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"

expected="LICENSE.txt README.txt controls.exe kruxola.exe"
found="$(cd "$work" && find . -mindepth 1 | sed 's|^\./||' | sort | paste -sd ' ')"
[ "$found" = "$expected" ] || fail_case "the zip holds: $found (expected: $expected)"

for text in README.txt LICENSE.txt; do
    [ -f "$work/$text" ] || continue
    # Every line end is CR LF, and the text is the repository's, line by line.
    lone_lf="$(tr -d '\r' <"$work/$text" | wc -l)"
    crlf="$(grep -c $'\r$' "$work/$text")"
    [ "$lone_lf" -eq "$crlf" ] || fail_case "$text: $crlf of $lone_lf lines end in CR LF"
    source_file="$root/${text%.txt}"
    [ "$text" = README.txt ] && source_file="$root/README.md"
    tr -d '\r' <"$work/$text" | cmp -s - "$source_file" || fail_case "$text is not $(basename "$source_file")"
done

# The DLLs of Windows itself; anything else would have to lie beside the
# programs.
system_dlls='^(advapi32|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|setupapi|shell32|user32|version|winmm|cfgmgr32|dinput8|hid|ws2_32|bcrypt|ntdll)\.dll$'
for program in kruxola.exe controls.exe; do
    [ -f "$work/$program" ] || continue
    dlls="$(x86_64-w64-mingw32-objdump -p "$work/$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]')"
    [ -n "$dlls" ] || fail_case "$program: no DLL list (not a Windows program?)"
    others="$(grep -vE "$system_dlls" <<<"$dlls" | paste -sd ' ')"
    [ -z "$others" ] || fail_case "$program needs DLLs Windows does not have: $others"
    x86_64-w64-mingw32-objdump -f "$work/$program" | grep -q 'pei-x86-64' || fail_case "$program is not a 64-bit Windows program"
done

end_cases "ok: $(basename "$zip"), $(stat -c %s "$zip") bytes"
