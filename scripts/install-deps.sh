#!/usr/bin/env bash
# Installs the Debian packages that the build, the app and the tests need, and the comma-decimal
# locale (de_DE.UTF-8) that the sanitizer run uses. Idempotent: runs apt-get update and install
# only when something is missing. Waits up to 10 minutes for another apt-get holding the lock.
# (The real-OBS test installs its own heavier packages: scripts/real-obs/obs.sh install.)
set -euo pipefail

packages=(
    # the build
    build-essential cmake ninja-build pkg-config
    libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev
    libreaderwriterqueue-dev libssl-dev
    qt6-base-dev qtkeychain-qt6-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # the app's fonts
    fonts-dejavu-core fonts-materialdesignicons-webfont
    # a display for running the app by hand
    xvfb xauth
    # the cost benchmark reads the X server's damage reports of the app's window
    python3-xlib
    # the fuzz targets: clang with libFuzzer and the sanitizer runtimes
    clang libclang-rt-14-dev
    # the format check
    clang-format
    # the keychain: QtKeychain reaches the Secret Service through libsecret (loaded at run time);
    # its tests run gnome-keyring on a private D-Bus session bus (dbus-run-session, dbus-send)
    libsecret-1-0 dbus gnome-keyring
    # tests in namespaces of their own: unshare, mount, ip, sysctl
    util-linux mount iproute2 procps
    # localedef's sources for the comma-decimal locale
    locales
    # the package test (dpkg-deb, desktop-file-validate, appstreamcli) and the app's window
    # under a headless Wayland compositor
    dpkg-dev desktop-file-utils appstream
    weston qt6-wayland
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q \
        --no-install-recommends "${missing[@]}"
fi

# A locale whose decimal mark is a comma: the sanitizer run and the number-format tests use it.
if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
    echo "Generating the locale de_DE.UTF-8" >&2
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
