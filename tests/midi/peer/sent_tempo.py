#!/usr/bin/python3
"""Judges the console's MIDI clock tempo against what the peer really sent.

The console estimates the tempo from the last 48 tick intervals as they arrive. On a busy machine
the peer's own loop can be held back and then catch up, so the ticks it sent are not an even
120 bpm. The console's reading must lie within 5 % of the range the sent ticks span over every
48-interval window: the ticks reach it through a JACK server without realtime priority, which a
loaded machine also holds back now and then (a 50 ms delay at either end of a one-second window).
A loaded machine can bunch the peer's ticks well away from 120 for a while; the range must still
pass through 120, or the peer never sent the clock it was asked for.

    sent_tempo.py TICKS_FILE CONSOLE_BPM
"""
import sys

ticks = [float(line) for line in open(sys.argv[1]) if line.strip()]
bpm = float(sys.argv[2])
window = 48
rates = [60 / ((ticks[i + window] - ticks[i]) / window * 24) for i in range(len(ticks) - window)]
if not rates:
    sys.exit(f'too few ticks sent: {len(ticks)}')
low, high = min(rates), max(rates)
if not (low * 0.95 <= bpm <= high * 1.05):
    sys.exit(f'tempo {bpm}, but the ticks sent ran at {low:.1f}–{high:.1f} bpm')
if not (low <= 120 * 1.03 and high >= 120 * 0.97):
    sys.exit(f'the peer never sent 120 bpm: its ticks ran at {low:.1f}–{high:.1f} bpm')
