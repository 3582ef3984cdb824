#!/usr/bin/env bash
# The screens editor in a running console on a real X server, in network and mount namespaces of
# its own: the console starts the editor from the video wall and an output id is typed
# (ScreensEditorXvfbPeer.cpp); jq then reads the saved show file, once the console is killed
# with -9 and again after a restart. SCREENS_XVFB_SHOTS=DIR keeps its screenshots.
# Usage: screens_editor_xvfb_peer_test.sh /path/to/screens_editor_xvfb_peer
set -uo pipefail
PEER=$1
. "$(dirname "$0")/xvfb_desktop.sh"
xvfb_desktop_enter SCREENS_EDITOR_XVFB_NS SCREENS_XVFB_SHOTS jq -- "$@"
xvfb_desktop_start

in_desktop LUMORA_PEER_SHOTS="$DIR/shots" LUMORA_PEER_STEP=edit "$PEER" >"$DIR/edit.out" 2>"$DIR/edit.err" &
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

in_desktop LUMORA_PEER_SHOTS="$DIR/shots" LUMORA_PEER_STEP=reopen LUMORA_PEER_REVISION="$REVISION" timeout -s KILL 60 "$PEER" \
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
