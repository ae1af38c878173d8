#!/usr/bin/env bash
# Installs what is missing, builds every target and runs the whole test suite:
#   0. the format and layer checks (scripts/check-format.sh, scripts/check-layers.sh);
#   1. the debug build and every test (ctest);
#   2. the .deb installed into a throw-away root (scripts/package-test.sh) and the app's window
#      under a headless Wayland compositor (scripts/wayland-test.sh);
#   3. the same suite under AddressSanitizer + UndefinedBehaviorSanitizer, and the tests whose
#      threads meet under ThreadSanitizer (scripts/sanitizers.sh);
#   4. each fuzz target for a short while over its seed corpus (scripts/fuzz.sh);
#   5. the app's OBS session against a real OBS Studio in a network namespace of its own
#      (scripts/real-obs/test.sh; skipped with a message where no namespace can be made).
# TALLY_TEST_QUICK=1 stops after step 1. Exits non-zero when any step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Everything the tests use is installed now: a test that would skip for a missing package fails.
export TALLY_DEPS_INSTALLED=1
# Tests never reach beyond loopback: the gateway sweep and the pinger refuse anything else.
export TALLY_LOOPBACK_ONLY=1
# The cheap checks first: the tree stays formatted, and no include points up the layers.
bash scripts/check-format.sh
bash scripts/check-layers.sh
jobs=$(nproc)
start=$SECONDS
cmake --preset debug >/dev/null
cmake --build build/debug -j "$jobs"
ctest --test-dir build/debug -j "$jobs" --output-on-failure --timeout 300
echo "test: debug build and tests took $((SECONDS - start)) s" >&2
[ "${TALLY_TEST_QUICK:-}" = 1 ] && exit 0

status=0
step=$SECONDS
bash scripts/package-test.sh build/debug || status=1
bash scripts/wayland-test.sh build/debug || status=1
echo "test: the package and Wayland tests took $((SECONDS - step)) s" >&2
bash scripts/sanitizers.sh all || status=1
step=$SECONDS
# A fixed seed: the same commit meets the same fuzzed inputs on every run (longer runs with new
# seeds: scripts/fuzz.sh 600).
FUZZ_SEED=${FUZZ_SEED:-1} FUZZ_JOBS=$jobs bash scripts/fuzz.sh "${TALLY_FUZZ_SECONDS:-30}" || status=1
echo "test: fuzzing took $((SECONDS - step)) s" >&2
step=$SECONDS
real=0
bash scripts/real-obs/test.sh build/debug || real=$?
case $real in
    0) ;;
    77) echo "test: the real-OBS test was skipped (see the reason above)" >&2 ;;
    *) status=1 ;;
esac
echo "test: the real-OBS test took $((SECONDS - step)) s; everything $((SECONDS - start)) s" >&2
exit $status
