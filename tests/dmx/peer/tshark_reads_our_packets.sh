#!/usr/bin/env bash
# Wireshark's dissectors must read what the console sends. In a private network namespace (so no
# other program's Art-Net or sACN traffic mixes in, and none of ours leaks out), the sample sender
# puts ArtDmx, ArtPoll, sACN and ArtRdm packets on a veth interface while tshark captures them; then
# tshark dissects the capture and the fields are checked. Exit 77 skips (no tshark, no namespace).
#   tshark_reads_our_packets.sh PATH-TO-dmx_wire_samples
set -euo pipefail
sender="$1"
command -v tshark >/dev/null || { echo "skip: tshark is not installed"; exit 77; }
if [ -z "${LUMORA_PEER_NETNS:-}" ]; then
  unshare -n true 2>/dev/null || { echo "skip: no private network namespace"; exit 77; }
  exec unshare -n env LUMORA_PEER_NETNS=1 "$0" "$@"
fi

ip link set lo up
ip link add va type veth peer name vb
ip addr add 10.7.7.1/24 broadcast 10.7.7.255 dev va
ip link set va up
ip link set vb up
# A veth takes a send the system cuts into datagrams whole, where a network card without
# segmentation offload gets the datagrams: with one segment at most, the capture sees the wire's.
ip link set dev va gso_max_segs 1
# The node's address answers no ARP, so give it a fixed neighbour entry: unicasts leave at once.
ip neigh replace 10.7.7.2 lladdr "$(ip -o link show vb | sed -E 's/.*link\/ether ([0-9a-f:]+).*/\1/')" dev va nud permanent

