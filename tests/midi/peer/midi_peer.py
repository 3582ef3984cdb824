"""A MIDI peer on JACK: records what the console sends to its Launchpad-named input, plays an
unterminated system-exclusive message, notes, a controller and 120 bpm clock into the console's
virtual input, then the stop note."""
import sys
import time

import mido

mido.set_backend('mido.backends.rtmidi/UNIX_JACK')
record_path = sys.argv[1]



def wait_for(what, test, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = test()
        if found:
            return found
        time.sleep(0.02)
    sys.exit(f'peer: no {what} within {seconds} s')


target = wait_for('console input', lambda: next((n for n in mido.get_output_names() if n.endswith(':Lumora')), None))
out = mido.open_output(target)
# Opened after the output, so the console sets it up once.
recorder = mido.open_input('Pads LPX MIDI', virtual=True)

recorded = []
# First contact: programmer mode, the 77 unused pads turned off, then the three lights.
def drain():
    for m in recorder.iter_pending():
        recorded.append(m.bytes())
    return len(recorded) >= 81
wait_for('pad lights', drain)

# A system-exclusive message that never ends: what follows it is heard all the same.
out._rt.send_message([0xF0, 0x01, 0x02])
out.send(mido.Message('note_on', channel=0, note=60, velocity=100))
out.send(mido.Message('note_off', channel=0, note=60, velocity=10))
out.send(mido.Message('control_change', channel=2, control=7, value=99))
out.send(mido.Message('program_change', channel=1, program=4))
out.send(mido.Message('start'))
start = time.monotonic()
ticks = []
for i in range(24 * 4 + 1):  # four beats at 120 bpm
    while time.monotonic() < start + i * 0.5 / 24:
        pass
    out.send(mido.Message('clock'))
    ticks.append(time.monotonic())
# When each tick really went: a busy machine may hold this loop back, and the judge reads these.
with open(record_path + '.ticks', 'w') as f:
    f.write('\n'.join(f'{t:.6f}' for t in ticks) + '\n')
out.send(mido.Message('note_on', channel=15, note=127, velocity=1))
# At quit the console clears its pads and hands the Launchpad back to its live mode.
live = [0xF0, 0x00, 0x20, 0x29, 0x02, 0x0C, 0x0E, 0x00, 0xF7]
def drain_to_live():
    for m in recorder.iter_pending():
        recorded.append(m.bytes())
    return recorded and recorded[-1] == live
wait_for('live mode at quit', drain_to_live)

with open(record_path, 'w') as f:
    for b in recorded:
        f.write(' '.join(f'{x:02X}' for x in b) + '\n')
