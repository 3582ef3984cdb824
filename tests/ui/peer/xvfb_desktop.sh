# Shared by the real-desktop peer tests (sourced, not run): root and the tools, network and mount
# namespaces of the test's own with a private /tmp and no system bus, a work folder, Xvfb on :1
# with openbox, and the cleanup that keeps the screenshots.
#   xvfb_desktop_enter NAME_NS SHOTS_VAR [tool...] -- "$@"
#       skips without root, fails on a missing tool, re-runs the script in its namespaces once (NAME_NS
#       marks the second run), then makes $DIR (home, run, shots), $PIDS and the EXIT trap; the
#       screenshots go to the folder named by SHOTS_VAR, when that variable is set (a folder outside
#       /tmp: the test has a /tmp of its own).
#   xvfb_desktop_start     starts Xvfb and openbox on DISPLAY=:1 (1600 × 1000)
#   in_desktop CMD...      runs CMD with a clean environment in $DIR's home on the desktop
#   fail MESSAGE, wait_for TENTHS CMD...
# XVFB_STOP_SIGNAL (default KILL) is what the cleanup sends each process in $PIDS.

xvfb_desktop_enter() {
    local ns=$1 shots=$2 tools=(Xvfb openbox xdotool xprop import)
    shift 2
    while [ $# -gt 0 ] && [ "$1" != -- ]; do tools+=("$1"); shift; done
    [ "${1:-}" = -- ] && shift
    if [ "$(id -u)" -ne 0 ]; then
        echo "needs root for its namespaces: skipped"
        exit 77
    fi
    for tool in "${tools[@]}"; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
    done
    if [ -z "${!ns:-}" ]; then
        exec env "$ns=1" unshare -n -m --propagation private "$0" "$@"
    fi
    # A /tmp of its own holds the X server's sockets and locks, so display :1 is free whoever else runs one.
    mount -t tmpfs -o size=64m tmpfs /tmp || { echo "FAIL: no private /tmp" >&2; exit 1; }
    # The server compiles its keymap to /var/lib/xkb/server-1.xkm: two tests at once on :1 wrote the
    # one file together and one server died ("Failed to compile keymap").
    [ -d /var/lib/xkb ] && mount -t tmpfs -o size=4m tmpfs /var/lib/xkb
    # No system bus: nothing reaches the machine's own daemons (the Bonjour browser backs off).
    [ -d /run/dbus ] && mount -t tmpfs tmpfs /run/dbus
    ip link set lo up
    DIR=$(mktemp -d)
    mkdir -p "$DIR/home" "$DIR/run" "$DIR/shots"
    chmod 700 "$DIR/run"
    PIDS=()
    XVFB_SHOTS_TO=${!shots:-}
    trap xvfb_desktop_cleanup EXIT
}

xvfb_desktop_cleanup() {
    for pid in "${PIDS[@]}"; do kill -"${XVFB_STOP_SIGNAL:-KILL}" "$pid" 2>/dev/null; done
    wait 2>/dev/null
    if [ -n "$XVFB_SHOTS_TO" ]; then
        mkdir -p "$XVFB_SHOTS_TO" && cp "$DIR"/shots/*.png "$XVFB_SHOTS_TO"/ 2>/dev/null
    fi
}

fail() {
    echo "FAIL: $*" >&2
    for f in "$DIR"/*.out "$DIR"/*.err; do [ -s "$f" ] && { echo "--- $f" >&2; tail -n 30 "$f" >&2; }; done
    exit 1
}

# Polls up to N tenths of a second until the command succeeds.
wait_for() {
    local n=$1; shift
    for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
    return 1
}

xvfb_desktop_start() {
    export DISPLAY=:1
    # -noreset: the server starts over when its last client leaves, and the probe below is its first
    # client, so openbox connecting just then found no display.
    Xvfb :1 -screen 0 1600x1000x24 -nolisten tcp -noreset >"$DIR/xvfb.out" 2>"$DIR/xvfb.err" &
    PIDS+=($!)
    wait_for 100 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"
    openbox --sm-disable >"$DIR/openbox.out" 2>"$DIR/openbox.err" &
    PIDS+=($!)
    wait_for 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
}

in_desktop() {
    env -i PATH="$PATH" HOME="$DIR/home" XDG_DATA_HOME="$DIR/home/.local/share" XDG_CONFIG_HOME="$DIR/home/.config" \
        XDG_RUNTIME_DIR="$DIR/run" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
        "$@"
}
