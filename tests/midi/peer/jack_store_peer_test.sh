#!/usr/bin/env bash
# A JACK server with the dummy driver, under a name of its own; the console's store road and a real
# MIDI peer on it. A note from the peer flashes a dimmer: its ArtDmx on 127.0.0.1 goes to 255 and
# back to 0 on the release; a trigger note recalls a scene (the dimmer at half); MIDI clock at 120 bpm sets the engine's beat clock to 120.
# With a third argument N (the latency measurement), the peer plays N notes and the script prints
# the note-to-ArtDmx latencies.
set -uo pipefail
console="$1"
peer="$2"
notes="${3:-1}"
here="$(cd "$(dirname "$0")" && pwd)"
command -v jackd >/dev/null || { echo "no jackd"; exit 77; }
/usr/bin/python3 -c 'import mido, rtmidi' 2>/dev/null || { echo "no mido with rtmidi"; exit 77; }

work="$(mktemp -d)"
export JACK_DEFAULT_SERVER="lumora-store-$$"
export JACK_NO_START_SERVER=1
jackd --no-realtime -d dummy -r 48000 -p "${JACK_PERIOD:-256}" >"$work/jackd.log" 2>&1 &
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
cleanup() { [ -n "$console_pid" ] && kill "$console_pid" 2>/dev/null; kill "$jack" 2>/dev/null; wait "$jack" 2>/dev/null; rm -rf "$work"; }
console_pid=""
trap cleanup EXIT

# A note and its release take about 0.17 s: the console's time limit grows with the count.
"$console" "$((60 + notes / 4))" >"$work/console.out" 2>"$work/console.err" &
console_pid=$!
# The output runs before the peer plays: its first packet shows the dimmer dark.
for _ in $(seq 1 150); do grep -q '^dmx 0 ' "$work/console.out" && break; sleep 0.1; done
grep -q '^dmx 0 ' "$work/console.out" || { echo "no ArtDmx on 127.0.0.1"; cat "$work/console.err"; exit 1; }
/usr/bin/python3 "$peer" "$work/sent" "$notes" "$work/pads" || { echo "peer failed"; cat "$work/console.err"; exit 1; }
wait "$console_pid"
status=$?
console_pid=""
[ "$status" -eq 0 ] || { echo "console exited $status"; cat "$work/console.err"; exit 1; }

fail=0
grep -q '^dmx 255 ' "$work/console.out" || { echo "the note flashed nothing"; fail=1; }
# Note 62 recalls the scene with the dimmer at half.
grep -Eq '^dmx 12[78] ' "$work/console.out" || { echo "the scene note recalled nothing"; fail=1; }
# Art-Net, ArtDmx (0x5000 little-endian), protocol 14, universe 0, 512 slots.
header=$(sed -n 's/^header //p' "$work/console.out")
[[ "$header" == "41 72 74 2D 4E 65 74 00 00 50 00 0E 00 "*" 00 00 02 00" ]] || { echo "header $header"; fail=1; }
bpm=$(sed -n 's/^bpm \([0-9.]*\)$/\1/p' "$work/console.out")
/usr/bin/python3 "$here/sent_tempo.py" "$work/sent.ticks" "${bpm:-0}" || fail=1
/usr/bin/python3 "$here/note_to_artdmx.py" "$work/sent" "$work/console.out" || fail=1
# Pads from the show: programmer mode first; green dim over the red look; red bright while the
# flash lights the dimmer; live mode last, after the pads were cleared.
[ "$(head -1 "$work/pads")" = "F0 00 20 29 02 0C 0E 01 F7" ] || { echo "no programmer mode first"; fail=1; }
grep -qx "90 58 40" "$work/pads" || { echo "green key not dim"; fail=1; }
grep -qx "90 0B 05" "$work/pads" || { echo "red key not bright during the flash"; grep -v "^90 .. 00$" "$work/pads" | head -20; fail=1; }
[ "$(tail -1 "$work/pads")" = "F0 00 20 29 02 0C 0E 00 F7" ] || { echo "no live mode last"; fail=1; }
exit $fail
