#!/usr/bin/env bash
# The Output tab's nodes list against OLA as a real Art-Net node in a network namespace: after
# "Find Art-Net nodes" the node shows with its name, address and output port.
# Usage: nodes_peer_test.sh /path/to/settings_nodes_peer
PROGRAM=$1
source "$(dirname "$0")/../../app/peer/ola_peer.sh"
peer_start "1-1-O-0 = 1" "2-1-I-0 = 1"

out=$PEER_DIR/nodes.txt
peer_at_lumora timeout 60 "$PROGRAM" "OLA peer — $PEER_NODE_IP" >"$out" || {
    cat "$out" >&2
    peer_fail "the nodes list did not show OLA's node"
}
peer_expect_line "$out" "^OLA peer — $PEER_NODE_IP$"
peer_expect_line "$out" "^Outputs .*0:0:1"
peer_expect_line "$out" "^Port 6454 open · [0-9]+ packets sent$"
peer_expect_olad_alive
echo "nodes list shows OLA's node"
