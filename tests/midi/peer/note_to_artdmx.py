"""Pairs each note the peer sent with the first ArtDmx change it caused: 255 after a note-on
(flash), 0 after its note-off. Prints the count, median and p99 in ms of the whole road, and of
its two parts: the note's way over JACK to the console's main thread ("heard"), and from there to
the packet's arrival (the wait for the next frame, the store, the engine and the socket)."""
import statistics
import sys

sent = [(w, int(ns)) for w, ns in (line.split() for line in open(sys.argv[1]))]
lines = [line.split() for line in open(sys.argv[2])]
changes = [(int(v), int(ns)) for kind, v, ns, *_ in (l for l in lines if len(l) >= 3) if kind == 'dmx']
heard = [(w, int(ns)) for kind, w, ns, *_ in (l for l in lines if len(l) >= 3) if kind == 'heard']
whole, over_jack, in_console = [], [], []
for what, at in sent:
    want = 255 if what == 'on' else 0
    hit = next((ns for v, ns in changes if ns > at and v == want), None)
    if hit is None:
        sys.exit(f'no ArtDmx change to {want} after the note {what} sent at {at}')
    whole.append((hit - at) / 1e6)
    got = next((ns for w, ns in heard if ns > at and w == what), None)
    if got is not None and got < hit:
        over_jack.append((got - at) / 1e6)
        in_console.append((hit - got) / 1e6)


def figures(name, values):
    values = sorted(values)
    p99 = values[min(len(values) - 1, int(round(0.99 * (len(values) - 1))))]
    mean = statistics.mean(values)
    return (f'{name} {len(values)} median {statistics.median(values):.2f} ms p99 {p99:.2f} ms '
            f'max {values[-1]:.2f} ms mean {mean:.2f} ms')


print(figures('notes', whole))
if over_jack:
    print(figures('  over JACK to the main thread:', over_jack))
    print(figures('  main thread to ArtDmx:', in_console) + f' (beyond half a frame {statistics.mean(in_console) - 1000 / 44 / 2:.2f} ms)')
