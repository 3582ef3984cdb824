#!/usr/bin/env bash
# The link's requests as tshark reads them on a loopback of the test's own: the token paired at one
# screens app goes only to that app's port, never to a second app that names the same host on
# another port, and no token reaches the link's output.
set -uo pipefail
tool="$1"
fake="$2"
for t in tshark unshare ip /usr/bin/python3; do
  command -v "$t" >/dev/null || { echo "skipped: no $t"; exit 77; }
done
if [ "${LUMORA_IN_NAMESPACE:-}" != 1 ]; then
  LUMORA_IN_NAMESPACE=1 exec unshare -n "$0" "$@" || exit 77
fi
ip link set lo up
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

await_line() {  # FILE PATTERN, bounded
  for _ in $(seq 100); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
for name in first second; do
  /usr/bin/python3 "$fake" --lifetime 30 --log "$work/$name.jsonl" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=("$!")
  await_line "$work/$name.out" port || { echo "the fake app didn't start"; cat "$work/$name.err"; exit 1; }
done
first=$(sed -n 's/.*"port": \([0-9]*\).*/\1/p' "$work/first.out")
second=$(sed -n 's/.*"port": \([0-9]*\).*/\1/p' "$work/second.out")

# Dissected as it arrives, one request a line: "port uri authorization".
tshark -i lo -l -f "tcp port $first or tcp port $second" -d "tcp.port==$first,http" -d "tcp.port==$second,http" \
  -Y http.request -T fields -e tcp.dstport -e http.request.uri -e http.authorization >"$work/wire.txt" 2>"$work/tshark.err" &
capture=$!
pids+=("$capture")
# A marker request seen on the wire: the capture runs, and all before it has been read.
marker() {
  for _ in $(seq 30); do
    /usr/bin/python3 -c "import http.client,sys; c=http.client.HTTPConnection('127.0.0.1',$first,timeout=2); c.request('GET','/$1'); c.getresponse().read()" 2>/dev/null
    for _ in $(seq 5); do grep -q "/$1" "$work/wire.txt" && return 0; sleep 0.1; done
  done
  return 1
}
marker capture-started || { echo "skipped: tshark can't capture here"; cat "$work/tshark.err"; exit 77; }

fail=0
timeout 30 "$tool" 20 "$first" "$second" "$work/first.jsonl" >"$work/link.out" 2>"$work/link.err" || { echo "the link didn't finish its steps"; fail=1; }
echo "--- link"; cat "$work/link.out"
marker capture-ended || { echo "the capture stopped"; fail=1; }
kill "$capture"

with_token=$(awk -F'\t' '$3 != "" {print $1}' "$work/wire.txt" | sort | uniq -c)
echo "--- requests with a token, by port"; echo "$with_token"
[ -n "$with_token" ] || { echo "no request carried the token"; fail=1; }
[ -z "$with_token" ] || ! echo "$with_token" | awk '{print $2}' | grep -vx "$first" || { echo "a token went to another port"; fail=1; }
awk -F'\t' -v p="$second" '$1 == p' "$work/wire.txt" | grep -q . || { echo "the second app was never asked"; fail=1; }
grep -q "needsPairing $second" "$work/link.out" || { echo "the second app didn't ask for pairing"; fail=1; }
if grep -qE 'tok-|Bearer' "$work/link.out" "$work/link.err"; then echo "a token was logged"; fail=1; fi
kill -0 "${pids[0]}" 2>/dev/null || { echo "the first app died"; fail=1; }
kill -0 "${pids[1]}" 2>/dev/null || { echo "the second app died"; fail=1; }
exit $fail
