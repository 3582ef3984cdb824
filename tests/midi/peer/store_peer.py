"""A MIDI peer on JACK for the console's store road: plays note 60 on and off `count` times at
uneven gaps into the console's virtual input, writing when each was sent (monotonic ns), then
four beats of 120 bpm clock and the stop note."""
import random
import sys
import time

import mido

mido.set_backend('mido.backends.rtmidi/UNIX_JACK')
sent_path = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 1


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
out.send(mido.Message('start'))
start = time.monotonic()
for i in range(24 * 4 + 1):
    while time.monotonic() < start + i * 0.5 / 24:
        pass
    out.send(mido.Message('clock'))
out.send(mido.Message('note_on', channel=15, note=127, velocity=1))
with open(sent_path, 'w') as f:
    for what, ns in sent:
        f.write(f'{what} {ns}\n')
