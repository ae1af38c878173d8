#!/usr/bin/env bash
# Runs a command on a private D-Bus session bus, with a gnome-keyring Secret Service unlocked on
# it ("with") or with no secret service at all ("without"), in a throw-away HOME.
#   with-secret-service.sh with|without COMMAND...
set -euo pipefail
mode="$1"; shift
command -v dbus-run-session >/dev/null || { echo "SKIPPED: dbus-run-session is missing" >&2; exit 77; }
home="$(mktemp -d /tmp/tally-keyring.XXXXXX)"
trap 'rm -rf "$home"' EXIT
mkdir -m 700 -p "$home/run"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data"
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
if [ "$mode" = with ]; then
    command -v gnome-keyring-daemon >/dev/null || { echo "SKIPPED: gnome-keyring-daemon is missing" >&2; exit 77; }
    # The daemon forks and stays on the private bus; dbus-run-session ends it with the bus.
    exec dbus-run-session --config-file="$home/bus.conf" -- bash -c '
        printf "test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
        # The daemon forks; wait until it owns the Secret Service name on the bus.
        for i in $(seq 100); do
            dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
            sleep 0.05
        done
        exec "$@"' bash "$@"
fi
exec dbus-run-session --config-file="$home/bus.conf" -- "$@"
