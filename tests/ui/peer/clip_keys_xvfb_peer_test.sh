#!/usr/bin/env bash
# The clip editor's keys typed as a person does, on a real X server (Xvfb, openbox) with xdotool:
# → steps a frame, I and O set the part's start and end, Space plays the part and stops it, ←
# steps back. The editor writes its state to a file (ClipKeysXvfbPeer.cpp), read after each key.
# Usage: clip_keys_xvfb_peer_test.sh /path/to/clip_keys_xvfb_peer
set -uo pipefail
PEER=$1
. "$(dirname "$0")/xvfb_desktop.sh"
xvfb_desktop_enter CLIP_KEYS_XVFB_NS CLIP_KEYS_XVFB_SHOTS ffmpeg -- "$@"
xvfb_desktop_start
state_has() { grep -q -- "$1" "$DIR/state" 2>/dev/null; }
clip_fail() {
    echo "--- state: $(cat "$DIR/state" 2>/dev/null)" >&2
    fail "$@"
}

ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x180:rate=25:duration=4 \
    -c:v libx264 -pix_fmt yuv420p -g 25 "$DIR/count.mp4" || clip_fail "ffmpeg could not make the clip"
in_desktop "$PEER" "$DIR/count.mp4" "$DIR/state" >"$DIR/peer.out" 2>"$DIR/peer.err" &
PIDS+=($!)
wait_for 100 state_has "grid=1" || clip_fail "the editor did not read the clip"
WINDOW=$(wait_for 100 xdotool search --name '^Clip keys$' >/dev/null && xdotool search --name '^Clip keys$' | head -n 1)
[ -n "$WINDOW" ] || clip_fail "no editor window"
xdotool windowactivate --sync "$WINDOW" || clip_fail "could not activate the window"

press() {
    local key=$1 want=$2
    xdotool key "$key"
    wait_for 50 state_has "$want" || clip_fail "after $key: wanted $want"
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
