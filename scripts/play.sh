#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in the player's
# own play folder, $XDG_DATA_HOME/kruxola (by default ~/.local/share/kruxola),
# where its two settings files outlive rebuilds.  Options are passed on to
# the game (kruxola --help lists them).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/deps.sh" play

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target kruxola controls_exe

# Earlier versions of this script linked the build's control-setup program
# into the play folder.  The game now finds it beside itself; a link left
# there would also stand in for the control-setup program of an installed
# copy, which plays in the same folder.
game_dir="${XDG_DATA_HOME:-$HOME/.local/share}/kruxola"
if [ -L "$game_dir/controls.exe" ] && [ "$(readlink "$game_dir/controls.exe")" = "$root/build/controls.exe" ]; then
    rm -f "$game_dir/controls.exe"
fi

exec "$root/build/kruxola" --play-folder "$@"
