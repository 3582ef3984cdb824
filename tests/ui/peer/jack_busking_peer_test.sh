#!/usr/bin/env bash
# A JACK server with the dummy driver, under a name of its own; the busking window (offscreen) on
# the console's MIDI road, and a real MIDI peer on the server. The window shows what it heard,
# learns the Rainbow palette onto twelve keys from C2, and a key of it turns the pars green in the
# live look and in the ArtDmx on 127.0.0.1.
set -uo pipefail
window="$1"
peer="$2"
command -v jackd >/dev/null || { echo "no jackd"; exit 77; }
/usr/bin/python3 -c 'import mido, rtmidi' 2>/dev/null || { echo "no mido with rtmidi"; exit 77; }

work="$(mktemp -d)"
export JACK_DEFAULT_SERVER="lumora-busking-$$"
export JACK_NO_START_SERVER=1
jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jack=$!
for _ in $(seq 1 100); do
    /usr/bin/python3 -c 'import ctypes, sys
j = ctypes.CDLL("libjack.so.0")
j.jack_client_open.restype = ctypes.c_void_p
c = j.jack_client_open(b"ready", 1, None)  # 1: JackNoStartServer
sys.exit(not c or j.jack_client_close(ctypes.c_void_p(c)))' 2>/dev/null && break
    sleep 0.05
done
cleanup() { [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null; kill "$jack" 2>/dev/null; wait "$jack" 2>/dev/null; rm -rf "$work"; }
window_pid=""
trap cleanup EXIT

"$window" "$work" >"$work/window.out" 2>"$work/window.err" &
window_pid=$!
for _ in $(seq 1 150); do grep -q '^dmx ' "$work/window.out" && break; sleep 0.1; done
grep -q '^dmx ' "$work/window.out" || { echo "no ArtDmx on 127.0.0.1"; cat "$work/window.err"; exit 1; }
/usr/bin/python3 "$peer" "$work" || { echo "peer failed"; cat "$work/window.out" "$work/window.err"; exit 1; }
wait "$window_pid"
status=$?
window_pid=""
[ "$status" -eq 0 ] || { echo "window exited $status"; cat "$work/window.out" "$work/window.err"; exit 1; }

fail=0
grep -q '^heard CC 7 · ch 1 | → Nothing learned | ' "$work/window.out" || { echo "the controller was not in Last heard"; fail=1; }
grep -q '^heard Note D2 · ch 1 | → Nothing learned | .* | From .*' "$work/window.out" || { echo "the note was not in Last heard with its source"; fail=1; }
grep -q '^armed Press the first key…$' "$work/window.out" || { echo "the colours' Learn did not wait for a key"; fail=1; }
grep -q '^heard Note C2 · ch 1 | → Learned: 12 keys, C2 to B2 | ' "$work/window.out" || { echo "the palette was not learned"; fail=1; }
grep -q '^mapped 12 C2 B2 rows 12$' "$work/window.out" || { echo "the mappings list does not show twelve keys"; fail=1; }
grep -q '^live 1.00 0.00 1.00 0.00$' "$work/window.out" || { echo "the key did not turn the live look green"; fail=1; }
grep -q '^dmx 255 0 255 0$' "$work/window.out" || { echo "the key did not reach the wire"; fail=1; }
grep -q '^stop heard$' "$work/window.out" || { echo "the last note (the stop note) was not heard"; fail=1; }
[ "$fail" -eq 0 ] || cat "$work/window.out"
exit $fail
