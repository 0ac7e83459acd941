#!/bin/bash
# The include check itself: on small made-up trees it passes a clean one and
# fails each kind of upward include, naming the offending line.
set -u
check="$(dirname "$0")/check_includes.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# A clean tree: every folder with one header, each including the layer below.
make_tree() {
    rm -rf "$work/src"
    for d in shell solo duo dialogs game data platform controls platform/sdl; do
        mkdir -p "$work/src/$d"
        printf '#pragma once\n' >"$work/src/$d/x.hpp"
    done
    printf '#include "game/x.hpp"
#include "data/x.hpp"
' >"$work/src/solo/a.cpp"
    printf '#include "platform/x.hpp"
#include <SDL.h>
' >"$work/src/platform/sdl/a.cpp"
    printf '#include "controls/x.hpp"
#include "platform/sdl/x.hpp"
' >"$work/src/controls_main.cpp"
    mkdir -p "$work/src/platform/web"
    printf '#include "shell/x.hpp"
#include "controls/x.hpp"
#include "platform/web/x.hpp"
' >"$work/src/web_main.cpp"
    printf '#pragma once
' >"$work/src/platform/web/x.hpp"
}

# name, file to write, its text, what the output must hold ("" for a pass)
expect() {
    make_tree
    mkdir -p "$(dirname "$work/src/$2")"
    printf '%b' "$3" >"$work/src/$2"
    out="$("$check" "$work/src" 2>&1)"
    rc=$?
    if [ -z "$4" ]; then
        [ "$rc" -eq 0 ] || {
            echo "FAIL $1: a clean tree failed:"
            echo "$out"
            failures=$((failures + 1))
        }
    elif [ "$rc" -eq 0 ] || ! grep -qF -- "$4" <<<"$out"; then
        echo "FAIL $1: rc $rc, expected a failure naming '$4':"
        echo "$out"
        failures=$((failures + 1))
    fi
}

expect "clean tree" shell/a.cpp '#include "solo/x.hpp"\n#include "platform/x.hpp"\n' ""
expect "game up to solo" game/b.cpp '// one\n#include "solo/x.hpp"\n' 'game/b.cpp:2: #include "solo/x.hpp"'
expect "dialogs up to shell" dialogs/b.cpp '#include "shell/x.hpp"\n' 'dialogs/b.cpp:1: #include "shell/x.hpp"'
expect "solo beside duo" solo/b.cpp '#include "duo/x.hpp"\n' 'solo/b.cpp:1: #include "duo/x.hpp"'
expect "controls into game" controls/b.cpp '#include "game/x.hpp"\n' 'controls/b.cpp:1: #include "game/x.hpp"'
expect "platform up to data" platform/b.cpp '  #  include "data/x.hpp"\n' 'platform/b.cpp:1:'
expect "host up to shell" platform/web/b.cpp '#include "shell/x.hpp"\n' 'platform/web/b.cpp:1: #include "shell/x.hpp"'
expect "a main.cpp below the top" controls/main.cpp '#include "platform/sdl/x.hpp"\n' 'controls/main.cpp:1: #include "platform/sdl/x.hpp"'
expect "host outside main" shell/b.cpp '#include "platform/sdl/x.hpp"\n' 'shell/b.cpp:1: #include "platform/sdl/x.hpp"'
expect "SDL outside its host" platform/b.cpp '#include <SDL.h>\n' 'platform/b.cpp:1: #include <SDL.h>'
expect "unknown folder" tools/b.cpp '\n' 'tools/b.cpp: folder tools is not in the layer map'
expect "missing file" data/b.cpp '#include "data/none.hpp"\n' 'data/b.cpp:1: #include "data/none.hpp"'

[ "$failures" -eq 0 ] && echo "include check: all cases as expected"
exit $((failures > 0))
