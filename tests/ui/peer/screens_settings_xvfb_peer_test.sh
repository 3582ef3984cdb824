#!/usr/bin/env bash
# The console on a real X server against the project's screens app, in network and mount
# namespaces of its own: Xvfb with openbox on a private /tmp, the screens app on loopback, the
# console's home in a temporary folder; the console program drives itself with real pointer and
# key events (ScreensSettingsXvfbPeer.cpp). SCREENS_XVFB_SHOTS=DIR keeps its screenshots.
# Usage: screens_settings_xvfb_peer_test.sh /path/to/screens_settings_xvfb_peer /path/to/fake_vistrel.py
set -uo pipefail
PEER=$1
FAKE=$2
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root for its namespaces: skipped"
    exit 77
fi
for tool in Xvfb openbox xdotool xprop import curl; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
if [ -z "${SCREENS_XVFB_NS:-}" ]; then
    exec env SCREENS_XVFB_NS=1 unshare -n -m --propagation private "$0" "$@"
fi

# A /tmp of its own holds the X server's sockets and locks, so display :1 is free whoever else runs one.
mount -t tmpfs -o size=64m tmpfs /tmp || { echo "FAIL: no private /tmp" >&2; exit 1; }
# No system bus: the Bonjour browser finds no daemon and backs off, never the machine's own.
[ -d /run/dbus ] && mount -t tmpfs tmpfs /run/dbus
ip link set lo up
DIR=$(mktemp -d)
mkdir -p "$DIR/home" "$DIR/run" "$DIR/shots"
chmod 700 "$DIR/run"
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    wait 2>/dev/null
    if [ -n "${SCREENS_XVFB_SHOTS:-}" ]; then
        mkdir -p "$SCREENS_XVFB_SHOTS" && cp "$DIR"/shots/*.png "$SCREENS_XVFB_SHOTS"/ 2>/dev/null
    fi
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$DIR"/*.err; do [ -f "$f" ] && { echo "--- $f" >&2; tail -n 30 "$f" >&2; }; done
    exit 1
}
# Polls up to N tenths of a second until the command succeeds.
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

/usr/bin/python3 "$FAKE" --log "$DIR/vistrel.jsonl" --lifetime 90 >"$DIR/fake.out" 2>"$DIR/fake.err" &
FAKE_PID=$!
PIDS+=($FAKE_PID)
wait_for 100 test -s "$DIR/fake.out" || fail "the screens app did not start"
PORT=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["port"])' "$DIR/fake.out")
CONTROL=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["control"])' "$DIR/fake.out")
# The first health answers after a second and a half, so the pill's "Screens…" stands a while.
curl -s -m 5 -X POST -H 'Content-Type: application/json' \
    -d '{"faults": {"GET /health": {"delay": 1.5, "pass": true, "times": 1}}}' \
    "http://127.0.0.1:$CONTROL/" >/dev/null || fail "the screens app's control port did not answer"

env -i PATH="$PATH" HOME="$DIR/home" XDG_DATA_HOME="$DIR/home/.local/share" XDG_CONFIG_HOME="$DIR/home/.config" \
    XDG_RUNTIME_DIR="$DIR/run" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    LUMORA_PEER_VISTREL="$PORT" LUMORA_PEER_CONTROL="$CONTROL" LUMORA_PEER_LOG="$DIR/vistrel.jsonl" \
    LUMORA_PEER_SHOTS="$DIR/shots" timeout -s KILL 60 "$PEER" >"$DIR/console.out" 2>"$DIR/console.err"
STATUS=$?
grep -E '^(ok|FAIL):' "$DIR/console.err"
kill -0 "$FAKE_PID" 2>/dev/null || fail "the screens app died"
[ "$STATUS" -eq 0 ] || fail "the console ended with $STATUS"
for shot in popover-pair tab-ask tab-code tab-paired picture-row popover-down; do
    test -s "$DIR/shots/$shot.png" || fail "no screenshot $shot.png"
done
echo "passed"
