#!/usr/bin/env bash
# lumora --discover against OLA as an Art-Net node with the Dummy plugin's RDM responders on
# Art-Net port 0:0:1: the node is listed, every responder is reported, and what lumora reads of
# a device agrees with OLA's own RDM client.
# Usage: DiscoverPeerTest.sh /path/to/lumora
LUMORA=$1
source "$(dirname "$0")/ola_peer.sh"
peer_start "1-1-O-0 = 1" "2-1-I-0 = 1"
peer_wait_for 100 peer_at_node ola_rdm_discover -u 1 || peer_fail "OLA's responders are not there"

out=$PEER_DIR/discover.txt
peer_at_lumora timeout 120 "$LUMORA" --discover 1 >"$out" || peer_fail "lumora --discover did not end well"

peer_expect_line "$out" "^ArtPoll on every network: lpl$$ · $PEER_LUMORA_IP → $PEER_BROADCAST…$"
peer_expect_line "$out" "^• $PEER_NODE_IP  OLA peer — OLA peer for lumora$"
peer_expect_line "$out" "^    node, ESTA 0x[0-9A-F]{4}, OEM 0x[0-9A-F]{4}, MAC ([0-9a-f]{2}:){5}[0-9a-f]{2}, RDM yes$"
peer_expect_line "$out" "^    outputs: .*0:0:1"
peer_expect_line "$out" "^RDM table request for .*0:0:1.*…$"

# OLA's Dummy responders: UIDs 7a70:ffffff00 and up, all behind port 0:0:1.
uids=$(peer_at_node ola_rdm_discover -u 1)
[ "$(echo "$uids" | wc -l)" -ge 6 ] || peer_fail "OLA reports fewer responders than configured: $uids"
for uid in $uids; do
    text=$(printf "%04X:%08X" $((16#${uid%%:*})) $((16#${uid##*:})))
    peer_expect_line "$out" "^• RDM $text  via $PEER_NODE_IP on 0:0:1$"
done

# The first responder as OLA itself reads it.
first=7a70:ffffff00
manufacturer=$(peer_at_node ola_rdm_get -u 1 --uid $first manufacturer_label)
model=$(peer_at_node ola_rdm_get -u 1 --uid $first device_model_description)
footprint=$(peer_at_node ola_rdm_get -u 1 --uid $first device_info | awk -F': ' '/DMX Footprint/ { print $2 }')
personality=$(peer_at_node ola_rdm_get -u 1 --uid $first device_info | awk -F': ' '/Current Personality/ { print $2 }')
count=$(peer_at_node ola_rdm_get -u 1 --uid $first device_info | awk -F': ' '/Personality Count/ { print $2 }')
report=$(awk '/^• RDM 7A70:FFFFFF00 /{ on = 1; print; next } /^• /{ on = 0 } on' "$out")
echo "$report" >"$PEER_DIR/first.txt"
peer_expect_line "$PEER_DIR/first.txt" "^    $manufacturer $model  label: .*  software: "
peer_expect_line "$PEER_DIR/first.txt" "^    address [0-9]+(–[0-9]+)?, $footprint channels, mode $personality of $count"
peer_expect_line "$PEER_DIR/first.txt" "^    supports: (0x[0-9A-F]{4} ?)+$"

peer_expect_olad_alive
echo "discover: OLA node and $(echo "$uids" | wc -l) RDM devices found"
