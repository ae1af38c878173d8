#!/bin/sh
# Runs the pinger's tests again inside a network namespace of their own, where unprivileged
# ICMP sockets are allowed to every group, so the SOCK_DGRAM path is tested too. Only the new
# namespace's loopback exists there. Exits 77 (skipped) when no namespace can be made (it
# needs CAP_SYS_ADMIN) or its ping_group_range cannot be set.
binary="$1"
unshare -n true 2>/dev/null || { echo "skipped: cannot make a network namespace here"; exit 77; }
exec unshare -n sh -c '
    ip link set lo up || exit 77
    sysctl -qw net.ipv4.ping_group_range="0 2147483647" || exit 77
    TALLY_EXPECT_ICMP_SOCKET=unprivileged exec "$0" --gtest_filter="IcmpPinger.LoopbackAddressesAnswer:IcmpPinger.ARealSweep*"
' "$binary"
