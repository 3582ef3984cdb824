#!/usr/bin/env bash
# A link that follows a screens app by its Bonjour name, as on a LAN: D-Bus and Avahi daemons of the
# test's own in private namespaces on a veth pair. "Stage" is published at one fake app's port, the
# link connects there; then that app ends and "Stage" is published at a second app's port: the link
# finds the new address by itself.
set -uo pipefail
tool="$1"
fake="$2"
for t in avahi-daemon avahi-publish dbus-daemon unshare ip /usr/bin/python3; do
  command -v "$t" >/dev/null || { echo "skipped: no $t"; exit 77; }
done
if [ "${LUMORA_IN_NAMESPACE:-}" != 1 ]; then
  LUMORA_IN_NAMESPACE=1 exec unshare -n -m -p -f --mount-proc --propagation private "$0" "$@" || exit 77
fi

work="$(mktemp -d)"
mount -t tmpfs tmpfs /run/dbus 2>/dev/null || { mkdir -p /run/dbus && mount -t tmpfs tmpfs /run/dbus; } || exit 77
mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon || exit 77
chown avahi:avahi /run/avahi-daemon 2>/dev/null
ip link set lo up
ip link add va type veth peer name vb || exit 77
ip addr add 169.254.33.1/24 dev va
ip addr add 169.254.33.2/24 dev vb
ip link set va multicast on up
ip link set vb multicast on up

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -f /run/avahi-daemon/pid ] && kill "$(cat /run/avahi-daemon/pid)" 2>/dev/null
  [ -f /run/dbus/pid ] && kill "$(cat /run/dbus/pid)" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

dbus-daemon --system --fork 2>"$work/dbus.err" || { cat "$work/dbus.err"; exit 77; }
cat >"$work/avahi.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=va
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-workstation=no
CONF
avahi-daemon -D --no-chroot --no-drop-root --no-rlimits -f "$work/avahi.conf" 2>"$work/avahi.err" || { cat "$work/avahi.err"; exit 77; }
for _ in $(seq 50); do avahi-browse -atp >/dev/null 2>&1 && break; sleep 0.1; done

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
