"""Pairs each note the peer sent with the first ArtDmx change it caused: 255 after a note-on
(flash), 0 after its note-off. Prints every latency in ms, then the count, median and p99."""
import statistics
import sys

sent = [(w, int(ns)) for w, ns in (line.split() for line in open(sys.argv[1]))]
changes = [(int(v), int(ns)) for _, v, ns in (line.split() for line in open(sys.argv[2]) if line.startswith('dmx '))]
latencies = []
for what, at in sent:
    want = 255 if what == 'on' else 0
    hit = next((ns for v, ns in changes if ns > at and v == want), None)
    if hit is None:
        sys.exit(f'no ArtDmx change to {want} after the note {what} sent at {at}')
    latencies.append((hit - at) / 1e6)
latencies.sort()
p99 = latencies[min(len(latencies) - 1, int(round(0.99 * (len(latencies) - 1))))]
print(f'notes {len(latencies)} median {statistics.median(latencies):.2f} ms p99 {p99:.2f} ms max {latencies[-1]:.2f} ms')
