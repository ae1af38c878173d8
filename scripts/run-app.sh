#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the app (build/release/src/app/tally).
# Arguments are passed to the app. Without a display it prints how to get a picture instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)" --target tally screenshot
exec build/release/src/app/tally "$@"
