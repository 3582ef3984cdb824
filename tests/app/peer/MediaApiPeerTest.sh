#!/usr/bin/env bash
# The control API's media routes end to end, with curl on 127.0.0.1 in a network namespace of its
# own: the console indexes a media folder of pictures and a video made by ffmpeg; GET /media/search
# finds them with and without a screen; POST /look picks one by a sentence and takes another by its
# hash into the show's library; POST /media trims and crops; broken bodies are refused with the
# console's sentences; after SIGTERM show.json holds the library, the backdrops and the trim.
# Usage: MediaApiPeerTest.sh /path/to/lumora /path/to/console_show_file
set -uo pipefail
. "$(dirname "$0")/peer_namespace.sh"
LUMORA=$1
SHOW_FILE=$2
if [ "$(id -u)" -ne 0 ] || ! command -v curl >/dev/null || ! command -v ffmpeg >/dev/null || ! command -v jq >/dev/null; then
    echo "needs root, curl, ffmpeg and jq" >&2
    exit 1
fi
peer_namespace MEDIA_API_PEER_NS "$@"
peer_workdir LUMORA_PID:KILL

HOME_DIR="$DIR/home"
SUPPORT="$HOME_DIR/.local/share/com.orvane.lumora"
MEDIA="$DIR/Media"
mkdir -p "$HOME_DIR/.config/com.orvane.lumora" "$SUPPORT" "$DIR/run" "$DIR/tmp" "$MEDIA"
chmod 700 "$DIR/run"
make_media() { ffmpeg -hide_banner -loglevel error -y "$@" || fail "ffmpeg $*"; }
make_media -f lavfi -i "color=c=blue:s=160x90:d=1" -frames:v 1 "$MEDIA/blue.png"
make_media -f lavfi -i "color=c=red:s=160x90:d=1" -frames:v 1 "$MEDIA/red.png"
make_media -f lavfi -i "testsrc=size=160x90:rate=25" -t 3 -pix_fmt yuv420p "$MEDIA/countdown.mp4"
printf '[General]\nmediaFolders="@ByteArray({\\"folders\\":[{\\"path\\":\\"%s\\"}]})"\n' "$MEDIA" \
    >"$HOME_DIR/.config/com.orvane.lumora/settings.ini"
"$SHOW_FILE" write-wall "$SUPPORT/show.json" || fail "could not write the show"

env -i PATH="$PATH" HOME="$HOME_DIR" XDG_DATA_HOME="$HOME_DIR/.local/share" XDG_CONFIG_HOME="$HOME_DIR/.config" \
    XDG_RUNTIME_DIR="$DIR/run" TMPDIR="$DIR/tmp" QT_QPA_PLATFORM=offscreen \
    "$LUMORA" >"$DIR/console.out" 2>"$DIR/console.err" &
LUMORA_PID=$!

API=http://127.0.0.1:51770
# Prints the body; the status goes to $DIR/status.
get() { rm -f "$DIR/reply.json"; curl -s -m 10 -o "$DIR/reply.json" -w '%{http_code}' -H 'X-Lumora-Control: 1' "$API$1" >"$DIR/status"; cat "$DIR/reply.json" 2>/dev/null; }
post() {
    rm -f "$DIR/reply.json"
    curl -s -m 10 -o "$DIR/reply.json" -w '%{http_code}' -H 'X-Lumora-Control: 1' -H 'Content-Type: application/json' \
        --data-binary "$2" "$API$1" >"$DIR/status"
    cat "$DIR/reply.json" 2>/dev/null
}
status_is() { [ "$(cat "$DIR/status")" = "$1" ]; }
indexed() { [ "$(get '/media/search?q=blue' | jq '.index.items')" = 3 ] && ! get '/media/search?q=x' | jq -e '.index.indexing' >/dev/null; }
wait_for 300 indexed || fail "the media folder was not indexed: $(get '/media/search?q=blue')"

# --- GET /media/search ---
reply=$(get '/media/search?q=blue')
status_is 200 || fail "search: $(cat "$DIR/status") $reply"
[ "$(echo "$reply" | jq -r '.results[0].name')" = blue ] || fail "blue is not first: $reply"
[ "$(echo "$reply" | jq -r '.results[0].id | length')" = 64 ] || fail "the id is not the whole hash: $reply"
echo "$reply" | jq -e 'has("for") | not' >/dev/null || fail "a search without a screen has \"for\": $reply"
BLUE=$(echo "$reply" | jq -r '.results[0].id')
reply=$(get '/media/search?q=blue&canvas=wall')
[ "$(echo "$reply" | jq -c '.for')" = '{"aspect":1.78,"canvas":"wall","name":"Wall","shape":"16:9"}' ] || fail "for the wall: $reply"
reply=$(get '/media/search?q=red&canvas=Wall&area=left&limit=1')
[ "$(echo "$reply" | jq -c '[.for.area, .for.name, (.results | length), .results[0].name]')" = '["left","Wall · Left",1,"red"]' ] ||
    fail "for the left area: $reply"
RED=$(echo "$reply" | jq -r '.results[0].id')
for limit in 0 ten 99999999999999999999999 -99999999999999999999999; do
    reply=$(get "/media/search?q=blue&limit=$limit")
    status_is 200 || fail "limit $limit: $reply"
