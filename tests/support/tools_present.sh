#!/usr/bin/env bash
# Every program the tests and their peers call, asked for first (the Python modules of Debian's own
# python3, which the peers run): a missing one (a package left out of
# scripts/setup, or a recommended package that a bare machine does not have) is named here, once,
# rather than as a puzzling failure inside some peer test.
set -u
missing=()
for tool in ffmpeg ffprobe exiftool heif-enc setfattr getfattr sqlite3 zip unzip zipinfo groff gs qpdf \
    mutool jq curl tshark dumpcap olad ola_rdm_get ola_rdm_discover ola_uni_info ola_streaming_client \
    jackd avahi-daemon avahi-browse avahi-publish dbus-daemon dbus-monitor dbus-send dbus-run-session \
    /usr/sbin/sshd ssh-keygen sshfs fusermount gnome-keyring-daemon secret-tool python3 import identify \
    convert Xvfb openbox xdotool xprop ip unshare mount umount findmnt sha256sum cmp which; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
for module in mido rtmidi aiohttp; do
  /usr/bin/python3 -c "import $module" 2>/dev/null || missing+=("python3-$module")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "FAIL: missing ${missing[*]} (scripts/setup tests installs what the tests need)" >&2
  exit 1
fi
echo "every tool the tests call is here"
