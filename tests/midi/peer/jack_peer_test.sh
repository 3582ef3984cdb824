#!/usr/bin/env bash
# A JACK server with the dummy driver, under a name of its own; the console and a real MIDI peer on
# it. Checks the presses, the clock's tempo and the pad bytes the peer recorded.
# A third argument orders the server's life around the console's:
#   late     the console starts first, with no server; the server comes a second later
#   restart  the server stops once the console's input is up, and starts again
set -uo pipefail
console="$1"
peer="$2"
mode="${3:-}"
command -v jackd >/dev/null || { echo "no jackd"; exit 77; }
/usr/bin/python3 -c 'import mido, rtmidi' 2>/dev/null || { echo "no mido with rtmidi"; exit 77; }

work="$(mktemp -d)"
export JACK_DEFAULT_SERVER="lumora-midi-$$"
export JACK_NO_START_SERVER=1
jack=""
start_jack() {
    jackd --no-realtime -d dummy -r 48000 -p 256 >>"$work/jackd.log" 2>&1 &
    jack=$!
    # Until the server answers, clients are refused: wait until this one does.
    for _ in $(seq 1 100); do
        /usr/bin/python3 -c 'import ctypes, sys
j = ctypes.CDLL("libjack.so.0")
j.jack_client_open.restype = ctypes.c_void_p
c = j.jack_client_open(b"ready", 1, None)  # 1: JackNoStartServer
sys.exit(not c or j.jack_client_close(ctypes.c_void_p(c)))' 2>/dev/null && return 0
        sleep 0.05
    done
    echo "jackd did not answer"; cat "$work/jackd.log"; exit 1
}
# Whether the server has the console's virtual input.
console_input_up() {
    /usr/bin/python3 -c 'import ctypes, sys
j = ctypes.CDLL("libjack.so.0")
j.jack_client_open.restype = ctypes.c_void_p
j.jack_get_ports.restype = ctypes.POINTER(ctypes.c_char_p)
c = j.jack_client_open(b"look", 1, None)
if not c:
    sys.exit(1)
p = j.jack_get_ports(ctypes.c_void_p(c), b"^Lumora:Lumora$", None, 0)
up = bool(p) and p[0] is not None
j.jack_client_close(ctypes.c_void_p(c))
sys.exit(not up)' 2>/dev/null
}
cleanup() {
    [ -n "$console_pid" ] && kill "$console_pid" 2>/dev/null
    [ -n "$jack" ] && kill "$jack" 2>/dev/null && wait "$jack" 2>/dev/null
    rm -rf "$work"
}
console_pid=""
trap cleanup EXIT

[ "$mode" = late ] || start_jack
"$console" >"$work/console.out" 2>"$work/console.err" &
console_pid=$!
case "$mode" in
late)
    sleep 1  # some twenty looks of the console at no server
    start_jack
    ;;
restart)
    for _ in $(seq 1 100); do console_input_up && break; sleep 0.05; done
    console_input_up || { echo "no console input before the restart"; cat "$work/console.err"; exit 1; }
    kill "$jack"
    wait "$jack" 2>/dev/null
    sleep 0.5
    kill -0 "$console_pid" 2>/dev/null || { echo "the console ended with the server"; cat "$work/console.err"; exit 1; }
    start_jack
    ;;
esac
/usr/bin/python3 "$peer" "$work/recorded" || { echo "peer failed"; cat "$work/console.err"; exit 1; }
wait "$console_pid"
status=$?
console_pid=""
echo "--- console"; cat "$work/console.out"
echo "--- recorded (first lines)"; head -3 "$work/recorded"; tail -3 "$work/recorded"
[ "$status" -eq 0 ] || { echo "console exited $status"; cat "$work/console.err"; exit 1; }

fail=0
expect() { grep -qx "$1" "$2" || { echo "missing in $(basename "$2"): $1"; fail=1; }; }
count() { local n; n=$(grep -cx "$1" "$2"); [ "$n" -eq "$3" ] || { echo "$1 seen $n times, not $3"; fail=1; }; }
count "press note 0 60 100" "$work/console.out" 1
count "release note 0 60" "$work/console.out" 1
count "control 2 7 99" "$work/console.out" 1
count "press cc 2 7 99" "$work/console.out" 1
count "press program 1 4 127" "$work/console.out" 1
bpm=$(sed -n 's/^clock [0-9]* ticks \([0-9.]*\) bpm$/\1/p' "$work/console.out")
/usr/bin/python3 "$(dirname "$peer")/sent_tempo.py" "$work/recorded.ticks" "${bpm:-0}" || fail=1

[ "$(head -1 "$work/recorded")" = "F0 00 20 29 02 0C 0E 01 F7" ] || { echo "no programmer mode first"; fail=1; }
expect "90 0C 00" "$work/recorded"
expect "90 0B 05" "$work/recorded"
expect "B0 5B 03" "$work/recorded"
expect "90 58 40" "$work/recorded"  # dim green: a quarter of full green is nearest palette entry 64
[ "$(tail -1 "$work/recorded")" = "F0 00 20 29 02 0C 0E 00 F7" ] || { echo "no live mode last"; fail=1; }
if [ "$mode" = late ]; then
    # Said once by each of the two backends, however often they asked again.
    count "com.orvane.lumora.MIDI: couldn't open MIDI: no JACK server is running" "$work/console.err" 2
    tries=$(grep -c "attempt to connect to server failed" "$work/console.err")
    [ "$tries" -le 2 ] || { echo "libjack said it $tries times"; fail=1; }
fi
lines=$(wc -l <"$work/recorded")
[ "$lines" -eq 85 ] || { echo "recorded $lines messages, not 81 and 4 at quit"; fail=1; }
exit $fail
