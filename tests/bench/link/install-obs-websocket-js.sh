#!/usr/bin/env bash
# Installs obs-websocket-js 4.0.3 from the npm registry into BUILD_DIR/node (never into the
# repository), for the link round-trip benchmark's comparison row.
#   tests/bench/link/install-obs-websocket-js.sh [BUILD_DIR]     (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/../../.."
dir=${1:-build/release}/node
mkdir -p "$dir"
npm install --prefix "$dir" --no-audit --no-fund --no-save obs-websocket-js@4.0.3
