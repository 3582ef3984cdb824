#!/usr/bin/env bash
# An address added without a broadcast address (`ip addr add 169.254.79.5/24 dev va`, no `brd`):
# `lumora --demo`, broadcasting its output, sends its ArtDmx to the subnet's broadcast address
# (169.254.79.255), where nodes hear it, never to its own address.
# Usage: NoBroadcastAddressPeerTest.sh /path/to/lumora
set -uo pipefail
. "$(dirname "$0")/peer_namespace.sh"
LUMORA=$1
[ "$(id -u)" -eq 0 ] || fail "needs root to make a network namespace"
for tool in tshark unshare ip; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (Debian packages tshark, util-linux, iproute2)"
done
peer_namespace NO_BROADCAST_PEER_NS "$@"
peer_workdir LUMORA_PID:KILL TSHARK_PID:TERM

ip link add va type veth peer name vb
ip addr add 169.254.79.5/24 dev va
ip link set va up
ip link set vb up
ip -o -4 addr show dev va | grep -q " brd " && fail "the address has a broadcast address: $(ip -o -4 addr show dev va)"

# Loopback too: a send to the console's own address goes there.
timeout 60 tshark -i va -i lo -c 6 -f 'udp port 6454' -w "$DIR/demo.pcap" 2>"$DIR/tshark.err" &
TSHARK_PID=$!
wait_for 100 grep -q Capturing "$DIR/tshark.err" || fail "tshark did not start capturing"
mkdir -p "$DIR/home" "$DIR/run"
chmod 700 "$DIR/run"
env -i PATH="$PATH" HOME="$DIR/home" XDG_DATA_HOME="$DIR/home/.local/share" XDG_CONFIG_HOME="$DIR/home/.config" \
    XDG_CACHE_HOME="$DIR/home/.cache" XDG_RUNTIME_DIR="$DIR/run" QT_QPA_PLATFORM=offscreen \
    "$LUMORA" --demo >"$DIR/demo.out" 2>"$DIR/demo.err" &
LUMORA_PID=$!
# The capture ends by itself after six packets (or a minute).
wait "$TSHARK_PID" 2>/dev/null; TSHARK_PID=
kill -TERM "$LUMORA_PID"; wait "$LUMORA_PID" 2>/dev/null; LUMORA_PID=

sent=$(tshark -r "$DIR/demo.pcap" -Y 'artnet.header.opcode == 0x5000' -T fields -e ip.src -e ip.dst 2>/dev/null | sort -u)
[ -n "$sent" ] || fail "no ArtDmx from the demo"
[ "$sent" = "169.254.79.5	169.254.79.255" ] || fail "ArtDmx went elsewhere than the subnet's broadcast address: $sent"
echo "no broadcast address: ArtDmx to 169.254.79.255"
