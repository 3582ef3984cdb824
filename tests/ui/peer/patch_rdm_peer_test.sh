#!/usr/bin/env bash
# The patch window's RDM tab and device card against OLA as an Art-Net node whose port 0:0:0 carries
# the Dummy plugin's RDM responders: discovery lists the devices, a card's Set moves the moving
# light to a new start address (and the fixture patched at the old one with it) and reads it back,
# Identify goes on and off, and the label arrives; OLA's own RDM client agrees with each.
# Usage: patch_rdm_peer_test.sh /path/to/patch_rdm_peer
PROGRAM=$1
source "$(dirname "$0")/../../app/peer/ola_peer.sh"
peer_start "1-1-O-0 = 0" "2-1-I-0 = 0"
peer_wait_for 100 peer_at_node ola_rdm_discover -u 0 || peer_fail "OLA's responders are not there"
uid=7a70:ffffff02
said=$(peer_at_node ola_rdm_get -u 0 --uid $uid dmx_start_address)
old=$(echo "$said" | awk -F': ' '/[Aa]ddress/ { print $2 }')
[ -n "$old" ] || peer_fail "OLA does not say the moving light's start address: $said"
new=$((old == 40 ? 41 : 40))

out=$PEER_DIR/patch-rdm.txt
peer_at_lumora timeout 90 "$PROGRAM" $uid "$old" $new "Lumora peer" >"$out" 2>"$PEER_DIR/patch-rdm.log" || {
    cat "$out" >&2
    grep -v propagateSizeHints "$PEER_DIR/patch-rdm.log" | tail -n 20 >&2
    peer_fail "the RDM tab did not get through its steps"
}
# Every device OLA discovers on the port has a card; the moving light's says where it is.
count=$(peer_at_node ola_rdm_discover -u 0 | grep -c ':')
peer_expect_line "$out" "^devices: $count$"
peer_expect_line "$out" "7A70:FFFFFF02 · node $PEER_NODE_IP · Art-Net 0:0:0 \(universe 1\)"
peer_expect_line "$out" "^address acknowledged: $new$"
peer_expect_line "$out" "^read back: $new$"
peer_expect_line "$out" "^patched fixture at: $new$"
peer_expect_line "$out" "^undo: .+"
peer_expect_line "$out" "^identify: on$"
peer_expect_line "$out" "^identify: off$"
peer_expect_line "$out" "^label: Lumora peer$"

# What the device itself says now.
said=$(peer_at_node ola_rdm_get -u 0 --uid $uid dmx_start_address)
echo "$said" | grep -Eq "[Aa]ddress: $new$" || peer_fail "OLA reads another start address: $said"
said=$(peer_at_node ola_rdm_get -u 0 --uid $uid identify_device)
echo "$said" | grep -Eiq "identify.*: (0|off|false)$" || peer_fail "the device still identifies: $said"
[ "$(peer_at_node ola_rdm_get -u 0 --uid $uid device_label)" = "Lumora peer" ] || peer_fail "OLA reads another label"
cat "$out"
peer_expect_olad_alive
echo "patch window: RDM devices listed, address set and read back, identify toggled, label set"
