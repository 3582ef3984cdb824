#!/usr/bin/env python3
"""Builds zip packs of the test corpus with Python's zipfile (and Info-ZIP's zip where only it
can): make_pack.py KIND OUT.zip [KIND OUT.zip ...]. Each kind is a pack a site might send, good or
hostile."""
import os
import struct
import subprocess
import sys
import tempfile
import zipfile

def info(name, system=3, mode=0o100644):
    i = zipfile.ZipInfo(name)
    i.create_system = system
    i.external_attr = mode << 16
    return i


def write(out, entries, comment=b"", compression=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(out, "w", compression) as z:
        for name, data in entries:
            z.writestr(name if isinstance(name, zipfile.ZipInfo) else info(name), data)
        z.comment = comment


def info_zip(out, args, files):
    with tempfile.TemporaryDirectory() as d:
        for name, data in files:
            path = os.path.join(d, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if isinstance(data, tuple):
                os.symlink(data[1], path)
            else:
                with open(path, "wb") as f:
                    f.write(data)
        subprocess.run(["zip", "-q"] + args + [os.path.abspath(out)] + [n for n, _ in files], cwd=d, check=True)


def patch_sizes(out, declared):
    """Makes every entry declare `declared` bytes, in its local header and in the directory."""
    data = bytearray(open(out, "rb").read())
    pos = 0
    while True:
        pos = data.find(b"PK\x03\x04", pos)
        if pos < 0:
            break
        struct.pack_into("<I", data, pos + 22, declared)
        pos += 4
    pos = 0
    while True:
        pos = data.find(b"PK\x01\x02", pos)
        if pos < 0:
            break
        struct.pack_into("<I", data, pos + 24, declared)
        pos += 4
    open(out, "wb").write(data)


def make(kind, out):
    if kind == "good":
        write(out, [("Pack/Clip 10.mp4", b"ten" * 1000), ("Pack/Clip 2.mp4", b"two" * 1000), ("Pack/stills/Sky.PNG", os.urandom(3000)),
               ("Pack/notes.txt", b"read me"), ("Pack/Loop.motn/inner.txt", b"inner"), ("Pack/.hidden", b"h"),
               ("__MACOSX/Pack/._Clip 2.mp4", b"fork"), ("Pack/empty/", b""), ("Pack/Thumbs.db", b"t")])
    elif kind == "parent":
        write(out, [("ok.mp4", b"x"), ("../evil.mp4", b"x")])
    elif kind == "absolute":
        write(out, [("/tmp/evil.mp4", b"x")])
    elif kind == "drive":
        write(out, [("C:evil.mp4", b"x")])
    elif kind == "backslash":
        write(out, [("\\evil.mp4", b"x")])
    elif kind == "unix-link":
        info_zip(out, ["-y"], [("clip.mp4", b"data"), ("link.mp4", ("link", "/etc/passwd"))])
    elif kind == "dos-link":
        write(out, [(info("link.mp4", system=0, mode=0o120777), b"/etc/passwd"), ("clip.mp4", b"data")])
    elif kind == "encrypted":
        info_zip(out, ["-P", "secret"], [("clip.mp4", b"data" * 100)])
    elif kind == "zip64":
        info_zip(out, ["-fz"], [("clip.mp4", os.urandom(5000)), ("sub/still.jpg", b"jpg" * 100)])
    elif kind == "comment":
        write(out, [("clip.mp4", b"data")], comment=b"c" * 65535)
    elif kind == "split":
        info_zip(out, ["-s", "64k"], [("big.mp4", os.urandom(200000))])
    elif kind == "grows":
        write(out, [("grow.mp4", b"\0" * (40 * 1000 * 1000))])
        patch_sizes(out, 10 * 1000 * 1000)
    elif kind == "longer":
        write(out, [("a.mp4", b"a" * 1000)], compression=zipfile.ZIP_STORED)
        patch_sizes(out, 100)
    elif kind == "many":
        write(out, [(f"f{i}.txt", b"") for i in range(10001)], compression=zipfile.ZIP_STORED)
    elif kind == "duplicate":
        import warnings
        warnings.simplefilter("ignore")
        write(out, [("x.mp4", b"one"), ("x.mp4", b"two")])
    elif kind == "file-and-folder":
        write(out, [("x", b"file"), ("x/y.mp4", b"inside")])
    elif kind == "deep":
        # 25 folders of 200 characters: the files lie past the longest path the system takes.
        folder = "/".join(("%02d" % level) + "d" * 198 for level in range(25))
        write(out, [(f"{folder}/clip{i}.mp4", bytes([i]) * (1 << 20)) for i in range(4)])
    elif kind == "only-junk":
        write(out, [("__MACOSX/._a", b"a"), (".DS_Store", b"d"), ("empty/", b"")])
    else:
        sys.exit("unknown kind " + kind)


for kind, out in zip(sys.argv[1::2], sys.argv[2::2]):
    make(kind, out)
