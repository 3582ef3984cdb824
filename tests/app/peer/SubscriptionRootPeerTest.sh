#!/usr/bin/env bash
# The Subscriptions window opened as root in the running console (the demo, offscreen), in a network
# namespace of its own whose veth pair gives Art-Net a LAN (SubscriptionRootPeer.cpp): the web
# engine starts without its sandbox and the log says so, the window shows, and ArtDmx keeps going
# out after it opened. SUBSCRIPTION_ROOT_SHOTS=DIR keeps the window's picture.
# Usage: SubscriptionRootPeerTest.sh /path/to/subscription_root_peer
set -uo pipefail
. "$(dirname "$0")/peer_namespace.sh"
PEER=$1
if [ "$(id -u)" -ne 0 ] || ! command -v tshark >/dev/null; then
    echo "needs root and tshark: skipped"
    exit 77
fi
peer_namespace SUBSCRIPTION_ROOT_NS "$@"
peer_workdir PEER_PID:KILL

ip link add va type veth peer name vb
ip addr add 10.77.0.1/24 brd + dev va
ip link set va up
ip link set vb up
mkdir -p "$DIR/home" "$DIR/run"
chmod 700 "$DIR/run"

# Nothing about the sandbox reaches the console: it must start the web engine as root by itself.
env -i PATH="$PATH" HOME="$DIR/home" XDG_DATA_HOME="$DIR/home/.local/share" XDG_CONFIG_HOME="$DIR/home/.config" \
    XDG_RUNTIME_DIR="$DIR/run" QT_QPA_PLATFORM=offscreen LUMORA_PEER_SHOTS="${SUBSCRIPTION_ROOT_SHOTS:-$DIR/shots}" \
    "$PEER" >"$DIR/console.out" 2>"$DIR/console.err" &
PEER_PID=$!
wait_for 900 sh -c "grep -q '^window up' '$DIR/console.err' || ! kill -0 $PEER_PID 2>/dev/null"
kill -0 "$PEER_PID" 2>/dev/null || fail "the console ended when the Subscriptions window opened"
grep -q '^window up' "$DIR/console.err" || fail "the Subscriptions window never showed its page"
grep -q 'running as root: the web engine starts without its sandbox' "$DIR/console.err" ||
    fail "no log line says the web engine's sandbox is off"

# The lights go on with the window open.
timeout 20 tshark -i va -a duration:3 -f 'udp port 6454' -w "$DIR/after.pcap" 2>"$DIR/tshark.err"
count=$(tshark -r "$DIR/after.pcap" -Y 'artnet.header.opcode == 0x5000' 2>/dev/null | wc -l)
test "$count" -ge 10 || fail "only $count ArtDmx in the 3 s after the window opened"
echo "ok: $count ArtDmx in the 3 s after the window opened"
kill -0 "$PEER_PID" 2>/dev/null || fail "the console ended after the window opened"

kill -TERM "$PEER_PID"
status=0
wait "$PEER_PID" || status=$?
PEER_PID=
test "$status" -eq 0 || fail "the console ended with $status after SIGTERM"
echo "passed"
