#!/usr/bin/env bash
# Pairing tokens in a real Secret Service: gnome-keyring in a D-Bus session of the test's own,
# judged with secret-tool. Two saves leave one item holding the second token; no token is logged.
set -uo pipefail
tool="$1"
for t in dbus-run-session gnome-keyring-daemon secret-tool; do
  command -v "$t" >/dev/null || { echo "no $t"; exit 77; }
done
if [ "${LUMORA_IN_SESSION:-}" != 1 ]; then
  export LUMORA_IN_SESSION=1
  work="$(mktemp -d)"
  export HOME="$work" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  timeout 60 dbus-run-session -- "$0" "$@"
  rc=$?
  rm -rf "$work"
  exit $rc
fi

printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || { echo "no keyring"; exit 77; }
url=http://10.0.0.5:51771
fail=0
"$tool" save tok-first Stage "$url" 2>"$HOME/log1" || fail=1
"$tool" save tok-second Stage "$url" 2>"$HOME/log2" || fail=1
secret-tool search --all service com.orvane.lumora.peer key Stage >"$HOME/search" 2>&1
cat "$HOME/search"
items=$(grep -c '^\[' "$HOME/search")
[ "$items" = 1 ] || { echo "want one item, found $items"; fail=1; }
grep -q '^secret = tok-second$' "$HOME/search" || { echo "the item doesn't hold the second token"; fail=1; }
grep -q '^label = Vistrel pairing (Stage)$' "$HOME/search" || { echo "wrong label"; fail=1; }
[ "$("$tool" token Stage "$url")" = tok-second ] || { echo "lookup"; fail=1; }
[ "$("$tool" token Stage http://10.0.0.6:51771)" = "(none)" ] || { echo "a token went to another address"; fail=1; }
[ ! -e "$XDG_DATA_HOME/com.orvane.lumora/vistrel-tokens.json" ] || { echo "fell back to the file"; fail=1; }
"$tool" remove Stage 2>>"$HOME/log2"
[ "$("$tool" token Stage "$url")" = "(none)" ] || { echo "remove"; fail=1; }
if grep -q tok- "$HOME/log1" "$HOME/log2"; then echo "a token was logged"; fail=1; fi
exit $fail
