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
peer_at_lumora timeout 30 "$LUMORA" --sniff 4 >"$out" &
sniffer=$!
peer_wait_for 50 grep -q "^listening" "$out" || peer_fail "lumora --sniff did not start listening"
# One frame, sent again while the sniffer listens until a report shows it (at most 10 times):
# OLA may drop or merge frames that come quickly one after another.
frame_seen() { grep -q "  1=1 2=2 3=3$" "$out"; }
sent=0
while [ $sent -lt 10 ] && kill -0 $sniffer 2>/dev/null && ! frame_seen; do
    peer_at_node ola_streaming_client -u 3 -d 1,2,3 || peer_fail "ola_streaming_client failed"
    sent=$((sent + 1))
    peer_wait_for 4 frame_seen || true
done
wait $sniffer || peer_fail "lumora --sniff did not end well"

[ "$(head -n 1 "$out")" = "listening on UDP 6454 (Art-Net) and 5568 (sACN, universes 1–16) for 4 s…" ] ||
    peer_fail "the listening line is not first"
peer_expect_line "$out" "^Art-Net 0:0:3  [0-9]+ pkt/s  from $PEER_NODE_IP  seq [0-9]+  1=1 2=2 3=3$"
peer_expect_line "$out" "^sACN 3  [0-9]+ pkt/s  from .+ @ $PEER_NODE_IP  prio 100 seq [0-9]+  1=1 2=2 3=3$"

# Every packet counts in exactly one report: at least one and never more than the frames sent.
for key in "Art-Net 0:0:3" "sACN 3"; do
    total=$(awk -v key="$key  " 'index($0, key) == 1 { for (i = 1; i < NF; i++) if ($(i + 1) == "pkt/s") n += $i }
        END { print n + 0 }' "$out")
    [ "$total" -ge 1 ] && [ "$total" -le "$sent" ] || peer_fail "$key: $total packets counted, $sent frames sent"
done
# Four reports; once heard, both universes are in every later report, quiet seconds included.
reports=$(awk 'NR > 1 && !/^sACN 3  /' "$out" | wc -l)
[ "$reports" -eq 4 ] || { cat "$out" >&2; peer_fail "$reports reports in 4 s"; }
awk 'NR > 1 && /^Art-Net 0:0:3  / { on = 1 } on && NR > 1 { print }' "$out" >"$PEER_DIR/after.txt"
awk 'NR % 2 == 1 && !/^Art-Net 0:0:3  / || NR % 2 == 0 && !/^sACN 3  / { bad = 1 } END { exit bad }' \
    "$PEER_DIR/after.txt" || peer_fail "a report after the first packets does not list both universes"

peer_expect_olad_alive
echo "sniff: Art-Net and sACN from OLA reported"
