#!/usr/bin/env bash
# The library drawer in a running console on a real X server, in network and mount namespaces of
# its own: the console indexes a folder of two pictures, then xdotool presses Ctrl+F, types
# "blue", Down and Return (DrawerXvfbPeer.cpp); curl then asks the control API on 127.0.0.1 for
# GET /rig, whose live backdrops must show the picture. DRAWER_XVFB_SHOTS=DIR keeps its screenshots.
# Usage: drawer_xvfb_peer_test.sh /path/to/drawer_xvfb_peer
set -uo pipefail
PEER=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root for its namespaces: skipped"
    exit 77
fi
for tool in Xvfb openbox xdotool xprop import jq curl; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
if [ -z "${DRAWER_XVFB_NS:-}" ]; then
    exec env DRAWER_XVFB_NS=1 unshare -n -m --propagation private "$0" "$@"
fi

# A /tmp of its own holds the X server's sockets and locks, so display :1 is free whoever else runs one.
mount -t tmpfs -o size=64m tmpfs /tmp || { echo "FAIL: no private /tmp" >&2; exit 1; }
[ -d /run/dbus ] && mount -t tmpfs tmpfs /run/dbus
ip link set lo up
DIR=$(mktemp -d)
mkdir -p "$DIR/home" "$DIR/run" "$DIR/shots"
chmod 700 "$DIR/run"
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    wait 2>/dev/null
    if [ -n "${DRAWER_XVFB_SHOTS:-}" ]; then
        mkdir -p "$DRAWER_XVFB_SHOTS" && cp "$DIR"/shots/*.png "$DRAWER_XVFB_SHOTS"/ 2>/dev/null
    fi
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$DIR"/*.err; do [ -f "$f" ] && { echo "--- $f" >&2; tail -n 30 "$f" >&2; }; done
    exit 1
}
wait_for() {
    local n=$1; shift
    for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
    return 1
}

export DISPLAY=:1
Xvfb :1 -screen 0 1600x1000x24 -nolisten tcp >"$DIR/xvfb.out" 2>"$DIR/xvfb.err" &
PIDS+=($!)
wait_for 100 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"
openbox --sm-disable >"$DIR/openbox.out" 2>"$DIR/openbox.err" &
PIDS+=($!)
wait_for 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"

env -i PATH="$PATH" HOME="$DIR/home" XDG_DATA_HOME="$DIR/home/.local/share" XDG_CONFIG_HOME="$DIR/home/.config" \
    XDG_RUNTIME_DIR="$DIR/run" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    LUMORA_PEER_SHOTS="$DIR/shots" LUMORA_PEER_MEDIA="$DIR/media" "$PEER" >"$DIR/console.out" 2>"$DIR/console.err" &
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