done
reply=$(get '/media/search?q=blue&canvas=side')
status_is 422 || fail "an unknown canvas: $(cat "$DIR/status")"
[ "$(echo "$reply" | jq -r '.error')" = 'There'"'"'s no canvas “side”. Canvases with a backdrop: wall (Wall).' ] || fail "unknown canvas: $reply"

# --- POST /look picks by a sentence and takes in by hash ---
reply=$(post /look '{"screens": {"canvas": "wall", "media_search": "blue"}}')
status_is 200 || fail "look by sentence: $reply"
[ "$(echo "$reply" | jq -c '.media_search[0] | [.for, .asked, .picked.name, .picked.in_library, .copied_into_library, .screen_shape]')" = \
    '["Wall","blue","blue",true,true,"16:9"]' ] || fail "the search's note: $reply"
reply=$(post /look "{\"screens\": {\"canvas\": \"wall\", \"area\": \"left\", \"media\": \"$RED\"}}")
status_is 200 || fail "look by hash: $reply"
[ "$(echo "$reply" | jq -c '.media_copied_in')" = "[{\"copied_into_library\":true,\"id\":\"$RED\",\"name\":\"red\"}]" ] ||
    fail "the hash's note: $reply"
reply=$(post /look '{"screens": {"canvas": "wall", "media_search": "countdown video"}}')
status_is 200 || fail "look at the video: $reply"
[ "$(echo "$reply" | jq -r '.media_search[0].picked.kind')" = video ] || fail "the video's note: $reply"
reply=$(get /rig)
[ "$(echo "$reply" | jq -c '[.screens.backdrops[] | [.canvas, .area, .media]]')" = '[["wall",null,"countdown"],["wall","left","red"]]' ] ||
    fail "the rig's backdrops: $(echo "$reply" | jq -c '.screens.backdrops')"

# --- POST /media ---
reply=$(post /media '{"media": "Countdown", "start": 0.5, "end": 2, "fade_in": 0.25}')
status_is 200 || fail "trim: $reply"
[ "$(echo "$reply" | jq -c '.media | [.name, .trim.start, .trim.end, .trim.fade_in, .plays_seconds]')" = '["countdown",0.5,2,0.25,1.5]' ] ||
    fail "the trim's report: $reply"
# A boolean edge is no edge.
reply=$(post /media '{"media": "red", "crop": {"left": true, "top": 0.1}}')
[ "$(echo "$reply" | jq -c '.media.crop')" = '{"bottom":0,"left":0,"right":0,"top":0.1}' ] || fail "the crop: $reply"

# --- broken bodies from a hostile client ---
check_refusal() {  # path body status error
    local reply
    reply=$(post "$1" "$2")
    status_is "$3" || fail "$1 $2: status $(cat "$DIR/status") $reply"
    [ "$(echo "$reply" | jq -r '.error')" = "$4" ] || fail "$1 $2: $reply"
}
check_refusal /media 'not json' 400 'expected a JSON object'
check_refusal /media '[1, 2]' 400 'expected a JSON object'
check_refusal /media '{"media": ["red"]}' 422 'expected {"media": a library name or id, "start"?, "end"?, "fade_in"?, "fade_out"?, "whole"?, "crop"?}'
check_refusal /media '{"media": "red", "start": 1}' 422 '“red” is a picture: only its crop can be set.'
check_refusal /media '{"media": "countdown", "start": "1; rm -rf /"}' 422 'start is seconds: a number'
check_refusal /look '{"screens": {"media_search": ""}}' 422 'media_search takes a sentence: "a slow blue loop for a reflective song".'
check_refusal /look '{"screens": {"canvas": "wall", "media_search": "blue", "color": "red"}}' 422 \
    'A backdrop shows one thing: give media_search or color, not both.'
check_refusal /look '{"screens": {"canvas": "wall", "media_search": "zebra"}}' 422 \
    'No backdrop for Wall: Nothing in 3 indexed items matches “zebra”, even with its filters let go. Try other words.'
curl -s -m 5 -H 'X-Lumora-Control: 1' -H 'Content-Length: 100' --data-binary '{"screens": {"media_search"' "$API/look" >/dev/null
get /health >/dev/null
status_is 200 || fail "the console does not answer after a cut-short body"

# --- saved ---
kill -TERM "$LUMORA_PID"
wait "$LUMORA_PID" || fail "the console did not end with status 0"
LUMORA_PID=
SHOW="$SUPPORT/show.json"
[ "$(jq -c '[.media[].name] | sort' "$SHOW")" = '["blue","countdown","red"]' ] || fail "the library saved: $(jq -c '[.media[].name]' "$SHOW")"
[ "$(jq -c '[.media[] | select(.name == "countdown") | .trim.start, .trim.end]' "$SHOW")" = '[0.5,2]' ] || fail "the trim saved"
jq -e --arg red "$RED" '[.live.backdrops[] | .. | strings] | index($red)' "$SHOW" >/dev/null || fail "the left area's backdrop is not red"
for f in blue red; do
    hash=$([ $f = blue ] && echo "$BLUE" || echo "$RED")
    ls "$SUPPORT/Media/$hash".* >/dev/null 2>&1 || fail "$f was not copied into the show's media folder"
done
echo "ok"
