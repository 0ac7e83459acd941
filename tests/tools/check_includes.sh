#!/bin/bash
# The one-way include rule of the source tree: every quoted include of a
# file under src/ must point to its own folder or to a folder below it.
#
#   shell     may use everything below it
#   solo, duo use dialogs, game, data, platform (never each other)
#   dialogs   uses game, platform
#   game      uses data, platform
#   data      uses platform
#   platform  nothing above it
#   controls  (the control-setup program) uses data, platform
#   platform/sdl, platform/web: the hosts, on top of platform; only they
#             include SDL or Emscripten.
#   src/      the programs' entries (main.cpp, controls_main.cpp,
#             web_main.cpp, the page that holds both programs): the top of
#             everything, they may include any folder.  No other file
#             includes a host.
#
# As every allowed arrow points down this order, an include graph that
# passes has no cycle between folders.  Prints every offending line as
# file:line: text, and fails if there is one.
#
# Usage: check_includes.sh [SRC_DIR]   (default: the src/ beside tests/)
set -u

src="${1:-$(cd "$(dirname "$0")/../../src" && pwd)}"
if [ ! -d "$src" ]; then
    echo "check_includes: no folder $src" >&2
    exit 2
fi

# Folders each folder may include, besides its own.
allowed_for() {
    case "$1" in
    .) echo "shell solo duo dialogs game data platform controls platform/sdl platform/web" ;;
    shell) echo "solo duo dialogs game data platform" ;;
    solo | duo) echo "dialogs game data platform" ;;
    dialogs) echo "game platform" ;;
    game) echo "data platform" ;;
    data) echo "platform" ;;
    platform) echo "" ;;
    controls) echo "data platform" ;;
    platform/sdl) echo "platform" ;;
    platform/web) echo "platform" ;;
    *) return 1 ;;
    esac
}

status=0
offend() {
    echo "$1:$2: $3"
    echo "    ($4)"
    status=1
}

while IFS= read -r -d '' file; do
    rel="${file#"$src"/}"
    folder="$(dirname "$rel")"
    if ! allowed="$(allowed_for "$folder")"; then
        echo "$rel: folder $folder is not in the layer map of $0"
        status=1
        continue
    fi
    line_no=0
    while IFS= read -r line; do
        line_no=$((line_no + 1))
        if [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
            target="${BASH_REMATCH[1]}"
            to="$(dirname "$target")"
            if [ ! -e "$src/$target" ]; then
                offend "$rel" "$line_no" "$line" "not a file under src/: includes are written from src/"
                continue
            fi
            [ "$to" = "$folder" ] && continue
            ok=0
            for a in $allowed; do [ "$a" = "$to" ] && ok=1; done
            [ "$ok" = 1 ] || offend "$rel" "$line_no" "$line" "$folder may not include $to"
        elif [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(SDL|emscripten) ]]; then
            case "$folder:${BASH_REMATCH[1]}" in
            platform/sdl:SDL | platform/web:emscripten) ;;
            *) offend "$rel" "$line_no" "$line" "only its host includes ${BASH_REMATCH[1]}" ;;
            esac
        fi
    done <"$file"
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -print0 | sort -z)

if [ "$status" -ne 0 ]; then
    echo "check_includes: an include points up the layer order (see above)"
fi
exit "$status"
