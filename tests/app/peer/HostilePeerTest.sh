#!/usr/bin/env bash
# The terminal tools against hostile peers on a lighting network as it is often set up: two
# network namespaces joined by a veth pair, static addresses, no default route and no multicast
# route (so a multicast join with the any-address fails).
#  - A fake Art-Net node (hostile_node.py) claims lumora's own address, lists broadcast UIDs and a
#    device whose footprint runs past the universe: the node is listed where it sent from, no
#    broadcast UID is asked, and the footprint stops at 512.
#  - sACN multicast on universe 1 reaches --sniff through its per-interface join; packets on
#    universe 0 or with priority 255 are not listed.
#  - A second tool cannot take the Art-Net port from the first: it says which port is held and
#    ends with a non-zero status.
# Usage: HostilePeerTest.sh /path/to/lumora
set -euo pipefail
LUMORA=$1
HERE=$(cd "$(dirname "$0")" && pwd)
NODE_IP=169.254.20.1
LUMORA_IP=169.254.20.2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || fail "peer tests need root to make network namespaces"
command -v python3 >/dev/null || fail "python3 is not installed"

DIR=$(mktemp -d /tmp/lumora-hostile.XXXXXX)
NS_NODE=lumora-hostile-$$-node
NS_LUMORA=lumora-hostile-$$-lumora
cleanup() {
    local status=$?
    set +e
    for pid in $(ip netns pids "$NS_NODE" 2>/dev/null) $(ip netns pids "$NS_LUMORA" 2>/dev/null); do
        kill "$pid" 2>/dev/null
    done
    ip netns del "$NS_NODE" 2>/dev/null
    ip netns del "$NS_LUMORA" 2>/dev/null
    rm -rf "$DIR"
    exit $status
}
trap cleanup EXIT
ip netns add "$NS_NODE" || fail "cannot make a network namespace"
ip netns add "$NS_LUMORA" || fail "cannot make a network namespace"
ip link add lhn$$ netns "$NS_NODE" type veth peer name lhl$$ netns "$NS_LUMORA" || fail "cannot make a veth pair"
ip -n "$NS_NODE" addr add $NODE_IP/24 brd + dev lhn$$
ip -n "$NS_LUMORA" addr add $LUMORA_IP/24 brd + dev lhl$$
for ns in "$NS_NODE" "$NS_LUMORA"; do ip -n "$ns" link set lo up; done
ip -n "$NS_NODE" link set lhn$$ up multicast on
ip -n "$NS_LUMORA" link set lhl$$ up multicast on

at_node() { ip netns exec "$NS_NODE" "$@"; }
at_lumora() {
    ip netns exec "$NS_LUMORA" env XDG_CONFIG_HOME="$DIR/xdg/config" XDG_DATA_HOME="$DIR/xdg/data" \
        XDG_CACHE_HOME="$DIR/xdg/cache" "$@"
}
expect_line() {
    grep -Eq -- "$2" "$1" || {
        echo "--- output" >&2
        cat "$1" >&2
        fail "no line matches: $2"
    }
}
wait_for() {  # at most $1 tries, 0.1 s apart
    local tries=$1
    shift
    for _ in $(seq 1 "$tries"); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    return 1
}

# --- discover against the fake node
log=$DIR/node.log
at_node python3 "$HERE/hostile_node.py" --bind $NODE_IP --claim $LUMORA_IP --log "$log" --seconds 60 &
node=$!
wait_for 50 grep -q ready "$log" || fail "the fake node did not start"
out=$DIR/discover.txt
at_lumora timeout 60 "$LUMORA" --discover 1 >"$out" || fail "lumora --discover did not end well"
expect_line "$out" "^• $NODE_IP  Hostile — Hostile box$"
if grep -q "^• $LUMORA_IP " "$out"; then fail "a node was listed at the address it claimed"; fi
expect_line "$out" "^• RDM 7A70:00000001  via $NODE_IP on 0:0:0$"
expect_line "$out" "^    address 500–512, 512 channels, mode 1 of 1, Fixture$"
if grep -q "FFFFFFFF" "$out"; then fail "a broadcast UID was reported as a device"; fi
grep -q "^GET 7A70:00000001 0x0060$" "$log" || fail "the device was not asked for DEVICE_INFO"
if grep -q "FFFFFFFF" "$log"; then fail "a request went to a broadcast UID: $(grep FFFFFFFF "$log" | head -1)"; fi
if grep -Eq "^(SET|0x)" "$log"; then fail "discovery sent something other than a GET"; fi
kill -0 $node 2>/dev/null || fail "the fake node died"
kill $node
wait $node 2>/dev/null || true

# --- sniff: sACN multicast on a network without routes, and what it must not list
out=$DIR/sniff.txt
# Ten seconds: the second tool below runs inside the window even on a loaded machine.
at_lumora timeout 30 "$LUMORA" --sniff 10 >"$out" &
sniffer=$!
wait_for 50 grep -q "^listening" "$out" || fail "lumora --sniff did not start listening"
if grep -q "no network let" "$out"; then fail "the sniffer could not join its groups: $(cat "$out")"; fi

# A second tool while the sniffer holds the Art-Net port.
second=$DIR/second.txt
if at_lumora timeout 30 "$LUMORA" --discover 0 >"$second"; then fail "a tool that could not run ended with status 0"; fi
expect_line "$second" "^can't open UDP 6454: another program is using UDP port 6454"

at_node python3 - "$NODE_IP" <<'PY'
import socket, struct, sys, uuid
source = sys.argv[1]

def packet(universe, priority, value):
    slots = bytes([value])
    total = 126 + len(slots)
    def layer(length):
        return struct.pack(">H", 0x7000 | length)
    return (struct.pack(">HH", 0x0010, 0) + b"ASC-E1.17\x00\x00\x00" + layer(total - 16) + struct.pack(">I", 4)
            + uuid.uuid4().bytes + layer(total - 38) + struct.pack(">I", 2) + b"Hostile".ljust(64, b"\x00")
            + struct.pack(">BHBBH", priority, 0, 1, 0, universe) + layer(total - 115)
            + bytes([0x02, 0xA1]) + struct.pack(">HHH", 0, 1, len(slots) + 1) + b"\x00" + slots)

s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(source))
s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
for _ in range(5):
    s.sendto(packet(1, 100, 7), ("239.255.0.1", 5568))
    s.sendto(packet(0, 100, 8), ("239.255.0.1", 5568))  # on a group the sniffer joined
    s.sendto(packet(2, 255, 9), ("239.255.0.2", 5568))
PY
wait $sniffer || fail "lumora --sniff did not end well"
expect_line "$out" "^sACN 1  [0-9]+ pkt/s  from Hostile @ $NODE_IP  prio 100 seq 1  1=7$"
if grep -Eq "^sACN (0|2) " "$out"; then fail "a packet E1.31 does not allow was listed: $(grep -E '^sACN (0|2) ' "$out")"; fi

echo "hostile: node address, broadcast UIDs, footprint, per-interface joins, held port and statuses hold"
