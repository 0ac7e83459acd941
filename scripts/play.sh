#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in its own folder.
#
# The game reads (and the control-setup program writes) its settings files
# in the current directory, so it is run from a folder of its own that
# outlives rebuilds: $XDG_DATA_HOME/kruxola, by default ~/.local/share/kruxola.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/deps.sh" play

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target kruxola controls_exe

game_dir="${XDG_DATA_HOME:-$HOME/.local/share}/kruxola"
mkdir -p "$game_dir"
ln -sfn "$root/build/controls.exe" "$game_dir/controls.exe"

cd "$game_dir"
exec "$root/build/kruxola"
