"""A MIDI peer on JACK for the console's store road: records what the console sends to its
Launchpad-named input, plays note 60 on and off `count` times at uneven gaps into the console's
virtual input, writing when each was sent (monotonic ns), then the scene note 62, four beats of 120 bpm clock and the
stop note; writes the pad messages it recorded, one a line in hex."""
import random
import sys
import time

import mido

mido.set_backend('mido.backends.rtmidi/UNIX_JACK')
sent_path = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 1
pads_path = sys.argv[3] if len(sys.argv) > 3 else None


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
recorder = mido.open_input('Pads LPX MIDI', virtual=True)
recorded = []


def drain(until):
    def test():
        for m in recorder.iter_pending():
            recorded.append(m.bytes())
        return until in recorded
    return test


# First contact and the show's pads: the green key dim over a red look.
wait_for('pad lights', drain([0x90, 88, 0x40]))
time.sleep(0.3)
random.seed(16)
sent = []
for _ in range(count):
    # Uneven gaps land the notes at every phase of the output's frame.
    sent.append(('on', time.monotonic_ns()))
    out.send(mido.Message('note_on', channel=0, note=60, velocity=100))
    time.sleep(random.uniform(0.06, 0.11))
    sent.append(('off', time.monotonic_ns()))
    out.send(mido.Message('note_off', channel=0, note=60, velocity=0))
    time.sleep(random.uniform(0.06, 0.11))
# A scene trigger: the console recalls "Half". It waits a while after the last release, so that even
# a loaded machine sends a frame with the dimmer dark before the scene lights it again.
time.sleep(0.5)
out.send(mido.Message('note_on', channel=0, note=62, velocity=100))
out.send(mido.Message('note_off', channel=0, note=62, velocity=0))
time.sleep(0.2)
out.send(mido.Message('start'))
start = time.monotonic()
ticks = []
for i in range(24 * 4 + 1):
    while time.monotonic() < start + i * 0.5 / 24:
        pass
    out.send(mido.Message('clock'))
    ticks.append(time.monotonic())
# When each tick really went: a busy machine may hold this loop back, and the judge reads these.
with open(sent_path + '.ticks', 'w') as f:
    f.write('\n'.join(f'{t:.6f}' for t in ticks) + '\n')
out.send(mido.Message('note_on', channel=15, note=127, velocity=1))
# At quit the console clears its pads and hands the Launchpad back to its live mode.
wait_for('live mode at quit', drain([0xF0, 0x00, 0x20, 0x29, 0x02, 0x0C, 0x0E, 0x00, 0xF7]))
if pads_path:
    with open(pads_path, 'w') as f:
        for b in recorded:
            f.write(' '.join(f'{x:02X}' for x in b) + '\n')
with open(sent_path, 'w') as f:
    for what, ns in sent:
        f.write(f'{what} {ns}\n')
