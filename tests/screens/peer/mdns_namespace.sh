# Sourced by the screens' Bonjour peer tests: private network, mount and pid namespaces with a veth
# pair (va, vb) on 169.254.NET.0/24, tmpfs for the daemons' run folders, and D-Bus and Avahi of the
# test's own. The caller sets NET before sourcing and gets $work, pids+=() and the cleanup trap.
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
ip addr add "169.254.$NET.1/24" dev va
ip addr add "169.254.$NET.2/24" dev vb
ip link set va multicast on up
ip link set vb multicast on up

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -f /run/avahi-daemon/pid ] && kill "$(cat /run/avahi-daemon/pid)" 2>/dev/null
  [ -f /run/dbus/pid ] && kill "$(cat /run/dbus/pid)" 2>/dev/null
  sleep 0.2
  rm -rf "$work"
}
trap cleanup EXIT

# D-Bus and Avahi on va only, answering at once; returns once Avahi browses.
start_mdns_daemons() {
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
}
