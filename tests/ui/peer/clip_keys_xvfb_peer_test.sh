#!/usr/bin/env bash
# The clip editor's keys typed as a person does, on a real X server (Xvfb, openbox) with xdotool:
# → steps a frame, I and O set the part's start and end, Space plays the part and stops it, ←
# steps back. The editor writes its state to a file (ClipKeysXvfbPeer.cpp), read after each key.
# Usage: clip_keys_xvfb_peer_test.sh /path/to/clip_keys_xvfb_peer
set -uo pipefail
PEER=$1
for tool in Xvfb xvfb-run openbox xdotool ffmpeg; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
if [ -z "${CLIP_KEYS_IN_X:-}" ]; then
    exec env CLIP_KEYS_IN_X=1 xvfb-run -a -s "-screen 0 1280x1000x24 -nolisten tcp" "$0" "$@"
fi
DIR=$(mktemp -d)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$DIR"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- state: $(cat "$DIR/state" 2>/dev/null)" >&2
    [ -f "$DIR/peer.err" ] && tail -n 20 "$DIR/peer.err" >&2
    exit 1
}
wait_for() {
    local n=$1; shift
    for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
    return 1
}
state_has() { grep -q -- "$1" "$DIR/state" 2>/dev/null; }

ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x180:rate=25:duration=4 \
    -c:v libx264 -pix_fmt yuv420p -g 25 "$DIR/count.mp4" || fail "ffmpeg could not make the clip"
openbox --sm-disable >"$DIR/openbox.out" 2>"$DIR/openbox.err" &
PIDS+=($!)
QT_QPA_PLATFORM=xcb "$PEER" "$DIR/count.mp4" "$DIR/state" >"$DIR/peer.out" 2>"$DIR/peer.err" &
PIDS+=($!)
wait_for 100 state_has "grid=1" || fail "the editor did not read the clip"
WINDOW=$(wait_for 100 xdotool search --name '^Clip keys$' >/dev/null && xdotool search --name '^Clip keys$' | head -n 1)
[ -n "$WINDOW" ] || fail "no editor window"
xdotool windowactivate --sync "$WINDOW" || fail "could not activate the window"

press() {
    local key=$1 want=$2
    xdotool key "$key"
    wait_for 50 state_has "$want" || fail "after $key: wanted $want"
}
press Right "playhead=0.040"
press Right "playhead=0.080"
press i "start=0.080"
press Right "playhead=0.120"
press o "end=0.160"
press Left "playhead=0.080"
press space "playing=1"
press space "playing=0"
echo "clip keys: ok"
