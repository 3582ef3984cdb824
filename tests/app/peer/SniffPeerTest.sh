#!/usr/bin/env bash
# lumora --sniff against OLA sending one universe both as Art-Net (broadcast ArtDmx) and as sACN
# (multicast to 239.255.0.3), fed by ola_streaming_client: both arrive, are counted per universe
# and show the sender, the detail and the latest slot values; quiet seconds keep the universe listed.
# Usage: SniffPeerTest.sh /path/to/lumora
LUMORA=$1
source "$(dirname "$0")/ola_peer.sh"
# OLA universe 3 goes out on the first Art-Net output port (0:0:3) and the first E1.31 port (sACN 3).
peer_start "2-1-O-0 = 3" "11-1-O-0 = 3"

out=$PEER_DIR/sniff.txt
peer_at_lumora timeout 30 "$LUMORA" --sniff 3 >"$out" &
sniffer=$!
peer_wait_for 50 grep -q "^listening" "$out" || peer_fail "lumora --sniff did not start listening"
for frame in 255,128,0,0,7 1,2,3; do
    peer_at_node ola_streaming_client -u 3 -d $frame || peer_fail "ola_streaming_client failed"
done
wait $sniffer || peer_fail "lumora --sniff did not end well"

peer_expect_line "$out" "^listening on UDP 6454 \(Art-Net\) and 5568 \(sACN, universes 1–16\) for 3 s…$"
[ "$(head -n 1 "$out" | cut -c1-9)" = "listening" ] || peer_fail "the listening line is not first"
peer_expect_line "$out" "^Art-Net 0:0:3  [0-9]+ pkt/s  from $PEER_NODE_IP  seq [0-9]+  1=1 2=2 3=3$"
peer_expect_line "$out" "^sACN 3  [0-9]+ pkt/s  from .+ @ $PEER_NODE_IP  prio 100 seq [0-9]+  1=1 2=2 3=3$"

# Every packet counts in exactly one report (OLA may merge two quick frames into one packet).
for key in "Art-Net 0:0:3" "sACN 3"; do
    total=$(awk -v key="$key  " 'index($0, key) == 1 { for (i = 1; i < NF; i++) if ($(i + 1) == "pkt/s") n += $i }
        END { print n + 0 }' "$out")
    [ "$total" -ge 1 ] && [ "$total" -le 2 ] || peer_fail "$key: $total packets counted for 2 frames sent"
done
# Once heard, a universe stays listed in every later report, the last one included.
tail -n 2 "$out" >"$PEER_DIR/last.txt"
peer_expect_line "$PEER_DIR/last.txt" "^Art-Net 0:0:3  "
peer_expect_line "$PEER_DIR/last.txt" "^sACN 3  "
[ "$(grep -c "^sACN 3  " "$out")" -eq 3 ] || peer_fail "sACN 3 is not in each of the three reports"

peer_expect_olad_alive
echo "sniff: Art-Net and sACN from OLA reported"