work="$(mktemp -d)"
tshark_pid=""
cleanup() {
  [ -n "$tshark_pid" ] && kill "$tshark_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Three frames of three ArtDmx and two sACN, one ArtPoll, two ArtRdm, three stream ends per sACN route.
expected=24
timeout 60 tshark -i va -f 'udp port 6454 or udp port 5568' -c "$expected" -w "$work/capture.pcapng" 2>"$work/tshark.log" &
tshark_pid=$!
# "Capturing on" comes before the capture is live; on a busy machine the packets would go unseen.
for _ in $(seq 1 600); do
  grep -q "Capture started" "$work/tshark.log" && break
  kill -0 "$tshark_pid" 2>/dev/null || { cat "$work/tshark.log"; echo "FAIL: tshark did not start"; exit 1; }
  sleep 0.05
done
grep -q "Capture started" "$work/tshark.log" || { echo "FAIL: tshark never started capturing"; exit 1; }

"$sender" 10.7.7.2

# tshark stops by itself once every packet is in; the timeout above bounds the wait.
wait "$tshark_pid" || true
tshark_pid=""

# A filter or field tshark does not know stops the script (set -e), so no check passes vacuously.
dissect() {
  local out
  out="$(tshark -r "$work/capture.pcapng" --enable-heuristic acn -o acn.dmx_enable:TRUE "$@" 2>"$work/dissect.log")" ||
    { cat "$work/dissect.log"; echo "FAIL: tshark $*"; exit 1; }
  printf '%s\n' "$out"
}
count() {
  local out
  out="$(dissect -Y "$1")"
  printf '%s' "$out" | grep -c . || true
}
fields() {
  local filter="$1"
  shift
  local args=() out
  for f in "$@"; do args+=(-e "$f"); done
  out="$(dissect -Y "$filter" -T fields -E separator='|' "${args[@]}")"
  printf '%s\n' "$out"
}

failures=0
expect() {
  local what="$1" expected="$2" actual="$3"
  if [ "$expected" != "$actual" ]; then
    echo "FAIL: $what"
    echo "  expected: $(printf '%q' "$expected")"
    echo "  actual:   $(printf '%q' "$actual")"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

expect "every packet is Art-Net or sACN" "$expected" "$(count 'artnet || acn')"
expect "nothing malformed or warned about" "0" "$(count '_ws.malformed || _ws.expert.severity >= 6291456')"

expect "ArtPoll" "0x2000|10.7.7.255" "$(fields 'artnet.header.opcode == 0x2000' artnet.header.opcode ip.dst)"

expect "ArtDmx: sequence, universe, length, destination, UDP length" \
"1|291|512|10.7.7.2|538
1|5|100|10.7.7.255|126
1|6|60|10.7.7.255|86
2|291|512|10.7.7.2|538
2|5|100|10.7.7.255|126
2|6|60|10.7.7.255|86
3|291|512|10.7.7.2|538
3|5|100|10.7.7.255|126
3|6|60|10.7.7.255|86" \
  "$(fields 'artnet.header.opcode == 0x5000' artnet.output.sequence artnet.output.universe artnet.output.length ip.dst udp.length)"

# The two broadcasts of a frame may leave as one send: each must still hold its own slots.
slots() {
  local first=$1 step=$2 count=$3 out="" i
  for ((i = 0; i < count; ++i)); do out+=$(printf '%02x' $(((first + step * i) % 256))); done
  printf '%s' "$out"
}
expect "ArtDmx slots of the broadcasts in the last frame" \
"$(slots 255 -1 100)
$(slots 2 7 60)" \
  "$(fields 'artnet.header.opcode == 0x5000 && artnet.output.sequence == 3 && ip.dst == 10.7.7.255' udp.payload | cut -c37-)"

expect "sACN: universe, sequence, priority, count, options, source name, CID, destination" \
"7|1|150|513|0|Lumora — Hauptbühne ✓|6f1c0b9e-4c1e-4a55-9d0b-9e3c1a2b3c4d|239.255.0.7
300|1|0|101|0|Lumora — Hauptbühne ✓|6f1c0b9e-4c1e-4a55-9d0b-9e3c1a2b3c4d|10.7.7.2
7|2|150|513|0|Lumora — Hauptbühne ✓|6f1c0b9e-4c1e-4a55-9d0b-9e3c1a2b3c4d|239.255.0.7
300|2|0|101|0|Lumora — Hauptbühne ✓|6f1c0b9e-4c1e-4a55-9d0b-9e3c1a2b3c4d|10.7.7.2
7|3|150|513|0|Lumora — Hauptbühne ✓|6f1c0b9e-4c1e-4a55-9d0b-9e3c1a2b3c4d|239.255.0.7
300|3|0|101|0|Lumora — Hauptbühne ✓|6f1c0b9e-4c1e-4a55-9d0b-9e3c1a2b3c4d|10.7.7.2" \
  "$(fields 'acn.dmx.universe && !(acn.dmx.options & 0x40)' acn.dmx.universe acn.dmx.seq_number acn.dmx.priority acn.dmx.count acn.dmx.options acn.dmx.source_name acn.cid ip.dst)"

expect "sACN stream ends: three per universe, terminated, sequence going on" \
"7|4|64
7|5|64
7|6|64
300|4|64
300|5|64
300|6|64" \
  "$(fields 'acn.dmx.options & 0x40' acn.dmx.universe acn.dmx.seq_number acn.dmx.options)"

# Checksum status 1 is Wireshark's "Good" (the checksum reads "[correct]").
expect "ArtRdm: net, address, command class, parameter, data length, transaction, label, checksum" \
"0x01|0x23|0x20|0x0060|0||5|1|10.7.7.2
0x01|0x23|0x30|0x0082|6|Spot 1|6|1|10.7.7.2" \
  "$(fields 'artnet.header.opcode == 0x8300' artnet.rdm.net artnet.rdm.address rdm.cc rdm.pid rdm.pdl rdm.pd.device_label rdm.tn rdm.checksum.status ip.dst)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; the dissection:"
  dissect -V -Y "artnet.header.opcode == 0x8300" | grep -iE "checksum|command class|parameter" || true
  exit 1
fi
