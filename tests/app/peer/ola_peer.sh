# Shared by the peer tests: an OLA daemon as an Art-Net node with RDM responders, in a private
# network namespace joined by a veth pair to a second namespace where lumora runs. Every wait is
# bounded; everything made here is removed on exit. Source it, then call peer_start.

set -euo pipefail

PEER_NODE_IP=169.254.10.1
PEER_LUMORA_IP=169.254.10.2
PEER_BROADCAST=169.254.10.255

peer_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

peer_cleanup() {
    local status=$?
    set +e
    if [ -n "${PEER_NS_NODE:-}" ]; then
        # Only what runs inside the namespaces this test made: olad and the tools started there.
        for pid in $(ip netns pids "$PEER_NS_NODE" 2>/dev/null) $(ip netns pids "$PEER_NS_LUMORA" 2>/dev/null); do
            kill "$pid" 2>/dev/null
        done
        ip netns del "$PEER_NS_NODE" 2>/dev/null
        ip netns del "$PEER_NS_LUMORA" 2>/dev/null
    fi
    if [ $status -ne 0 ] && [ -f "${PEER_DIR:-/nonexistent}/olad.log" ]; then
        echo "--- last lines of olad's log" >&2
        tail -n 20 "$PEER_DIR/olad.log" >&2
    fi
    [ -n "${PEER_DIR:-}" ] && rm -rf "$PEER_DIR"
    exit $status
}

# Polls a command until it succeeds: at most $1 tries, 0.1 s apart.
peer_wait_for() {
    local tries=$1
    shift
    for _ in $(seq 1 "$tries"); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    return 1
}

# In the node's namespace / in lumora's namespace.
peer_at_node() { ip netns exec "$PEER_NS_NODE" "$@"; }
peer_at_lumora() {
    ip netns exec "$PEER_NS_LUMORA" env XDG_CONFIG_HOME="$PEER_DIR/xdg/config" XDG_DATA_HOME="$PEER_DIR/xdg/data" \
        XDG_CACHE_HOME="$PEER_DIR/xdg/cache" "$@"
}

# Writes olad's configuration: the port patches given as arguments ("1-1-O-0 = 1" ...), the
# Art-Net and E1.31 plugins on the node's veth address, the Dummy plugin's responders, and every
# other plugin switched off.
peer_write_config() {
    local conf=$PEER_DIR/ola
    mkdir -p "$conf"
    for plugin in espnet ftdidmx gpio karate kinet milinst opendmx openpixelcontrol osc pathport renard \
        sandnet shownet spi stageprofi uartdmx usbdmx usbserial; do
        echo "enabled = false" >"$conf/ola-$plugin.conf"
    done
    cat >"$conf/ola-artnet.conf" <<CONF
enabled = true
ip = $PEER_NODE_IP
net = 0
subnet = 0
output_ports = 4
short_name = OLA peer
long_name = OLA peer for lumora
use_loopback = false
always_broadcast = true
use_limited_broadcast = false
CONF
    cat >"$conf/ola-e131.conf" <<CONF
enabled = true
ip = $PEER_NODE_IP
input_ports = 5
output_ports = 5
ignore_preview = true
draft_discovery = false
prepend_hostname = false
revision = 0.46
dscp = 0
CONF
    cat >"$conf/ola-dummy.conf" <<CONF
enabled = true
dummy_device_count = 1
dimmer_count = 1
dimmer_subdevice_count = 4
moving_light_count = 1
advanced_dimmer_count = 1
sensor_device_count = 1
network_device_count = 1
ack_timer_count = 0
CONF
    printf '%s\n' "$@" >"$conf/ola-port.conf"
    chown -R nobody "$conf"
}

# Makes the two namespaces, starts olad with the given port patches and waits until it answers.
peer_start() {
    [ "$(id -u)" -eq 0 ] || peer_fail "peer tests need root to make network namespaces"
    command -v olad >/dev/null || peer_fail "olad is not installed (Debian package ola; scripts/setup installs it)"
    PEER_DIR=$(mktemp -d /tmp/lumora-peer.XXXXXX)
    chmod 755 "$PEER_DIR"
    mkdir -p "$PEER_DIR/xdg/config" "$PEER_DIR/xdg/data" "$PEER_DIR/xdg/cache"
    PEER_NS_NODE=lumora-peer-$$-node
    PEER_NS_LUMORA=lumora-peer-$$-lumora
    trap peer_cleanup EXIT
    ip netns add "$PEER_NS_NODE" || peer_fail "cannot make a network namespace (ip netns add)"
    ip netns add "$PEER_NS_LUMORA" || peer_fail "cannot make a network namespace (ip netns add)"
    ip link add lpn$$ netns "$PEER_NS_NODE" type veth peer name lpl$$ netns "$PEER_NS_LUMORA" ||
        peer_fail "cannot make a veth pair between the namespaces"
    ip -n "$PEER_NS_NODE" addr add $PEER_NODE_IP/24 brd + dev lpn$$
    ip -n "$PEER_NS_LUMORA" addr add $PEER_LUMORA_IP/24 brd + dev lpl$$
    for ns in "$PEER_NS_NODE" "$PEER_NS_LUMORA"; do
        ip -n "$ns" link set lo up
    done
    ip -n "$PEER_NS_NODE" link set lpn$$ up multicast on
    ip -n "$PEER_NS_LUMORA" link set lpl$$ up multicast on
    # Multicast (sACN) leaves by the veth, as on a LAN.
    ip -n "$PEER_NS_NODE" route add 224.0.0.0/4 dev lpn$$
    ip -n "$PEER_NS_LUMORA" route add 224.0.0.0/4 dev lpl$$

    peer_write_config "$@"
    (cd "$PEER_DIR" && exec ip netns exec "$PEER_NS_NODE" runuser -u nobody -- \
        olad -c "$PEER_DIR/ola" --no-register-with-dns-sd --no-http >"$PEER_DIR/olad.log" 2>&1) &
    peer_wait_for 100 peer_at_node ola_uni_info || peer_fail "olad did not start"
    PEER_OLAD_PID=$(ip netns pids "$PEER_NS_NODE" | while read -r pid; do
        [ "$(cat /proc/$pid/comm 2>/dev/null)" = olad ] && echo "$pid"; done | head -n 1)
    [ -n "$PEER_OLAD_PID" ] || peer_fail "olad is not running in its namespace"
}

# Every peer test ends by checking that olad survived what lumora sent it.
peer_expect_olad_alive() {
    kill -0 "$PEER_OLAD_PID" 2>/dev/null || peer_fail "olad is no longer running"
}

# Fails unless the file has a line matching the extended regular expression.
peer_expect_line() {
    local file=$1 pattern=$2
    grep -Eq -- "$pattern" "$file" || {
        echo "--- output" >&2
        cat "$file" >&2
        peer_fail "no line matches: $pattern"
    }
}
