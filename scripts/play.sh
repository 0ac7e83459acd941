#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in its own folder.
#
# The game reads (and the control-setup program writes) its settings files
# in the current directory, so it is run from a folder of its own that
# outlives rebuilds: $XDG_DATA_HOME/kruxola, by default ~/.local/share/kruxola.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/deps.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(kruxola)
# The control-setup program is built too when the project has one.
if [ -f "$root/src/controls/main.cpp" ]; then targets+=(controls_exe); fi
cmake --build "$root/build" -j "$(nproc)" --target "${targets[@]}"

game_dir="${XDG_DATA_HOME:-$HOME/.local/share}/kruxola"
mkdir -p "$game_dir"
if [ -x "$root/build/controls.exe" ]; then
  ln -sfn "$root/build/controls.exe" "$game_dir/controls.exe"
fi

cd "$game_dir"
exec "$root/build/kruxola"
