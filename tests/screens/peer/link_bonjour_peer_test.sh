#!/usr/bin/env bash
# A link that follows a screens app by its Bonjour name, as on a LAN: D-Bus and Avahi daemons of the
# test's own in private namespaces on a veth pair. "Stage" is published at one fake app's port, the
# link connects there; then that app ends and "Stage" is published at a second app's port: the link
# finds the new address by itself.
set -uo pipefail
tool="$1"
fake="$2"
NET=33
. "$(dirname "$0")/mdns_namespace.sh"

start_mdns_daemons

# Waits (bounded) until FILE has a line matching PATTERN.
await_line() {
  for _ in $(seq 100); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
start_fake() {  # NAME: prints the port
  /usr/bin/python3 "$fake" --host 0.0.0.0 --local --lifetime 30 --log "$work/$1.jsonl" >"$work/$1.out" 2>"$work/$1.err" &
  echo $! >"$work/$1.pid"
  await_line "$work/$1.out" port || { echo "the fake app didn't start" >&2; cat "$work/$1.err" >&2; exit 1; }
  sed -n 's/.*"port": \([0-9]*\).*/\1/p' "$work/$1.out"
}

first=$(start_fake first) || exit 1
pids+=("$(cat "$work/first.pid")")
second=$(start_fake second) || exit 1
pids+=("$(cat "$work/second.pid")")
avahi-publish -s Stage _vistrel._tcp "$first" >/dev/null 2>&1 &
publish=$!
pids+=("$publish")

"$tool" 20 Stage >"$work/link.out" 2>"$work/link.err" &
pids+=("$!")
fail=0
if ! await_line "$work/link.out" "^status connected http://169.254.33.1:$first\$"; then
  echo "never connected to the first app"; fail=1
fi

kill "$publish" "$(cat "$work/first.pid")"
avahi-publish -s Stage _vistrel._tcp "$second" >/dev/null 2>&1 &
pids+=("$!")
if ! await_line "$work/link.out" "^status connected http://169.254.33.1:$second\$"; then
  echo "didn't follow Stage to its new address"; fail=1
fi
echo "--- link"; cat "$work/link.out"
kill -0 "$(cat "$work/second.pid")" 2>/dev/null || { echo "the second app died"; fail=1; }
exit $fail
