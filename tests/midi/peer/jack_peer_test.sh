#!/usr/bin/env bash
# A JACK server with the dummy driver, under a name of its own; the console and a real MIDI peer on
# it. Checks the presses, the clock's tempo and the pad bytes the peer recorded.
set -uo pipefail
console="$1"
peer="$2"
command -v jackd >/dev/null || { echo "no jackd"; exit 77; }
/usr/bin/python3 -c 'import mido, rtmidi' 2>/dev/null || { echo "no mido with rtmidi"; exit 77; }

work="$(mktemp -d)"
export JACK_DEFAULT_SERVER="lumora-midi-$$"
export JACK_NO_START_SERVER=1
jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jack=$!
# The console's MIDI stays off when no server answers at its start: wait until this one does.
for _ in $(seq 1 100); do
    /usr/bin/python3 -c 'import ctypes, sys
j = ctypes.CDLL("libjack.so.0")
j.jack_client_open.restype = ctypes.c_void_p
c = j.jack_client_open(b"ready", 1, None)  # 1: JackNoStartServer
sys.exit(not c or j.jack_client_close(ctypes.c_void_p(c)))' 2>/dev/null && break
    sleep 0.05
done
cleanup() { kill "$console_pid" 2>/dev/null; kill "$jack" 2>/dev/null; wait "$jack" 2>/dev/null; rm -rf "$work"; }
console_pid=""
trap cleanup EXIT

"$console" >"$work/console.out" 2>"$work/console.err" &
console_pid=$!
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
awk -v b="$bpm" 'BEGIN { exit !(b >= 118 && b <= 122) }' || { echo "tempo $bpm, not 120"; fail=1; }

[ "$(head -1 "$work/recorded")" = "F0 00 20 29 02 0C 0E 01 F7" ] || { echo "no programmer mode first"; fail=1; }
expect "90 0C 00" "$work/recorded"
expect "90 0B 05" "$work/recorded"
expect "B0 5B 03" "$work/recorded"
expect "90 58 40" "$work/recorded"  # dim green: a quarter of full green is nearest palette entry 64
[ "$(tail -1 "$work/recorded")" = "F0 00 20 29 02 0C 0E 00 F7" ] || { echo "no live mode last"; fail=1; }
lines=$(wc -l <"$work/recorded")
[ "$lines" -eq 85 ] || { echo "recorded $lines messages, not 81 and 4 at quit"; fail=1; }
exit $fail
