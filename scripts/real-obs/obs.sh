#!/usr/bin/env bash
# Runs a real OBS Studio (its 5.x WebSocket server) for tests, inside a network namespace that has
# only loopback up, so nothing OBS tries to reach leaves the machine.
#
#   obs.sh install               install obs-studio, xvfb, nginx, libnginx-mod-rtmp if missing
#   obs.sh start                 start the namespace, Xvfb, an RTMP server on 127.0.0.1:1935 and
#                                two OBS instances: 127.0.0.1:4455 without a password and
#                                127.0.0.1:4456 with the password in $TALLY_OBS_PASSWORD
#   obs.sh exec CMD...           run CMD inside the namespace (with TALLY_OBS_* in its environment)
#   obs.sh stop                  stop everything started, by process id, and delete the namespace
#   obs.sh run CMD...            install, start, exec CMD, stop (also on failure or Ctrl-C);
#                                exits with CMD's status
#
# Exit status 77 (and a line saying why) when this machine cannot run it: not root, no network
# namespaces, or the packages cannot be installed. State lives in $TALLY_OBS_STATE
# (default /tmp/tally-real-obs); only one instance of this script may use a state folder at a time.
# The first install takes about 20 s to a few minutes (obs-studio pulls in ~150 MB); a start about
# 2 s, a stop about 3 s.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# OBS's own settings for the test (global.ini, the profile and the scene collection), copied
# fresh before every start because OBS rewrites them on exit.
config_src="${TALLY_OBS_CONFIG_SRC:-$here/obs-config}"
state="${TALLY_OBS_STATE:-/tmp/tally-real-obs}"
ns_file="$state/netns"
password="${TALLY_OBS_PASSWORD:-tally-test-password}"
port_plain=4455
port_password=4456
skip=77

log() { echo "real-obs: $*" >&2; }
skip_with() { log "SKIPPED: $*"; exit "$skip"; }

cmd_install() {
    local packages=(obs-studio xvfb nginx libnginx-mod-rtmp) missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    [ "$(id -u)" -eq 0 ] || skip_with "installing ${missing[*]} needs root"
    log "installing ${missing[*]} (heavy: obs-studio pulls in about 150 MB)"
    # The package scripts must not start nginx's own service on this machine's interfaces.
    local policy=/usr/sbin/policy-rc.d added_policy=""
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\nexit 101\n' >"$policy" && chmod +x "$policy" && added_policy=1
    fi
    local rc=0
    { apt-get -o DPkg::Lock::Timeout=600 update -q && DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=600 install -y -q \
        --no-install-recommends "${missing[@]}"; } >"${TMPDIR:-/tmp}/tally-real-obs-apt.log" 2>&1 || rc=$?
    [ -n "$added_policy" ] && rm -f "$policy"
    [ $rc -eq 0 ] || skip_with "apt-get failed (see ${TMPDIR:-/tmp}/tally-real-obs-apt.log)"
}

check_machine() {
    [ "$(id -u)" -eq 0 ] || skip_with "network namespaces need root (ip netns add)"
    command -v ip >/dev/null || skip_with "the ip tool (iproute2) is missing"
    local probe="tally-probe-$$"
    if ! ip netns add "$probe" 2>/dev/null; then
        skip_with "this machine cannot create a network namespace (ip netns add failed)"
    fi
    ip netns delete "$probe"
}

free_display() {
    local n
    for n in $(seq 140 199); do
        [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return; }
    done
    log "no free X display number in 140-199"; return 1
}

# Starts CMD inside the namespace in the background; records its pid under NAME.
spawn() {
    local name="$1"; shift
    ip netns exec "$(cat "$ns_file")" "$@" >"$state/$name.log" 2>&1 &
    echo $! >"$state/$name.pid"
}

wait_port() {
    local port="$1" deadline=$((SECONDS + 30))
    until ip netns exec "$(cat "$ns_file")" bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || { log "nothing answers on 127.0.0.1:$port after 30 s"; return 1; }
        sleep 0.1
    done
}

write_obs_config() {
    local home="$1" port="$2" auth="$3"
    mkdir -p "$home/config/obs-studio" "$home/records"
    cp -r "$config_src/global.ini" "$config_src/basic" "$home/config/obs-studio/"
    chmod -R u+w "$home/config"
    sed -i "s|@RECORD_DIR@|$home/records|g" "$home/config/obs-studio/basic/profiles/Untitled/basic.ini"
    local ini="$home/config/obs-studio/global.ini"
    sed -i "s|^ServerPort=4455$|ServerPort=$port|" "$ini"
    if [ "$auth" = yes ]; then
        sed -i -e "s|^AuthRequired=false$|AuthRequired=true|" \
               -e "s|^ServerPassword=.*$|ServerPassword=$password|" "$ini"
    fi
}

