#!/usr/bin/env bash
# The local copies over a real share: an sshd of the test's own on loopback, in private network,
# mount and pid namespaces (nothing outlives the test), mounted with sshfs. A show that wants a file
# on the share gets its copy (sha256sum judges it; jq and python3 read HotMedia.json); with sshd
# stopped and the mount gone the file is still on this computer and its copy reads whole; a newer
# version put on the share is taken only once it has rested 10 s.
set -uo pipefail
peer="$1"
for tool in sshd ssh-keygen sshfs fusermount unshare ip jq python3 sha256sum; do
  command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
[ -e /dev/fuse ] || { echo "no /dev/fuse"; exit 77; }
if [ "${LUMORA_IN_NAMESPACE:-}" != 1 ]; then
  LUMORA_IN_NAMESPACE=1 exec unshare -n -m -p -f --mount-proc --propagation private "$0" "$@" || exit 77
fi

work="$(mktemp -d)"
sshd_pid=""
cleanup() {
  fusermount -u -z "$work/mnt" 2>/dev/null
  [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
ip link set lo up

mkdir -p "$work/share" "$work/mnt" "$work/keys" "$work/support"
chmod 700 "$work/keys"
ssh-keygen -q -t ed25519 -N '' -f "$work/keys/host" || exit 77
ssh-keygen -q -t ed25519 -N '' -f "$work/keys/client" || exit 77
cp "$work/keys/client.pub" "$work/keys/authorized"
cat >"$work/sshd_config" <<CONF
Port 2222
ListenAddress 127.0.0.1
HostKey $work/keys/host
AuthorizedKeysFile $work/keys/authorized
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile $work/sshd.pid
Subsystem sftp internal-sftp
CONF
mkdir -p /run/sshd
start_sshd() {
  /usr/sbin/sshd -D -e -f "$work/sshd_config" 2>>"$work/sshd.err" &
  sshd_pid=$!
  for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/2222) 2>/dev/null && return 0; sleep 0.1; done
  cat "$work/sshd.err"; return 1
}
mount_share() {
  sshfs -p 2222 -o IdentityFile="$work/keys/client",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null \
    -o cache=no,ServerAliveInterval=2,ServerAliveCountMax=1 root@127.0.0.1:"$work/share" "$work/mnt" 2>"$work/sshfs.err"
}
start_sshd || exit 77
mount_share || { cat "$work/sshfs.err"; exit 77; }

head -c 9000000 /dev/urandom >"$work/share/Easter background.mov"
hash="$(sha256sum "$work/share/Easter background.mov" | cut -c1-64)"
source="$work/mnt/Easter background.mov"
cache="$work/support/HotMedia"

echo "--- copy"
"$peer" copy "$cache" "$hash" "$source" | tee "$work/copy.out"
grep -qx 'locality remote' "$work/copy.out" || fail "an sshfs share is not remote"
grep -qx 'state On this computer' "$work/copy.out" || fail "not copied"
copy="$(sed -n 's/^copy //p' "$work/copy.out")"
[ "$(sha256sum "$copy" | cut -c1-64)" = "$hash" ] || fail "the copy's bytes differ"
python3 -m json.tool "$cache/HotMedia.json" >/dev/null || fail "HotMedia.json is not JSON"
[ "$(jq -r --arg h "$hash" '.entries[$h].sourcePath' "$cache/HotMedia.json")" = "$source" ] || fail "sourcePath"
[ "$(jq -r --arg h "$hash" '.entries[$h].bytes' "$cache/HotMedia.json")" = 9000000 ] || fail "bytes"
[ "$(jq -r '.entries | keys | length' "$cache/HotMedia.json")" = 1 ] || fail "entries"

echo "--- the share goes away"
fusermount -u -z "$work/mnt"
kill "$sshd_pid"; wait "$sshd_pid" 2>/dev/null; sshd_pid=""
"$peer" look "$cache" "$hash" "$source" | tee "$work/away.out"
grep -qx 'locality away' "$work/away.out" || fail "an unmounted share is not away"
grep -qx 'state On this computer' "$work/away.out" || fail "the copy is not on this computer"
[ "$(sha256sum "$copy" | cut -c1-64)" = "$hash" ] || fail "the copy does not read whole"

echo "--- a newer version"
start_sshd || fail "sshd did not start again"
mount_share || { cat "$work/sshfs.err"; fail "no share again"; }
head -c 7000000 /dev/urandom >"$work/newer.mov"
newhash="$(sha256sum "$work/newer.mov" | cut -c1-64)"
cp "$work/newer.mov" "$source"
"$peer" follow "$cache" "$hash" "$source" "$newhash" | tee "$work/follow.out"
grep -qx 'fresh not taken' "$work/follow.out" || fail "taken before it rested"
grep -qx 'settled taken' "$work/follow.out" || fail "not taken after it rested"
grep -qx "newest $newhash" "$work/follow.out" || fail "no update record to the newer version"
newcopy="$(sed -n 's/^newcopy //p' "$work/follow.out")"
[ "$(sha256sum "$newcopy" | cut -c1-64)" = "$newhash" ] || fail "the newer copy's bytes differ"
[ "$(jq -r --arg h "$hash" '.updates[$h].new' "$cache/HotMedia.json")" = "$newhash" ] || fail "updates"
[ "$(jq -r --arg h "$newhash" '.entries[$h].replaces' "$cache/HotMedia.json")" = "$hash" ] || fail "replaces"
echo "--- a newer version rewritten while it is copied"
# A mount that keeps what it learnt of a file for a while, as sshfs does unless told not to: the
# file's size and date it shows do not move when another computer rewrites it.
mkdir -p "$work/cached"
sshfs -p 2222 -o IdentityFile="$work/keys/client",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null \
  -o ServerAliveInterval=2,ServerAliveCountMax=1 root@127.0.0.1:"$work/share" "$work/cached" 2>"$work/sshfs.err" ||
  { cat "$work/sshfs.err"; fail "no cached share"; }
head -c 9000000 /dev/urandom >"$work/share/Harvest one.mov"
onehash="$(sha256sum "$work/share/Harvest one.mov" | cut -c1-64)"
head -c 13000000 /dev/urandom >"$work/share/Harvest.mov"
touch -d '-60 seconds' "$work/share/Harvest.mov"
rewrite="$work/support/Rewritten"
"$peer" rewrite "$rewrite" "$onehash" "$work/mnt/Harvest one.mov" "$work/cached/Harvest.mov" "$work/share/Harvest.mov" |
  tee "$work/rewrite.out"
fusermount -u -z "$work/cached"
grep -qx 'rewritten yes' "$work/rewrite.out" || fail "the file was not rewritten during its copy"
[ "$(grep -c '^entry ' "$work/rewrite.out")" = 1 ] || fail "a copy of bytes the share never held was taken"
grep -qx "entry $onehash" "$work/rewrite.out" || fail "the first copy is gone"
wholehash="$(sha256sum "$work/share/Harvest.mov" | cut -c1-64)"
grep -qx "newest $wholehash" "$work/rewrite.out" || fail "the whole newer version was not taken once it rested"
[ "$(grep -c '^rested ' "$work/rewrite.out")" = 2 ] || fail "more copies than the first and the whole newer one"
wholecopy="$(sed -n 's/^newcopy //p' "$work/rewrite.out")"
[ "$(sha256sum "$wholecopy" | cut -c1-64)" = "$wholehash" ] || fail "the newer copy's bytes differ"
[ "$(jq -r --arg h "$onehash" '.updates[$h].new' "$rewrite/HotMedia.json")" = "$wholehash" ] || fail "updates"
echo "PASS"
