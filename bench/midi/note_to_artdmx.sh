#!/usr/bin/env bash
# MIDI note in to the first changed ArtDmx packet out, over JACK (dummy driver, 64-frame period:
# 1.3 ms at 48 kHz) and loopback: a real MIDI peer flashes a dimmer and lets it go N times at
# uneven gaps; prints the median and p99 in ms, of the whole road and split where the note reaches
# the console's main thread. At 44 frames a second the aim is one frame plus 2 ms (24.7 ms).
#   bench/midi/note_to_artdmx.sh [BUILD_DIR] [NOTES]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
notes="${2:-150}"
# A measure builds nothing: it says what is missing.
[ -x "$build/tests/midi/peer/midi_store_peer_console" ] ||
  { echo "bench/midi/note_to_artdmx.sh: build it first: cmake --build $build --target midi_store_peer_console" >&2; exit 1; }
JACK_PERIOD=64 tests/midi/peer/jack_store_peer_test.sh "$build/tests/midi/peer/midi_store_peer_console" \
    tests/midi/peer/store_peer.py "$notes"
