#!/usr/bin/env bash
# The integration test against a real OBS Studio: installs what it needs (first time only),
# builds the test binary, starts OBS in a network namespace with only loopback, runs the
# RealObs tests there and cleans up. Exit 77 with a message when this machine cannot run it.
#   bash scripts/real-obs/test.sh [build-dir]      (default build/debug)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build/debug}"
started=$SECONDS

bash "$root/scripts/real-obs/obs.sh" install
if [ ! -f "$build/CMakeCache.txt" ]; then
    (cd "$root" && cmake --preset debug >/dev/null)
fi
cmake --build "$build" -j8 --target tally_obs5_tests >/dev/null
bash "$root/scripts/real-obs/obs.sh" run "$build/tests/obs5/tally_obs5_tests" --gtest_filter='RealObsTest.*'
echo "real-obs: passed in $((SECONDS - started)) s" >&2
