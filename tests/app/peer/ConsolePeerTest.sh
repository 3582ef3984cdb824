#!/usr/bin/env bash
# The console end to end, in a network namespace of its own (a veth pair gives Art-Net a LAN to
# broadcast on): `lumora --demo` answers GET /health on 127.0.0.1:51770 only, sends ArtDmx that
# tshark dissects, and ends with 0 on SIGTERM after its quit sequence; `lumora` over a temporary
# home opens the show.json written there, takes a POST /look, and after SIGTERM the file holds it.
# Usage: ConsolePeerTest.sh /path/to/lumora /path/to/console_show_file
set -uo pipefail
. "$(dirname "$0")/peer_namespace.sh"
LUMORA=$1
SHOW_FILE=$2
if [ "$(id -u)" -ne 0 ] || ! command -v tshark >/dev/null || ! command -v curl >/dev/null; then
    echo "needs root, tshark and curl: skipped"
    exit 77
fi
peer_namespace CONSOLE_PEER_NS "$@"
peer_workdir LUMORA_PID:KILL TSHARK_PID:TERM

ip link add va type veth peer name vb
ip addr add 10.77.0.1/24 brd + dev va
ip link set va up
ip link set vb up
# A veth takes a send the system cuts into datagrams whole, where a network card without
# segmentation offload gets the datagrams: with one segment at most, the capture sees the wire's.
ip link set dev va gso_max_segs 1

# A home of the test's own: the console's show, pairing and settings live under it.
run_console() {
    local name=$1; shift
    env -i PATH="$PATH" HOME="$DIR/home" XDG_DATA_HOME="$DIR/home/.local/share" \
        XDG_CONFIG_HOME="$DIR/home/.config" XDG_RUNTIME_DIR="$DIR/run" QT_QPA_PLATFORM=offscreen \
        "$LUMORA" "$@" >"$DIR/$name.out" 2>"$DIR/$name.err" &
    LUMORA_PID=$!
}
health() { curl -s -m 1 -H 'X-Lumora-Control: 1' http://127.0.0.1:51770/health >"$DIR/health.json"; }
stop_console() {
    kill -TERM "$LUMORA_PID"
    local status=0
    wait "$LUMORA_PID" || status=$?
    LUMORA_PID=
    return $status
}
mkdir -p "$DIR/home" "$DIR/run"
chmod 700 "$DIR/run"

# --- the demo ---
timeout 60 tshark -i va -c 60 -f 'udp port 6454' -w "$DIR/demo.pcap" 2>"$DIR/tshark.err" &
TSHARK_PID=$!
wait_for 100 grep -q Capturing "$DIR/tshark.err" || fail "tshark did not start capturing"
run_console demo --demo
wait_for 100 health || fail "the demo did not answer GET /health"
grep -q '"ok":true' "$DIR/health.json" || fail "health: $(cat "$DIR/health.json")"
ss -ltn | grep -q '127.0.0.1:51770 ' || fail "the demo does not listen on 127.0.0.1:51770"
! ss -ltn | grep -qE '(\*|0\.0\.0\.0|\[::\]):51770 ' || fail "the demo listens beyond this machine"
dmx_count() { tshark -r "$DIR/demo.pcap" -Y 'artnet.header.opcode == 0x5000' 2>/dev/null | wc -l; }
# The capture ends by itself after 60 packets (or a minute); reading it whole avoids a file in flight.
wait "$TSHARK_PID" 2>/dev/null; TSHARK_PID=
test "$(dmx_count)" -ge 10 || fail "no ArtDmx from the demo"
stop_console || fail "the demo did not end with 0 on SIGTERM"
fields=$(tshark -r "$DIR/demo.pcap" -Y 'artnet.header.opcode == 0x5000' -T fields \
    -e artnet.output.universe -e artnet.output.length 2>/dev/null | sort -u)
echo "$fields" | grep -qE '^0	512$' || fail "no full ArtDmx frame of universe 1 dissected: $fields"
# The demo look's bytes: the front pars' dimmers (slots 1, 8, ... of universe 1) at 70 %, the house
# (universe 2, slots 1-14) at 60 %.
last_data() {
    # The DMX data follows ArtDmx's 18-byte header.
    tshark -r "$DIR/demo.pcap" -Y "artnet.output.universe == $1" -T fields -e udp.payload 2>/dev/null \
        | tail -1 | cut -c37-
}
u1=$(last_data 0); u2=$(last_data 1)
for slot in 1 8 15 22 29 36; do
    byte=$((16#${u1:$(( (slot - 1) * 2 )):2}))
    [ "$byte" -ge 178 ] && [ "$byte" -le 179 ] || fail "front par at slot $slot sends $byte, not 70 %"
done
[ "${u2:0:28}" = "9999999999999999999999999999" ] || fail "the house does not send 60 %: ${u2:0:28} ($fields)"
[ "$(tshark -r "$DIR/demo.pcap" -Y _ws.malformed 2>/dev/null | wc -l)" -eq 0 ] || fail "tshark found malformed packets"
# The demo keeps nothing: no show, no pairing in the application's folder.
[ -z "$(find "$DIR/home" -name show.json -o -name pairing.json)" ] || fail "the demo wrote a show or a pairing"

# --- the user's show ---
SUPPORT="$DIR/home/.local/share/com.orvane.lumora"
mkdir -p "$SUPPORT"
"$SHOW_FILE" write "$SUPPORT/show.json" || fail "could not write the show"
[ "$("$SHOW_FILE" read "$SUPPORT/show.json")" = "intensity 0" ] || fail "the show written does not read"
run_console user
wait_for 100 health || fail "the console did not answer GET /health"
# A peer on this machine counts as paired.
reply=$(curl -s -m 5 -H 'X-Lumora-Control: 1' -H 'Content-Type: application/json' \
    -d '{"all":true,"intensity":1}' http://127.0.0.1:51770/look)
echo "$reply" | grep -q '"ok":true' || fail "POST /look: $reply"
stop_console || fail "the console did not end with 0 on SIGTERM"
[ "$("$SHOW_FILE" read "$SUPPORT/show.json")" = "intensity 1" ] || fail "show.json does not hold the change"

# Two signals at once: the second ends the run at once (128 + its number) or finds it already done;
# either way show.json is a whole show, the one before or after the change, never part of one.
for round in 1 2 3 4 5; do
    run_console "twice$round"
    wait_for 100 health || fail "round $round: the console did not answer GET /health"
    level=$((round % 2))
    curl -s -m 5 -H 'X-Lumora-Control: 1' -d "{\"all\":true,\"intensity\":$level}" \
        http://127.0.0.1:51770/look >/dev/null
    kill -TERM "$LUMORA_PID"; kill -TERM "$LUMORA_PID"
    status=0
    wait "$LUMORA_PID" || status=$?
    LUMORA_PID=
    echo "round $round: status $status"
    [ $status -eq 0 ] || [ $status -eq 143 ] || fail "round $round: ended with $status"
    read=$("$SHOW_FILE" read "$SUPPORT/show.json") || fail "round $round: show.json does not read"
    case "$read" in "intensity 0" | "intensity 1") ;; *) fail "round $round: show.json holds $read" ;; esac
done
echo "console: demo on the wire and on 127.0.0.1 only; the user's show kept the change at SIGTERM, and whole after two signals"
