#!/usr/bin/env bash
# Installs what is missing, builds the game with its tests and runs them all:
# the reliability runs (a sanitizer build with the random-input soak, the long
# run and the fault tables, and the settings-file fuzzer), then the ordinary
# unit, scenario and end-to-end tests, whose summary closes the output.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=jobs.sh
source "$root/scripts/jobs.sh"

"$root/scripts/deps.sh" test
# The browser tests' npm packages, as the lock file pins them.
"$root/tests/web/setup.sh"

# Everything the tests need was installed above: a test that finds its tool
# missing fails here instead of skipping.
export KRUXOLA_REQUIRE_ALL=1

# ---- The ordinary build ------------------------------------------------------------
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DKRUXOLA_BENCH=ON -DKRUXOLA_WERROR=ON >/dev/null
cmake --build "$root/build" -j "$jobs"

# ---- Reliability: sanitizers, soak, long run, faults, fuzzing ----------------------
"$root/scripts/soak.sh"

# ---- Unit, scenario and end-to-end tests --------------------------------------------
(cd "$root/build" && ctest --output-on-failure -j "$jobs")
