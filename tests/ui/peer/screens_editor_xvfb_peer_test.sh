#!/usr/bin/env bash
# The screens editor in a running console on a real X server, in network and mount namespaces of
# its own: the console starts the editor from the video wall and an output id is typed
# (ScreensEditorXvfbPeer.cpp); jq then reads the saved show file, once the console is killed
# with -9 and again after a restart. SCREENS_XVFB_SHOTS=DIR keeps its screenshots.
# Usage: screens_editor_xvfb_peer_test.sh /path/to/screens_editor_xvfb_peer
set -uo pipefail
PEER=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root for its namespaces: skipped"
    exit 77
fi
for tool in Xvfb openbox xdotool xprop import jq; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
if [ -z "${SCREENS_EDITOR_XVFB_NS:-}" ]; then
    exec env SCREENS_EDITOR_XVFB_NS=1 unshare -n -m --propagation private "$0" "$@"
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

console() {
    env -i PATH="$PATH" HOME="$DIR/home" XDG_DATA_HOME="$DIR/home/.local/share" XDG_CONFIG_HOME="$DIR/home/.config" \
        XDG_RUNTIME_DIR="$DIR/run" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
        LUMORA_PEER_SHOTS="$DIR/shots" "$@"
}

console env LUMORA_PEER_STEP=edit "$PEER" >"$DIR/edit.out" 2>"$DIR/edit.err" &
EDIT_PID=$!
PIDS+=($EDIT_PID)
edited() { grep -q '^edited' "$DIR/edit.err"; }
wait_for 600 sh -c "grep -q '^edited' '$DIR/edit.err' || ! kill -0 $EDIT_PID 2>/dev/null"
grep -E '^(ok|FAIL):' "$DIR/edit.err"
edited || fail "the console did not finish the edit"
grep -q '^FAIL:' "$DIR/edit.err" && fail "a step of the edit failed"
# Killed as a crash or a power cut would end it: nothing more is written.
kill -KILL "$EDIT_PID"
wait "$EDIT_PID" 2>/dev/null

SHOW=$(find "$DIR/home" -name show.json | head -n 1)
[ -n "$SHOW" ] || fail "no show.json under the console's home"
judge() {
    local when=$1
    jq -e '.screens.outputs | map(.id) | index("stage-feed") != null' "$SHOW" >/dev/null ||
        fail "$when: the saved outputs lack stage-feed: $(jq -c '.screens.outputs | map(.id)' "$SHOW")"
    jq -e '.screens.outputs | map(.id) | index("clean-feed") == null' "$SHOW" >/dev/null ||
        fail "$when: the old id clean-feed is still saved"
    jq -e '.screens.canvases | map(.id) | index("wall") != null' "$SHOW" >/dev/null ||
        fail "$when: the saved layout has no wall canvas"
    jq -e '.screens.revision >= 2' "$SHOW" >/dev/null || fail "$when: the saved revision is $(jq '.screens.revision' "$SHOW")"
    echo "ok: $when: show.json holds the wall, stage-feed and revision $(jq '.screens.revision' "$SHOW")"
}
judge "after kill -9"
REVISION=$(jq '.screens.revision' "$SHOW")
[ "$REVISION" = "$(sed -n 's/^revision \([0-9]*\)$/\1/p' "$DIR/edit.err" | tail -n 1)" ] ||
    fail "the saved revision $REVISION is not the one the console had"

console env LUMORA_PEER_STEP=reopen LUMORA_PEER_REVISION="$REVISION" timeout -s KILL 60 "$PEER" \
    >"$DIR/reopen.out" 2>"$DIR/reopen.err"
STATUS=$?
grep -E '^(ok|FAIL):' "$DIR/reopen.err"
[ "$STATUS" -eq 0 ] || fail "the restarted console ended with $STATUS"
judge "after a restart"
[ "$(jq '.screens.revision' "$SHOW")" = "$REVISION" ] || fail "the restart changed the revision"
for shot in start renamed; do
    test -s "$DIR/shots/$shot.png" || fail "no screenshot $shot.png"
done
echo "passed"
