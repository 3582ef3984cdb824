#!/bin/sh
# Runs the command in a network namespace of its own whose only interface is loopback: nothing it
# does can reach another machine.
set -eu
if [ "$(id -u)" = 0 ]; then
    exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec unshare -r -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
