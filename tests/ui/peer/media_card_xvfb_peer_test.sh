#!/usr/bin/env bash
# The inspector's Media card on a real X server, in network and mount namespaces of its own: a
# tile dragged with xdotool onto the Screens card's Left line becomes its backdrop, and files
# dragged from a window of the test's own onto the Media card are imported, the text file left
# out (MediaCardXvfbPeer.cpp). MEDIA_CARD_XVFB_SHOTS=DIR keeps its screenshots.
# Usage: media_card_xvfb_peer_test.sh /path/to/media_card_xvfb_peer
set -uo pipefail
PEER=$(realpath "$1")
. "$(dirname "$0")/xvfb_desktop.sh"
xvfb_desktop_enter MEDIA_CARD_XVFB_NS MEDIA_CARD_XVFB_SHOTS ffmpeg -- "$@"
mkdir -p "$DIR/files"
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
xvfb_desktop_start

in_desktop "$PEER" >"$DIR/console.out" 2>"$DIR/console.err" &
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
in_desktop "$PEER" source "$DIR/files/Window Glass.PNG" "$DIR/files/notes.txt" >"$DIR/source.out" 2>"$DIR/source.err" &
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
