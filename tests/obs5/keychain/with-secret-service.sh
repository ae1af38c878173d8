#!/usr/bin/env bash
# Runs a command on a private D-Bus session bus, with a gnome-keyring Secret Service unlocked on
# it ("with") or with no secret service at all ("without"), in a throw-away HOME, so a user's
# own keyring is never touched. The "-no-client" modes also hide libsecret (and the older
# libgnome-keyring), the libraries QtKeychain loads at run time to reach a Secret Service, from
# the command (not from the daemon), as on a machine where they were never installed: an empty
# file of that name comes first on LD_LIBRARY_PATH, so loading it fails.
#   with-secret-service.sh with|without|with-no-client|without-no-client COMMAND...
# Exit 77 with a line saying why when this machine cannot run it.
set -euo pipefail
mode="$1"; shift
skip() { echo "SKIPPED: $*" >&2; exit 77; }
# A missing package is a failure where scripts/install-deps.sh has run (scripts/test.sh says so).
missing() {
    [ -n "${TALLY_DEPS_INSTALLED:-}" ] && { echo "FAILED: $* although install-deps.sh ran" >&2; exit 1; }
    skip "$*"
}
hide_client=""
case "$mode" in
    with | without) ;;
    with-no-client | without-no-client) hide_client=1; mode="${mode%-no-client}" ;;
    *) echo "usage: $0 with|without|with-no-client|without-no-client COMMAND..." >&2; exit 2 ;;
esac
command -v dbus-run-session >/dev/null || missing "dbus-run-session is missing (scripts/install-deps.sh installs dbus)"
home="$(mktemp -d /tmp/tally-keyring.XXXXXX)"
trap 'rm -rf "$home"' EXIT
mkdir -m 700 -p "$home/run" "$home/data" "$home/config" "$home/cache"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data"
export XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
if [ -n "$hide_client" ]; then
    mkdir -p "$home/no-client"
    : >"$home/no-client/libsecret-1.so.0"
    : >"$home/no-client/libgnome-keyring.so.0"
    set -- env LD_LIBRARY_PATH="$home/no-client${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$@"
fi
# A session bus that activates nothing by itself (the system's would start a keyring on demand).
cat >"$home/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$home/run</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
# As root in a container dbus-daemon says "Failed to set fd limit"; harmless, and only stderr.
# dbus-run-session runs as a child (not exec'd), so the trap removes the throw-away HOME.
status=0
if [ "$mode" = with ]; then
    command -v gnome-keyring-daemon >/dev/null ||
        missing "gnome-keyring-daemon is missing (scripts/install-deps.sh installs gnome-keyring)"
    # The daemon forks and stays on the private bus; dbus-run-session ends it with the bus.
    dbus-run-session --config-file="$home/bus.conf" -- bash -c '
        printf "test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
        # The daemon forks; wait until it owns the Secret Service name on the bus.
        for i in $(seq 100); do
            dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && exit_code=0 && break
            sleep 0.05
        done
        [ "${exit_code:-1}" = 0 ] || { echo "gnome-keyring-daemon did not take org.freedesktop.secrets" >&2; exit 1; }
        exec "$@"' bash "$@" || status=$?
else
    dbus-run-session --config-file="$home/bus.conf" -- "$@" || status=$?
fi
exit $status
