#!/usr/bin/env bash
# Runs the app's window tests under a real Wayland compositor: Debian's weston with its
# headless backend (no display, no GPU: the pixman renderer), Qt's Wayland platform, and a
# picture taken by the compositor itself (weston-screenshooter) into build/wayland/, and also
# to PICTURE when given (docs-screens.sh keeps it as docs/screens/wayland-weston.png).
#   bash scripts/wayland-test.sh [build-dir [PICTURE]]      (default build/debug)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build/debug}" && pwd)"
pictures="$root/build/wayland"
runtime="$(mktemp -d)"
chmod 700 "$runtime"
socket="tally-wayland-$$"
log="$runtime/weston.log"
weston_pid=""
cleanup() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT

cmake --build "$build" --target tally_wayland_tests >/dev/null
mkdir -p "$pictures"
rm -f "$pictures"/*.png
# --debug lets weston-screenshooter take the compositor's picture.
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --use-pixman --width=800 \
    --height=1000 --idle-time=0 --debug --socket="$socket" >"$log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || { cat "$log" >&2; echo "wayland-test: weston did not start" >&2; exit 1; }
    sleep 0.05
done
[ -S "$runtime/$socket" ] || { cat "$log" >&2; echo "wayland-test: no weston socket" >&2; exit 1; }

XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
    TALLY_WAYLAND_PICTURE_DIR="$pictures" "$build/tests/wayland/tally_wayland_tests"
shot=$(ls "$pictures"/wayland-screenshot-*.png 2>/dev/null | head -n 1)
[ -n "$shot" ] || { echo "wayland-test: the compositor took no picture" >&2; exit 1; }
mv "$shot" "$pictures/compositor.png"
[ -z "${2:-}" ] || cp "$pictures/compositor.png" "$2"
echo "wayland-test: passed; the compositor's picture is $pictures/compositor.png" >&2
