#!/usr/bin/env bash
# The inspector's Media card on a real X server, in network and mount namespaces of its own: a
# tile dragged with xdotool onto the Screens card's Left line becomes its backdrop, and files
# dragged from a window of the test's own onto the Media card are imported, the text file left
# out (MediaCardXvfbPeer.cpp). MEDIA_CARD_XVFB_SHOTS=DIR keeps its screenshots.
# Usage: media_card_xvfb_peer_test.sh /path/to/media_card_xvfb_peer
set -uo pipefail
PEER=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root for its namespaces: skipped"
    exit 77
fi
for tool in Xvfb openbox xdotool xprop import ffmpeg; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
if [ -z "${MEDIA_CARD_XVFB_NS:-}" ]; then
    exec env MEDIA_CARD_XVFB_NS=1 unshare -n -m --propagation private "$0" "$@"
fi

# A /tmp of its own holds the X server's sockets and locks, so display :1 is free whoever else runs one.
mount -t tmpfs -o size=64m tmpfs /tmp || { echo "FAIL: no private /tmp" >&2; exit 1; }
ip link set lo up
DIR=$(mktemp -d)
mkdir -p "$DIR/home" "$DIR/run" "$DIR/shots" "$DIR/files"
chmod 700 "$DIR/run"
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    wait 2>/dev/null
    if [ -n "${MEDIA_CARD_XVFB_SHOTS:-}" ]; then
        mkdir -p "$MEDIA_CARD_XVFB_SHOTS" && cp "$DIR"/shots/*.png "$MEDIA_CARD_XVFB_SHOTS"/ 2>/dev/null
    fi
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$DIR"/*.out "$DIR"/*.err; do [ -f "$f" ] && { echo "--- $f" >&2; tail -n 30 "$f" >&2; }; done
    exit 1
}
wait_for() {
    local n=$1; shift
    for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
    return 1
}
# The pointer moves in steps with the button down, as a hand drags.
drag() {
    local x1=$1 y1=$2 x2=$3 y2=$4
    xdotool mousemove "$x1" "$y1"
    sleep 0.2
    xdotool mousedown 1
    for i in $(seq 1 12); do
        xdotool mousemove $((x1 + (x2 - x1) * i / 12)) $((y1 + (y2 - y1) * i / 12))
        sleep 0.05
    done
    sleep 0.3
    xdotool mousemove "$x2" "$y2"
    sleep 0.2
    xdotool mouseup 1
}

export DISPLAY=:1
Xvfb :1 -screen 0 1600x1000x24 -nolisten tcp >"$DIR/xvfb.out" 2>"$DIR/xvfb.err" &
PIDS+=($!)
wait_for 100 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"
openbox --sm-disable >"$DIR/openbox.out" 2>"$DIR/openbox.err" &
PIDS+=($!)
wait_for 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"

run() {
    env -i PATH="$PATH" HOME="$DIR/home" XDG_RUNTIME_DIR="$DIR/run" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
        DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$@"
}
run "$PEER" >"$DIR/console.out" 2>"$DIR/console.err" &
PIDS+=($!)
wait_for 150 grep -q '^line ' "$DIR/console.out" || fail "the console did not show its cards"
read -r _ TX TY < <(grep '^tile ' "$DIR/console.out")
read -r _ LX LY < <(grep '^line ' "$DIR/console.out")
import -window root "$DIR/shots/media-card-before.png"
drag "$TX" "$TY" "$LX" "$LY"
wait_for 100 grep -q '^dropped-tile' "$DIR/console.out" || fail "the tile dropped on Left did not become its backdrop"
echo "ok: the tile dragged onto the Left line is its backdrop"
wait_for 50 grep -q '^card ' "$DIR/console.out" || fail "the console did not tell the card's place"
read -r _ CX CY < <(grep '^card ' "$DIR/console.out")

ffmpeg -loglevel error -f lavfi -i color=c=0x3366cc:s=64x36 -frames:v 1 "$DIR/files/Window Glass.PNG" || fail "ffmpeg made no picture"
echo "order of service" >"$DIR/files/notes.txt"
run "$PEER" source "$DIR/files/Window Glass.PNG" "$DIR/files/notes.txt" >"$DIR/source.out" 2>"$DIR/source.err" &
PIDS+=($!)
wait_for 100 grep -q '^source ' "$DIR/source.out" || fail "the drag source did not start"
read -r _ SX SY < <(grep '^source ' "$DIR/source.out")
drag "$SX" "$SY" "$CX" "$CY"
wait_for 100 grep -q '^imported ' "$DIR/console.out" || fail "the dropped files were not imported"
sleep 0.5
import -window root "$DIR/shots/media-card-after.png"
IMPORTED=$(grep -c '^imported ' "$DIR/console.out")
[ "$IMPORTED" -eq 1 ] || fail "expected the picture alone imported, saw $IMPORTED items"
grep -q '^imported Window Glass$' "$DIR/console.out" || fail "the imported item is not the picture: $(grep '^imported' "$DIR/console.out")"
echo "ok: the dropped picture is imported and the text file left out"
