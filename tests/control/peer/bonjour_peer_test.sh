#!/usr/bin/env bash
# The console's Bonjour service as a real browser sees it: D-Bus and Avahi daemons of the test's
# own in private network, mount and pid namespaces (nothing outlives the test), on a veth pair; avahi-browse must find
# _lumora._tcp under this host's name. Both daemons are stopped by their pids at the end.
set -uo pipefail
console="$1"
for tool in avahi-daemon avahi-browse dbus-daemon unshare ip; do
  command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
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
ip addr add 169.254.31.1/24 dev va
ip addr add 169.254.31.2/24 dev vb
ip link set va multicast on up
ip link set vb multicast on up

cleanup() {
  [ -f /run/avahi-daemon/pid ] && kill "$(cat /run/avahi-daemon/pid)" 2>/dev/null
  [ -f /run/dbus/pid ] && kill "$(cat /run/dbus/pid)" 2>/dev/null
  [ -n "${console_pid:-}" ] && kill "$console_pid" 2>/dev/null
  sleep 0.2
  rm -rf "$work"
}
trap cleanup EXIT

dbus-daemon --system --fork --nopidfile=false 2>"$work/dbus.err" || dbus-daemon --system --fork 2>"$work/dbus.err" || { cat "$work/dbus.err"; exit 77; }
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
# Bounded wait for the daemon to answer.
for _ in $(seq 50); do avahi-browse -atp >/dev/null 2>&1 && break; sleep 0.1; done

"$console" 51770 8 >"$work/console.out" 2>"$work/console.err" &
console_pid=$!
for _ in $(seq 100); do [ -s "$work/console.out" ] && break; sleep 0.1; done
echo "--- console"; cat "$work/console.out"
grep -q '^advertising ' "$work/console.out" || { echo "not advertised"; cat "$work/console.err"; exit 1; }
name="$(sed -n 's/^advertising //p' "$work/console.out")"

timeout 20 avahi-browse -rtp _lumora._tcp >"$work/browse" 2>"$work/browse.err"
echo "--- avahi-browse"; cat "$work/browse"
fail=0
grep -q "^=;va;IPv4;${name};_lumora._tcp;local;" "$work/browse" || { echo "no resolved _lumora._tcp named $name"; fail=1; }
grep "^=;va;IPv4;${name};_lumora._tcp;" "$work/browse" | grep -q ";51770;" || { echo "not on port 51770"; fail=1; }
grep "^=;va;IPv4;${name};_lumora._tcp;" "$work/browse" | grep -q ";169.254.31.1;" || { echo "not at the veth's address"; fail=1; }
wait "$console_pid"; console_pid=""
exit $fail
