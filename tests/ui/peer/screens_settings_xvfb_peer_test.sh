#!/usr/bin/env bash
# The console on a real X server against the project's screens app, in network and mount
# namespaces of its own: Xvfb with openbox on a private /tmp, the screens app on loopback, the
# console's home in a temporary folder; the console program drives itself with real pointer and
# key events (ScreensSettingsXvfbPeer.cpp). SCREENS_XVFB_SHOTS=DIR keeps its screenshots.
# Usage: screens_settings_xvfb_peer_test.sh /path/to/screens_settings_xvfb_peer /path/to/fake_vistrel.py
set -uo pipefail
PEER=$1
FAKE=$2
XVFB_STOP_SIGNAL=TERM
. "$(dirname "$0")/xvfb_desktop.sh"
xvfb_desktop_enter SCREENS_XVFB_NS SCREENS_XVFB_SHOTS curl -- "$@"
xvfb_desktop_start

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

in_desktop LUMORA_PEER_VISTREL="$PORT" LUMORA_PEER_CONTROL="$CONTROL" LUMORA_PEER_LOG="$DIR/vistrel.jsonl" \
    LUMORA_PEER_SHOTS="$DIR/shots" timeout -s KILL 60 "$PEER" >"$DIR/console.out" 2>"$DIR/console.err"
STATUS=$?
grep -E '^(ok|FAIL):' "$DIR/console.err"
kill -0 "$FAKE_PID" 2>/dev/null || fail "the screens app died"
[ "$STATUS" -eq 0 ] || fail "the console ended with $STATUS"
for shot in popover-pair tab-ask tab-code tab-paired picture-row popover-down; do
    test -s "$DIR/shots/$shot.png" || fail "no screenshot $shot.png"
done
echo "passed"
