#!/usr/bin/env bash
# Every shell script of the tree passes shellcheck (following what it
# sources) and is laid out as .editorconfig says (shfmt reads it).
#
#   check_shell.sh SOURCE_DIR
set -uo pipefail
root="$(cd "${1:?usage: check_shell.sh SOURCE_DIR}" && pwd)"
# shellcheck source=../support/test_lib.sh
source "$root/tests/support/test_lib.sh"
need_tools shellcheck shfmt

# The tracked scripts; outside a git checkout every *.sh but those of the
# build folders and the npm packages.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t scripts < <(git -C "$root" ls-files '*.sh' .ci/run)
else
    mapfile -t scripts < <(cd "$root" && find . -path './build*' -prune -o -name node_modules -prune -o \
        \( -name '*.sh' -o -path ./.ci/run \) -type f -print | sed 's|^\./||' | sort)
fi
[ ${#scripts[@]} -gt 0 ] || fail "no shell scripts found in $root"

cd "$root" || exit 1
findings="$(shellcheck -x "${scripts[@]}" 2>&1)" || {
    printf '%s\n' "$findings" >&2
    fail "shellcheck"
}
layout="$(shfmt -d "${scripts[@]}" 2>&1)" || {
    printf '%s\n' "$layout" >&2
    fail "laid out otherwise than .editorconfig says (shfmt -w FILE lays it out)"
}
log "ok: ${#scripts[@]} scripts pass shellcheck and shfmt"
