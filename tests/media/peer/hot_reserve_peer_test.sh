#!/usr/bin/env bash
# Copies never eat the room the show needs: the support folder on a 64 MiB tmpfs (a private mount
# namespace), a reserve of 24 MiB and five wanted files of 12 MiB. Copies stop before the free space
# would fall below the reserve, and the show still saves.
set -uo pipefail
peer="$1"
command -v unshare >/dev/null || { echo "no unshare"; exit 77; }
if [ "${LUMORA_IN_NAMESPACE:-}" != 1 ]; then
  LUMORA_IN_NAMESPACE=1 exec unshare -m --propagation private "$0" "$@" || exit 77
fi
work="$(mktemp -d)"
trap 'umount "$work/support" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/support" "$work/media"
mount -t tmpfs -o size=64m tmpfs "$work/support" || exit 77
for i in 1 2 3 4 5; do head -c 12582912 /dev/urandom >"$work/media/clip$i.mov"; done
reserve=25165824
"$peer" fill "$work/support/HotMedia" "$reserve" "$work"/media/clip*.mov | tee "$work/fill.out"
free="$(sed -n 's/^free //p' "$work/fill.out")"
[ -n "$free" ] || fail "no free space reported"
[ "$free" -ge "$reserve" ] || fail "the copies went below the reserve"
grep -qx 'copies 3' "$work/fill.out" || fail "expected three copies to fit above the reserve"
grep -qx 'show saved' "$work/fill.out" || fail "the show did not save"
for f in "$work/support/HotMedia"/*.mov; do
  name="$(basename "$f" .mov)"
  [ "$(sha256sum "$f" | cut -c1-64)" = "$name" ] || fail "a copy's bytes differ from its name"
done
echo "PASS"
