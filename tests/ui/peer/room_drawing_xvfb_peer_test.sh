#!/usr/bin/env bash
# The "Draw the Room" window on a real X server, in network and mount namespaces of its own: a room
# and a stage drawn with real clicks and the Return key, a width typed, Done and one Undo
# (RoomDrawingXvfbPeer.cpp). ROOM_XVFB_SHOTS=DIR keeps its screenshots.
# Usage: room_drawing_xvfb_peer_test.sh /path/to/room_drawing_xvfb_peer
set -uo pipefail
PEER=$1
. "$(dirname "$0")/xvfb_desktop.sh"
xvfb_desktop_enter ROOM_XVFB_NS ROOM_XVFB_SHOTS -- "$@"
xvfb_desktop_start

in_desktop LUMORA_PEER_SHOTS="$DIR/shots" timeout -s KILL 90 "$PEER" >"$DIR/peer.out" 2>"$DIR/peer.err"
STATUS=$?
grep -E '^(ok|FAIL):' "$DIR/peer.err"
[ "$STATUS" -eq 0 ] || fail "the window's run ended with $STATUS"
grep -q '^ok: Undo puts the stage from before back' "$DIR/peer.err" || fail "the run did not reach its last step"
for shot in room stage size; do
    test -s "$DIR/shots/$shot.png" || fail "no screenshot $shot.png"
done
echo "passed"
