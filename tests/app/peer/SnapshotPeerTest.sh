#!/usr/bin/env bash
# `lumora --snapshot` draws its pictures without a word on the network: in a namespace of its own
# with a LAN on a veth pair (an address, a broadcast address, a default route and multicast, so
# that anything sent would leave), a capture of the whole run holds no packet. The capture is
# proved live at the end with one datagram of the test's own.
# Usage: SnapshotPeerTest.sh /path/to/lumora
set -uo pipefail
. "$(dirname "$0")/peer_namespace.sh"
LUMORA=$1
[ "$(id -u)" -eq 0 ] || fail "needs root to make a network namespace"
for tool in dumpcap tshark unshare ip; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (Debian packages tshark, util-linux, iproute2)"
done
peer_namespace SNAPSHOT_PEER_NS "$@"
peer_workdir CAPTURE_PID:TERM

ip link add va type veth peer name vb
# IPv6 off: the kernel's own router and listener messages would fill the capture.
for dev in all default; do sysctl -qw net.ipv6.conf.$dev.disable_ipv6=1; done
ip addr add 169.254.78.1/24 brd + dev va
ip link set va up multicast on
ip link set vb up
ip route add default via 169.254.78.2 dev va
ip route add 224.0.0.0/4 dev va
# A neighbour that never answers ARP: a datagram to it leaves at once.
ip neigh add 169.254.78.9 lladdr 02:00:00:00:00:09 dev va

dumpcap -q -i va -i lo -w "$DIR/run.pcapng" 2>"$DIR/dumpcap.err" &
CAPTURE_PID=$!
wait_for 100 grep -q "Capturing on" "$DIR/dumpcap.err" || fail "dumpcap did not start capturing"

mkdir -p "$DIR/home" "$DIR/run" "$DIR/shots"
chmod 700 "$DIR/run"
env -i PATH="$PATH" HOME="$DIR/home" XDG_DATA_HOME="$DIR/home/.local/share" \
    XDG_CONFIG_HOME="$DIR/home/.config" XDG_CACHE_HOME="$DIR/home/.cache" XDG_RUNTIME_DIR="$DIR/run" \
    timeout 600 "$LUMORA" --snapshot "$DIR/shots" >"$DIR/snapshot.out" 2>"$DIR/snapshot.err" ||
    fail "lumora --snapshot did not end with 0"
grep -q "^wrote .*/window.png$" "$DIR/snapshot.out" || fail "the run wrote no main window picture"
grep -q "^wrote .*/settings-screens.png$" "$DIR/snapshot.out" || fail "the run wrote no Screens tab picture"

# The capture's own proof that it hears: one datagram out of the veth, then stop.
echo "snapshot peer test" >/dev/udp/169.254.78.9/6454 || fail "the test's own datagram could not be sent"
wait_for 100 sh -c "tshark -r '$DIR/run.pcapng' -Y 'udp.dstport == 6454 && ip.dst == 169.254.78.9' 2>/dev/null | grep -q ." ||
    fail "the capture did not hear the test's own datagram"
kill -TERM "$CAPTURE_PID"; wait "$CAPTURE_PID" 2>/dev/null; CAPTURE_PID=

others=$(tshark -r "$DIR/run.pcapng" -Y 'not (ip.dst == 169.254.78.9 && udp.dstport == 6454)' 2>/dev/null)
[ -z "$others" ] || fail "the snapshot run put packets on the network:
$others"
echo "snapshot: $(grep -c '^wrote ' "$DIR/snapshot.out") pictures, nothing on the wire"
