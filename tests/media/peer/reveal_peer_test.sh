#!/bin/sh
# "Show in File Manager" over a session bus of the test's own, dbus-monitor standing in for the
# file manager: one ShowItems call whose argument is the file's URL, and nothing of the file's
# name run by a shell. Usage: reveal_peer_test.sh PROGRAM
set -eu
program=$(realpath "$1")
for tool in dbus-daemon dbus-monitor python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
work=$(mktemp -d)
daemon=""
monitor=""
finish() {
    [ -n "$monitor" ] && kill "$monitor" 2>/dev/null || true
    [ -n "$daemon" ] && kill "$daemon" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/address" 4>"$work/pid"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/address")
daemon=$(head -n1 "$work/pid")
export DBUS_SESSION_BUS_ADDRESS
dbus-monitor --session > "$work/monitor" 2>&1 &
monitor=$!
# The monitor is listening once the bus has told it its name is gone (bounded wait).
i=0
until grep -q "NameLost" "$work/monitor" 2>/dev/null; do
    i=$((i + 1)); [ "$i" -le 100 ] || { echo "dbus-monitor did not start"; exit 1; }
    sleep 0.05
done
mkdir -p "$work/Songs"
file="$work/Songs/Choir \$(touch ran) && touch ran2 & 'Co'; ümlaut.mp4"
: > "$file"
cd "$work"
"$program" "$file"
i=0
until grep -q "member=ShowItems" "$work/monitor"; do
    i=$((i + 1)); [ "$i" -le 100 ] || { echo "no ShowItems call seen"; cat "$work/monitor"; exit 1; }
    sleep 0.05
done
kill "$monitor"; wait "$monitor" 2>/dev/null || true; monitor=""
python3 - "$work/monitor" "$file" <<'PY'
import re, sys, urllib.parse
text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
calls = [m for m in re.split(r"\n(?=method call|signal|method return|error)", text) if "member=ShowItems" in m]
if len(calls) != 1:
    sys.exit(f"expected one ShowItems call, saw {len(calls)}")
call = calls[0]
if "interface=org.freedesktop.FileManager1" not in call or "path=/org/freedesktop/FileManager1" not in call:
    sys.exit("the call went elsewhere:\n" + call)
uris = re.findall(r'string "(file://[^"]*)"', call)
if len(uris) != 1:
    sys.exit("expected one file URL:\n" + call)
path = urllib.parse.unquote(urllib.parse.urlparse(uris[0]).path)
if path != sys.argv[2]:
    sys.exit(f"the URL names {path!r}, not {sys.argv[2]!r}")
PY
[ ! -e "$work/ran" ] && [ ! -e "$work/ran2" ] || { echo "the file name was run by a shell"; exit 1; }
echo "ok"
