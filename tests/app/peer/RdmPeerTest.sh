#!/usr/bin/env bash
# lumora --rdm against OLA as an Art-Net node whose port 0:0:0 carries the Dummy plugin's RDM
# responders: a GET of DEVICE_INFO comes back as an ACK whose data OLA's own RDM client agrees
# with, a device that is not there gives no reply, and words that do not read send nothing.
# Usage: RdmPeerTest.sh /path/to/lumora
LUMORA=$1
source "$(dirname "$0")/ola_peer.sh"
# OLA universe 0 puts the node's first Art-Net port at address 0:0:0, where --rdm sends.
peer_start "1-1-O-0 = 0" "2-1-I-0 = 0"
peer_wait_for 100 peer_at_node ola_rdm_discover -u 0 || peer_fail "OLA's responders are not there"
uid=7a70:ffffff00

out=$PEER_DIR/rdm.txt
peer_at_lumora timeout 30 "$LUMORA" --rdm $PEER_NODE_IP get $uid 0x0060 >"$out" || peer_fail "lumora --rdm failed"
peer_expect_line "$out" "^GET ack  data: ([0-9A-F]{2} ){18}[0-9A-F]{2}$"

# DEVICE_INFO as OLA reads it: model, footprint, personality and start address, big-endian.
info=$(peer_at_node ola_rdm_get -u 0 --uid $uid device_info)
field() { echo "$info" | awk -F': ' -v name="$1" '$1 == name { print $2 }'; }
expected=$(printf "01 00 %02X %02X .. .. .. .. .. .. %02X %02X %02X %02X %02X %02X" \
    $(($(field "Device Model") >> 8)) $(($(field "Device Model") & 255)) \
    $(($(field "DMX Footprint") >> 8)) $(($(field "DMX Footprint") & 255)) \
    "$(field "Current Personality")" "$(field "Personality Count")" \
    $(($(field "DMX Start Address") >> 8)) $(($(field "DMX Start Address") & 255)))
peer_expect_line "$out" "^GET ack  data: $expected "

# A label, as text.
peer_at_lumora timeout 30 "$LUMORA" --rdm $PEER_NODE_IP get $uid 81 >"$out"
label=$(peer_at_node ola_rdm_get -u 0 --uid $uid manufacturer_label)
hex=$(printf '%s' "$label" | od -An -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//' | tr 'a-f' 'A-F')
peer_expect_line "$out" "^GET ack  data: $hex$"

# A parameter the device does not know is refused with its reason.
peer_at_lumora timeout 30 "$LUMORA" --rdm $PEER_NODE_IP get $uid 0x7fe0 >"$out"
peer_expect_line "$out" "^GET nackReason — unknown parameter  data: 00 00$"

# Nobody answers for a device that is not there.
peer_at_lumora timeout 30 "$LUMORA" --rdm $PEER_NODE_IP get 7a70:00000099 0x0060 >"$out"
peer_expect_line "$out" "^no reply$"

# The Dummy moving light takes a new label; malformed data sends nothing, so it keeps its own.
settable=7a70:ffffff02
before=$(peer_at_node ola_rdm_get -u 0 --uid $settable device_label)
if peer_at_lumora timeout 30 "$LUMORA" --rdm $PEER_NODE_IP set $settable 0x0082 4c756d6f7 >"$out"; then
    peer_fail "refused words ended with status 0"
fi
peer_expect_line "$out" "^usage: --rdm NODE-IP get\|set MMMM:DDDDDDDD PID \[hexdata\]$"
[ "$(peer_at_node ola_rdm_get -u 0 --uid $settable device_label)" = "$before" ] || peer_fail "the label changed"

# The word in capitals is a SET too, and the reply line says so.
peer_at_lumora timeout 30 "$LUMORA" --rdm $PEER_NODE_IP SET $settable 0x0082 4c756d6f7261 >"$out"
peer_expect_line "$out" "^SET ack  data: $"
[ "$(peer_at_node ola_rdm_get -u 0 --uid $settable device_label)" = "Lumora" ] || peer_fail "the SET did not arrive"

peer_expect_olad_alive
echo "rdm: GET, NACK, SET and no-reply answered as OLA says"
