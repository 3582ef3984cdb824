#!/usr/bin/env bash
# The library drawer in a running console on a real X server, in network and mount namespaces of
# its own: the console indexes a folder of two pictures, then xdotool presses Ctrl+F, types
# "blue", Down and Return (DrawerXvfbPeer.cpp); curl then asks the control API on 127.0.0.1 for
# GET /rig, whose live backdrops must show the picture. DRAWER_XVFB_SHOTS=DIR keeps its screenshots.
# Usage: drawer_xvfb_peer_test.sh /path/to/drawer_xvfb_peer
set -uo pipefail
PEER=$1
. "$(dirname "$0")/xvfb_desktop.sh"
xvfb_desktop_enter DRAWER_XVFB_NS DRAWER_XVFB_SHOTS jq curl -- "$@"
xvfb_desktop_start

in_desktop LUMORA_PEER_SHOTS="$DIR/shots" LUMORA_PEER_MEDIA="$DIR/media" "$PEER" >"$DIR/console.out" 2>"$DIR/console.err" &
CONSOLE_PID=$!
PIDS+=($CONSOLE_PID)
wait_for 600 sh -c "grep -q '^put up' '$DIR/console.err' || ! kill -0 $CONSOLE_PID 2>/dev/null"
grep -E '^(ok|FAIL):' "$DIR/console.err"
grep -q '^put up' "$DIR/console.err" || fail "the console did not put the picture up"

RIG=$(curl -s -m 5 -H 'X-Lumora-Control: 1' http://127.0.0.1:51770/rig) || fail "GET /rig did not answer"
echo "$RIG" | jq -e '.screens.backdrops | map(select(.canvas == "wall")) | length == 1' >/dev/null ||
    fail "GET /rig has no backdrop on the wall: $(echo "$RIG" | jq -c '.screens.backdrops')"
echo "$RIG" | jq -e '.screens.backdrops | tostring | test("Blue Sky")' >/dev/null ||
    fail "the wall's backdrop is not Blue Sky: $(echo "$RIG" | jq -c '.screens.backdrops')"
echo "ok: GET /rig shows Blue Sky on the wall"
echo "$RIG" | jq -e '.media | tostring | test("Blue Sky")' >/dev/null || fail "Blue Sky is not in the show's media"
test -s "$DIR/shots/drawer-put-up.png" || fail "no screenshot drawer-put-up.png"
echo "passed"
