#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the app.
#   bash scripts/run-app.sh                 the app against obs-sim, a stand-in OBS on 127.0.0.1:4444,
#                                           with a demo preference folder that points at it
#   TALLY_REAL_OBS=1 bash ...              the app with its own preferences, for a real OBS
#                                           (type its address in the connect dialog)
# Without a display it prints how to get a picture instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)" --target tally screenshot obs-sim

if [ -n "${TALLY_REAL_OBS:-}" ]; then
    exec build/release/src/app/tally "$@"
fi

port=${OBS_SIM_PORT:-4444}
demo=${TALLY_PREFS_DIR:-build/demo-prefs}
mkdir -p "$demo"
if [ ! -f "$demo/preferences.json" ]; then
    printf '{"server.ip":"127.0.0.1","server.port":"%s"}\n' "$port" > "$demo/preferences.json"
fi
build/release/tools/obs-sim/obs-sim --host 127.0.0.1 --port "$port" > build/obs-sim.log 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT
echo "obs-sim is listening on 127.0.0.1:$port (requests it receives: build/obs-sim.log)"
status=0
TALLY_PREFS_DIR="$demo" build/release/src/app/tally "$@" || status=$?
exit "$status"
