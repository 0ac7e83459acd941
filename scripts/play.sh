#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in the player's
# own play folder (kruxola --play-folder: kruxola --help says where it is),
# where its two settings files outlive rebuilds.  Options are passed on to
# the game (kruxola --help lists them).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/deps.sh" play
# shellcheck source=jobs.sh
source "$root/scripts/jobs.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$jobs" --target kruxola controls_exe

exec "$root/build/kruxola" --play-folder "$@"
