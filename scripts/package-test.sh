#!/usr/bin/env bash
# Checks the app as a user installs it: makes the .deb from a build folder, unpacks it into a
# throw-away root, validates the desktop entry and the AppStream metainfo, and runs the
# installed binary: --version, --help, and a render of the main screen from its installed
# assets (nothing of the build or source tree may be needed).
#   bash scripts/package-test.sh [build-dir]      (default build/debug)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build/debug}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "package-test: FAILED: $*" >&2; exit 1; }

cmake --build "$build" --target tally >/dev/null
(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack could not make the package"
deb=$(ls "$work"/deb/*.deb) || fail "no .deb was made"
dpkg-deb --info "$deb" >"$work/info"
grep -q '^ Depends:.*libqt6gui6' "$work/info" || fail "the package does not depend on Qt's Gui library"
grep -q '^ Depends:.*fonts-materialdesignicons-webfont' "$work/info" || fail "the icon font is not a dependency"

dest="$work/root"
dpkg-deb -x "$deb" "$dest"
app=app.tally.remote
for f in usr/bin/tally "usr/share/applications/$app.desktop" "usr/share/metainfo/$app.metainfo.xml" \
    "usr/share/icons/hicolor/scalable/apps/$app.svg" "usr/share/icons/hicolor/256x256/apps/$app.png" \
    usr/share/tally/screens/main.json usr/share/tally/locales/base.json; do
    [ -e "$dest/$f" ] || fail "the package lacks /$f"
done
desktop-file-validate "$dest/usr/share/applications/$app.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$dest/usr/share/metainfo/$app.metainfo.xml" >/dev/null ||
    fail "appstreamcli validate"
if strings "$dest/usr/bin/tally" | grep -qF "$root/assets"; then
    fail "the installed binary has the source tree's asset folder compiled in"
fi

run() { env -u TALLY_ASSETS -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" \
    TALLY_PREFS_DIR="$work/prefs" "$dest/usr/bin/tally" "$@"; }
run --version | grep -q '^tally [0-9]' || fail "tally --version"
run --help | grep -q -- '--screenshot' || fail "tally --help"
code=0; run --no-such-option >/dev/null 2>&1 || code=$?
[ $code -eq 64 ] || fail "an unknown option exits with $code, not 64"
mkdir -p "$work/home"
QT_QPA_PLATFORM=offscreen run --screenshot "$work/main.png" 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; fail "the installed app could not render its main screen"; }
# The PNG's header holds its width and height: the phone-shaped 390x844 screen.
size=$(od -An -tu1 -j16 -N8 "$work/main.png" | awk '{print $3*256+$4 "x" $7*256+$8}')
[ "$size" = 390x844 ] || fail "the main screen rendered as $size"
[ "$(stat -c %s "$work/main.png")" -gt 10000 ] || fail "the rendered main screen is nearly empty"
if grep -qi 'warning\|cannot' "$work/stderr"; then
    cat "$work/stderr" >&2; fail "the installed app warned while rendering"
fi
echo "package-test: $(basename "$deb") installs, validates and renders its main screen" >&2
