#!/usr/bin/env bash
# Screens apps found by Bonjour as on a LAN: D-Bus and Avahi daemons of the test's own in private
# network, mount and pid namespaces on a veth pair; the fake screens app is published as Zeta and
# alpha with avahi-publish. Listed Zeta first, each resolved within 3 s to an app that answers.
# Then, with no daemon: "not available", and no busy loop.
set -uo pipefail
tool="$1"
fake="$2"
NET=32
. "$(dirname "$0")/mdns_namespace.sh"
fail=0

# No daemon yet: the browser says so and stays idle.
"$tool" 3 0 >"$work/none.out" 2>"$work/none.err" &
none=$!
pids+=("$none")
sleep 2.5
ticks=$(awk '{print $14 + $15}' "/proc/$none/stat" 2>/dev/null || echo 0)
wait "$none"
echo "--- without a daemon"; cat "$work/none.out"
grep -q '^state not available$' "$work/none.out" || { echo "want not available"; fail=1; }
[ "${ticks:-0}" -lt 50 ] || { echo "busy: $ticks ticks of processor time"; fail=1; }

start_mdns_daemons

/usr/bin/python3 "$fake" --host 0.0.0.0 --local --lifetime 40 --log "$work/requests.jsonl" >"$work/fake.out" 2>"$work/fake.err" &
pids+=("$!")
for _ in $(seq 100); do [ -s "$work/fake.out" ] && break; sleep 0.1; done
port=$(sed -n 's/.*"port": \([0-9]*\).*/\1/p' "$work/fake.out")
[ -n "$port" ] || { echo "the fake app didn't start"; cat "$work/fake.err"; exit 1; }
avahi-publish -s Zeta _vistrel._tcp "$port" >/dev/null 2>&1 &
pids+=("$!")
avahi-publish -s alpha _vistrel._tcp "$port" >/dev/null 2>&1 &
pids+=("$!")

timeout 30 "$tool" 20 2 >"$work/browse.out" 2>"$work/browse.err"
echo "--- browser"; cat "$work/browse.out"
grep -q '^found Zeta,alpha$' "$work/browse.out" || { echo "want Zeta, alpha in that order"; fail=1; }
for name in Zeta alpha; do
  line=$(grep "^resolved $name " "$work/browse.out")
  url=$(echo "$line" | cut -d' ' -f3)
  ms=$(echo "$line" | cut -d' ' -f4)
  [ "$url" = "http://169.254.32.1:$port" ] || { echo "$name resolved to '$url'"; fail=1; }
  [ -n "$ms" ] && [ "$ms" -lt 3000 ] || { echo "$name took $ms ms"; fail=1; }
done
[ "$(grep -c '^health Vistrel$' "$work/browse.out")" = 2 ] || { echo "want two answers"; fail=1; }
kill -0 "${pids[1]}" 2>/dev/null || { echo "the fake app died"; fail=1; }
exit $fail
