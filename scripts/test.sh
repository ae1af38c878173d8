#!/usr/bin/env bash
# Installs what is missing, builds every target and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Tests never reach beyond loopback: the gateway sweep and the pinger refuse anything else.
export TALLY_LOOPBACK_ONLY=1
jobs=$(nproc)
cmake --preset debug >/dev/null
cmake --build build/debug -j "$jobs"
ctest --test-dir build/debug -j "$jobs" --output-on-failure --timeout 300
