"""A MIDI peer on JACK for the busking window: a control change and a note to be heard, then the
palette's first key once the window is learning (the file `armed`), then a key of the palette once
the mappings are stored (the file `mapped`), and the stop note, keeping its port open until the
window has heard it (the file `stopped`)."""
import os
import sys
import time

import mido

mido.set_backend('mido.backends.rtmidi/UNIX_JACK')
folder = sys.argv[1]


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
# The console takes the input in step a moment after its port appears.
time.sleep(0.3)
out.send(mido.Message('control_change', channel=0, control=7, value=100))
out.send(mido.Message('note_on', channel=0, note=50, velocity=90))
out.send(mido.Message('note_off', channel=0, note=50, velocity=0))
wait_for('learning', lambda: os.path.exists(os.path.join(folder, 'armed')))
out.send(mido.Message('note_on', channel=0, note=48, velocity=90))
out.send(mido.Message('note_off', channel=0, note=48, velocity=0))
wait_for('mappings', lambda: os.path.exists(os.path.join(folder, 'mapped')))
# F2, the sixth key from C2: the palette's sixth colour.
out.send(mido.Message('note_on', channel=0, note=53, velocity=90))
out.send(mido.Message('note_off', channel=0, note=53, velocity=0))
time.sleep(0.5)
out.send(mido.Message('note_on', channel=15, note=127, velocity=1))
# python-rtmidi's JACK output hands its messages to the server in its next process cycle, and
# closing the port does not wait for that: leaving at once lost the stop note in about a third of
# the runs (it never reached the console's port). The port stays open until the window heard it.
deadline = time.monotonic() + 5
while time.monotonic() < deadline and not os.path.exists(os.path.join(folder, 'stopped')):
    time.sleep(0.02)
open(os.path.join(folder, 'done'), 'w').close()