start_obs() {
    local name="$1" port="$2" auth="$3" home="$state/$1"
    write_obs_config "$home" "$port" "$auth"
    spawn "$name" env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_RUNTIME_DIR="$home" DISPLAY=":$(cat "$state/display")" LIBGL_ALWAYS_SOFTWARE=1 \
        obs --disable-shutdown-check --disable-updater --multi
}

cmd_start() {
    check_machine
    command -v obs >/dev/null || skip_with "obs-studio is not installed (run: obs.sh install)"
    if [ -e "$ns_file" ]; then log "already started (state in $state); stop it first"; return 1; fi
    mkdir -p "$state"
    local ns="tally-obs-$$"
    ip netns add "$ns"
    echo "$ns" >"$ns_file"
    ip netns exec "$ns" ip link set lo up

    local display; display="$(free_display)"
    echo "$display" >"$state/display"
    # The X socket is abstract only: abstract sockets belong to the network namespace.
    spawn xvfb Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp -nolisten unix

    mkdir -p "$state/nginx"
    cat >"$state/nginx/nginx.conf" <<EOF
load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;
daemon off;
master_process off;
pid $state/nginx/nginx.pid;
error_log $state/nginx/error.log;
events {}
rtmp { server { listen 127.0.0.1:1935; application live { live on; record off; } } }
EOF
    spawn nginx nginx -p "$state/nginx" -e "$state/nginx/error.log" -c "$state/nginx/nginx.conf"
    wait_port 1935

    sleep 0.3   # Xvfb is up long before OBS needs it; this only avoids a race on slow machines
    start_obs obs-plain "$port_plain" no
    start_obs obs-password "$port_password" yes
    wait_port "$port_plain"
    wait_port "$port_password"
    log "started in namespace $ns: OBS on 127.0.0.1:$port_plain (no password) and" \
        "127.0.0.1:$port_password (password), RTMP on 127.0.0.1:1935"
}

# Signals every named process first, then waits for each (OBS takes about 2 s to save and exit),
# killing whatever is still running after 5 s.
stop_all() {
    local signal="$1" name pid i; shift
    local pids=()
    for name in "$@"; do
        [ -e "$state/$name.pid" ] || continue
        pid="$(cat "$state/$name.pid")"
        kill "-$signal" "$pid" 2>/dev/null && pids+=("$name:$pid")
    done
    for entry in "${pids[@]}"; do
        name="${entry%%:*}"; pid="${entry#*:}"
        for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        if kill -0 "$pid" 2>/dev/null; then
            log "$name (pid $pid) did not stop after SIG$signal; killing it"
            kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    for name in "$@"; do rm -f "$state/$name.pid"; done
}

cmd_stop() {
    stop_all INT obs-plain obs-password
    stop_all TERM nginx xvfb
    if [ -e "$ns_file" ]; then
        ip netns delete "$(cat "$ns_file")" 2>/dev/null || true
        rm -f "$ns_file"
    fi
}

cmd_exec() {
    [ -e "$ns_file" ] || { log "not started"; return 1; }
    ip netns exec "$(cat "$ns_file")" env TALLY_OBS_PORT="$port_plain" \
        TALLY_OBS_PASSWORD_PORT="$port_password" TALLY_OBS_PASSWORD="$password" \
        TALLY_OBS_RECORD_DIR="$state/obs-plain/records" "$@"
}

cmd_run() {
    cmd_install
    check_machine
    if [ -z "${TALLY_OBS_STATE:-}" ]; then
        state="$(mktemp -d /tmp/tally-real-obs.XXXXXX)"; ns_file="$state/netns"
    fi
    trap 'run_status=$?; cmd_stop; if [ $run_status -eq 0 ]; then rm -rf "$state"; else log "logs kept in $state"; fi' EXIT
    trap 'exit 130' INT TERM
    cmd_start
    cmd_exec "$@"
}

case "${1:-}" in
    install) cmd_install ;;
    start) cmd_start ;;
    stop) cmd_stop ;;
    exec) shift; cmd_exec "$@" ;;
    run) shift; cmd_run "$@" ;;
    *) sed -n '2,20p' "${BASH_SOURCE[0]}" >&2; exit 2 ;;
esac
