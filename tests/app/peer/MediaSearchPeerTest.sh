#!/usr/bin/env bash
# The console's media search end to end, in a network namespace of its own: over a temporary home
# whose settings name a media folder, `lumora` indexes that folder at start, takes in a file copied
# in and lets go of one deleted, each within the watcher's latency and one run, and on SIGTERM in
# the middle of a run quits at once with the index whole; `lumora --demo` indexes into a temporary
# folder that is gone after it quits.
# Usage: MediaSearchPeerTest.sh /path/to/lumora
set -uo pipefail
. "$(dirname "$0")/peer_namespace.sh"
LUMORA=$1
if [ "$(id -u)" -ne 0 ] || ! command -v sqlite3 >/dev/null || ! command -v ffmpeg >/dev/null; then
    echo "needs root, sqlite3 and ffmpeg" >&2
    exit 1
fi
peer_namespace MEDIA_PEER_NS "$@"
peer_workdir LUMORA_PID:KILL

HOME_DIR="$DIR/home"
INDEX="$HOME_DIR/.local/share/com.orvane.lumora/MediaIndex/MediaIndex.sqlite"
MEDIA="$DIR/Media"
mkdir -p "$HOME_DIR/.config/com.orvane.lumora" "$DIR/run" "$DIR/tmp" "$MEDIA"
chmod 700 "$DIR/run"
picture() { ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=$1:s=64x48:d=1" -frames:v 1 "$2" || fail "ffmpeg"; }
picture blue "$MEDIA/blue.png"
picture red "$DIR/red.png"
printf '[General]\nmediaFolders="@ByteArray({\\"folders\\":[{\\"path\\":\\"%s\\"}]})"\n' "$MEDIA" \
    >"$HOME_DIR/.config/com.orvane.lumora/settings.ini"

run_console() {
    local name=$1; shift
    env -i PATH="$PATH" HOME="$HOME_DIR" XDG_DATA_HOME="$HOME_DIR/.local/share" XDG_CONFIG_HOME="$HOME_DIR/.config" \
        XDG_RUNTIME_DIR="$DIR/run" TMPDIR="$DIR/tmp" QT_QPA_PLATFORM=offscreen \
        "$LUMORA" "$@" >"$DIR/$name.out" 2>"$DIR/$name.err" &
    LUMORA_PID=$!
}
stop_console() {
    kill -TERM "$LUMORA_PID"
    local status=0
    wait "$LUMORA_PID" || status=$?
    LUMORA_PID=
    return $status
}
items() { sqlite3 -cmd '.timeout 2000' "$INDEX" "SELECT count(*) FROM items" 2>/dev/null; }
has_items() { [ "$(items)" = "$1" ]; }
has_path() { [ "$(sqlite3 -cmd '.timeout 2000' "$INDEX" "SELECT count(*) FROM paths WHERE path = '$1'" 2>/dev/null)" = "$2" ]; }

# --- the folder of the settings is indexed at start ---
run_console console
wait_for 300 has_items 1 || fail "the media folder was not indexed at start ($(items) items)"
has_path "$MEDIA/blue.png" 1 || fail "blue.png is not recorded"

# --- a file copied in appears, a deleted one leaves: the watcher's 2 s and one run ---
cp "$DIR/red.png" "$MEDIA/red.png"
wait_for 150 has_path "$MEDIA/red.png" 1 || fail "a copied file did not appear"
has_items 2 || fail "expected 2 items, found $(items)"
rm "$MEDIA/blue.png"
wait_for 150 has_path "$MEDIA/blue.png" 0 || fail "a deleted file did not leave"
wait_for 50 has_items 1 || fail "expected 1 item, found $(items)"

# --- SIGTERM in the middle of a run: a prompt end and a whole index ---
mkdir -p "$MEDIA/bulk"
ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=640x480:rate=30 -frames:v 400 "$MEDIA/bulk/frame%03d.png" ||
    fail "ffmpeg"
wait_for 100 has_items 2 || true  # the run has begun describing the new files
started=$(date +%s%N)
stop_console || fail "the console did not end with status 0 on SIGTERM"
took=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$took" -lt 10000 ] || fail "quitting during a run took ${took} ms"
[ "$(sqlite3 "$INDEX" 'PRAGMA integrity_check')" = ok ] || fail "the index is damaged"

# --- the demo's index is temporary ---
run_console demo --demo
demo_index() { ls -d "$DIR"/tmp/Lumora-demo-index-* >/dev/null 2>&1; }
wait_for 100 demo_index || fail "the demo made no temporary index"
name=$(basename "$(ls -d "$DIR"/tmp/Lumora-demo-index-*)")
[[ "$name" =~ ^Lumora-demo-index-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$ ]] || fail "demo index named $name"
[ -f "$DIR/tmp/$name/MediaIndex.sqlite" ] || fail "the demo index holds no database"
stop_console || fail "the demo did not end with status 0 on SIGTERM"
! demo_index || fail "the demo's index is still there after quit"
echo "ok"
