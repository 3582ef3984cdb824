#!/usr/bin/env bash
# The "Draw the Room" window on a real X server, in network and mount namespaces of its own: a room
# and a stage drawn with real clicks and the Return key, a width typed, Done and one Undo
# (RoomDrawingXvfbPeer.cpp). ROOM_XVFB_SHOTS=DIR keeps its screenshots.
# Usage: room_drawing_xvfb_peer_test.sh /path/to/room_drawing_xvfb_peer
set -uo pipefail
PEER=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root for its namespaces: skipped"
    exit 77
fi
for tool in Xvfb openbox xdotool xprop import; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
if [ -z "${ROOM_XVFB_NS:-}" ]; then
    exec env ROOM_XVFB_NS=1 unshare -n -m --propagation private "$0" "$@"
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
    if [ -n "${ROOM_XVFB_SHOTS:-}" ]; then
        mkdir -p "$ROOM_XVFB_SHOTS" && cp "$DIR"/shots/*.png "$ROOM_XVFB_SHOTS"/ 2>/dev/null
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
    LUMORA_PEER_SHOTS="$DIR/shots" timeout -s KILL 90 "$PEER" >"$DIR/peer.out" 2>"$DIR/peer.err"
STATUS=$?
grep -E '^(ok|FAIL):' "$DIR/peer.err"
[ "$STATUS" -eq 0 ] || fail "the window's run ended with $STATUS"
grep -q '^ok: Undo puts the stage from before back' "$DIR/peer.err" || fail "the run did not reach its last step"
for shot in room stage size; do
    test -s "$DIR/shots/$shot.png" || fail "no screenshot $shot.png"
done
echo "passed"
