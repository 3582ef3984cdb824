# Shared by the console's peer tests (sourced, not run).
#   peer_namespace NS_VAR "$@"   re-runs the script once in a network namespace of its own (NS_VAR
#                                marks the second run), then brings its loopback up
#   peer_workdir VAR:SIGNAL...   makes the work folder $DIR; at exit each process whose pid a VAR
#                                holds (empty once it has ended) gets its SIGNAL, then $DIR goes
#   fail MESSAGE                 says it with the last lines of each $DIR/*.err, exits 1
#   wait_for TENTHS CMD...       polls up to TENTHS tenths of a second until CMD succeeds

peer_namespace() {
    local ns=$1
    shift
    [ -n "${!ns:-}" ] || exec env "$ns=1" unshare -n "$0" "$@"
    ip link set lo up
}

peer_workdir() {
    PEER_STOPS=("$@")
    for stop in "${PEER_STOPS[@]}"; do printf -v "${stop%%:*}" ''; done
    DIR=$(mktemp -d)
    trap peer_cleanup EXIT
}

peer_cleanup() {
    local stop var
    for stop in "${PEER_STOPS[@]}"; do
        var=${stop%%:*}
        [ -n "${!var:-}" ] && kill -"${stop##*:}" "${!var}" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$DIR"
}

fail() {
    echo "FAIL: $*" >&2
    for f in "${DIR:-/nonexistent}"/*.err; do [ -s "$f" ] && { echo "--- $f" >&2; tail -n 30 "$f" >&2; }; done
    exit 1
}

wait_for() {
    local n=$1
    shift
    for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
    return 1
}
