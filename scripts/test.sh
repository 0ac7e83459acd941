#!/usr/bin/env bash
# Installs what is missing, builds the game with its tests and runs them all.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
if [ "$jobs" -gt 8 ]; then jobs=8; fi

"$root/scripts/deps.sh"

# ---- The ordinary build: unit, scenario and end-to-end tests ----------------
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRUXOLA_TESTS=ON >/dev/null
cmake --build "$root/build" -j "$jobs"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

# ---- Further checks -----------------------------------------------------------
# Builds and runs that are not part of the ordinary build (a sanitizer build,
# long random-input soaks ...) go here, each failing the script on failure.
