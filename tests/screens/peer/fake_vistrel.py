#!/usr/bin/python3
"""A screens app of the project's own for the peer tests: every endpoint with state, the refusals
of the real one, and faults on command from a control port. Logs each request as a JSON line.

Usage: fake_vistrel.py --log FILE [--port 0] [--control-port 0] [--lifetime 60] [--local]
Prints one line {"port": P, "control": C} on stdout once it listens, and ends itself after
--lifetime seconds.
"""

import argparse
import asyncio
import hashlib
import json
import random
import re
import shutil
import subprocess
import sys
import time

from aiohttp import WSMsgType, web

HEX64 = re.compile(r"\b[0-9a-f]{64}\b")
OPEN_PATHS = {"/health", "/pair/request", "/pair", "/feed"}
CODE_LIFETIME = 120.0


class Peer:
    def __init__(self, args):
        self.args = args
        self.log = open(args.log, "a", buffering=1)
        self.local = args.local
        self.app_name = "Vistrel"
        self.version = "1.4.0"
        self.host = "Stage Mac"
        self.layout_revision = 0
        self.outputs = [{"id": "left", "state": "running"}, {"id": "right/2", "state": "running"}]
        self.code = None
        self.code_at = 0.0
        self.tokens = set()
        self.media = {}
        self.look_text = ""
        self.samples = [{"id": "fixture-1", "color": {"r": 1, "g": 0.5, "b": 0}}]
        self.feed = {"version": "1.5.0", "build": "150", "url": "https://example.invalid/vistrel-1.5.0.zip",
                     "notes": "Faster previews."}
        self.feed_status = 200
        # Faults: path -> dict(status, body, raw, delay, pass, times); "*" matches every path.
        self.faults = {}
        self.events = {"refuse": None, "pongs": True, "send": [], "flood": 0, "big": False, "close_after": None}
        self.sockets = set()

    def note(self, record):
        self.log.write(json.dumps(record, sort_keys=True) + "\n")

    def health(self, request):
        return {"app": self.app_name, "version": self.version, "host": self.host,
                "layoutRevision": self.layout_revision,
                "outputs": self.outputs,
                "looks": {}, "authorized": request is None or self.authorized(request), "local": self.local,
                "clock": time.time()}

    def authorized(self, request):
        auth = request.headers.get("Authorization", "")
        return auth.startswith("Bearer ") and auth[7:] in self.tokens

    def fault_for(self, request):
        for key in (request.method + " " + request.path, request.path, "*"):
            fault = self.faults.get(key)
            if fault is None:
                continue
            if fault.get("times") is not None:
                fault["times"] -= 1
                if fault["times"] <= 0:
                    del self.faults[key]
            return fault
        return None


async def raw_answer(request, data, close=True):
    transport = request.transport
    if transport is not None:
        transport.write(data)
        if close:
            transport.close()
    await asyncio.sleep(3600)


def json_reply(status, obj):
    return web.Response(status=status, body=json.dumps(obj).encode(), content_type="application/json")


def make_app(peer):
    @web.middleware
    async def guard(request, handler):
        fault = peer.fault_for(request)
        record = {"method": request.method, "path": request.path, "query": request.query_string,
                  "headers": {k.lower(): v for k, v in request.headers.items()}}
        if request.path.startswith("/media/") and request.method == "PUT" and request.path != "/media/keep":
            request["record"] = record
        else:
            body = await request.read() if request.can_read_body else b""
            record["size"] = len(body)
            record["sha256"] = hashlib.sha256(body).hexdigest()
            try:
                record["json"] = json.loads(body) if body else None
            except ValueError:
                record["json"] = None
                request["unreadable"] = True
            request["body"] = body
            peer.note(record)
        if fault is not None and fault.get("delay"):
            await asyncio.sleep(fault["delay"])
        if fault is not None and fault.get("pass"):
            fault = None  # only slow: answered as usual after the delay
        if fault is not None:
            raw = fault.get("raw")
            if raw == "silent":
                await asyncio.sleep(3600)
            if raw == "nonhttp":
                return await raw_answer(request, b"SSH-2.0-OpenSSH_9.2\r\n\r\n")
            if raw == "close-mid":
                return await raw_answer(request, b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n{\"app\":")
            if raw == "redirect":
                return web.Response(status=302, headers={"Location": "http://127.0.0.1:9/elsewhere"})
            if raw == "huge":
                resp = web.StreamResponse(status=200, headers={"Content-Type": "application/json"})
                await resp.prepare(request)
                chunk = b" " * (1 << 20)
                try:
                    for _ in range(64):
                        await resp.write(chunk)
                except ConnectionError:
                    pass  # the console stops reading at its limit
                return resp
            body = fault.get("body", "")
            data = body.encode() if isinstance(body, str) else json.dumps(body).encode()
            return web.Response(status=fault.get("status", 200), body=data)
        if request.path != "/feed" and request.headers.get("x-vistrel-control") != "1":
            return json_reply(403, {"error": "Vistrel only takes requests from a console."})
        if request.path not in OPEN_PATHS and not peer.local and not peer.authorized(request):
            return json_reply(401, {"needsPairing": True})
        if request.get("unreadable"):
            return json_reply(400, {"error": "That body doesn't read as JSON."})
        return await handler(request)

    async def health(request):
        return json_reply(200, peer.health(request))

    async def pair_request(request):
        peer.code = "%06d" % random.randrange(1000000)
        peer.code_at = time.monotonic()
        peer.note({"code": peer.code})
        return json_reply(200, {})

    async def pair(request):
        body = json.loads(request["body"] or b"{}")
        fresh = peer.code is not None and time.monotonic() - peer.code_at < CODE_LIFETIME
        if not fresh or not isinstance(body, dict) or body.get("code") != peer.code:
            return json_reply(403, {"error": "That code isn't the one on the screens."})
        token = "tok-%016x" % random.getrandbits(64)
        peer.tokens.add(token)
        peer.code = None
        return json_reply(200, {"token": token})

    async def claim(request):
        return json_reply(200, peer.health(request))

    async def layout(request):
        peer.layout_revision += 1
        await broadcast({"type": "layout", "revision": peer.layout_revision})
        return json_reply(200, peer.health(request))

    async def look(request):
        peer.look_text = request["body"].decode("utf-8", "replace")
        missing = sorted({h for h in HEX64.findall(peer.look_text) if h not in peer.media})
        reply = peer.health(request)
        reply["missingMedia"] = missing
        return json_reply(200, reply)

    async def accepted(request):
        return web.Response(status=204)

    async def samples(request):
        return json_reply(200, peer.samples)

    async def keep(request):
        body = json.loads(request["body"])
        hashes = body.get("hashes", []) if isinstance(body, dict) else []
        return json_reply(200, {"missing": [h for h in hashes if h not in peer.media]})

    async def media_head(request):
        return web.Response(status=200 if request.match_info["hash"] in peer.media else 404)

    async def media_put(request):
        digest = hashlib.sha256()
        size = 0
        async for chunk in request.content.iter_chunked(1 << 20):
            digest.update(chunk)
            size += len(chunk)
        record = request["record"]
        record.update({"size": size, "sha256": digest.hexdigest(), "json": None})
        peer.note(record)
        wanted = request.match_info["hash"]
        if digest.hexdigest() != wanted:
            return json_reply(400, {"error": "The bytes don't hash to %s." % wanted[:12]})
        peer.media[wanted] = size
        return web.Response(status=201)

    async def media_delete(request):
        wanted = request.match_info["hash"]
        if wanted in peer.look_text:
            return json_reply(409, {"error": "That media is on the screens."})
        peer.media.pop(wanted, None)
        return web.Response(status=204)

    async def preview(request):
        output = request.match_info["output"]
        if output not in ("left", "right/2"):
            return json_reply(404, {"error": "No such output."})
        convert = shutil.which("convert")
        if convert is None:
            return json_reply(500, {"error": "No ImageMagick here."})
        jpeg = subprocess.run([convert, "-size", "64x36", "xc:#3060c0", "jpg:-"], capture_output=True,
                              check=True, timeout=10).stdout
        return web.Response(status=200, body=jpeg, content_type="image/jpeg")

    async def feed(request):
        return web.Response(status=peer.feed_status, body=json.dumps(peer.feed).encode(),
                            content_type="application/json")

    async def broadcast(event):
        for ws in list(peer.sockets):
            try:
                await ws.send_str(json.dumps(event))
            except ConnectionError:
                pass

    async def events(request):
        refuse = peer.events["refuse"]
        if refuse is not None:
            return json_reply(refuse, {"error": "No events here."})
        ws = web.WebSocketResponse(autoping=peer.events["pongs"], max_msg_size=0)
        await ws.prepare(request)
        peer.sockets.add(ws)
        try:
            for event in peer.events["send"]:
                await ws.send_str(event if isinstance(event, str) else json.dumps(event))
            for i in range(peer.events["flood"]):
                await ws.send_str(json.dumps({"type": "samples", "samples": [
                    {"id": "fixture-1", "color": {"r": (i % 100) / 100, "g": 0, "b": 0}}]}))
            if peer.events["big"]:
                await ws.send_str('{"type":"unknown","pad":"' + "x" * (4 * 1024 * 1024 + 16) + '"}')
            if peer.events["close_after"] is not None:
                await asyncio.sleep(peer.events["close_after"])
                await ws.close(code=1011)
                return ws
            async for msg in ws:
                if msg.type == WSMsgType.CLOSE:
                    break
            peer.note({"closed": ws.close_code})
        finally:
            peer.sockets.discard(ws)
        return ws

    app = web.Application(middlewares=[guard], client_max_size=8 * 1024 * 1024)
    r = app.router
    r.add_get("/health", health, allow_head=False)
    r.add_post("/pair/request", pair_request)
    r.add_post("/pair", pair)
    r.add_post("/claim", claim)
    r.add_delete("/claim", claim)
    r.add_put("/layout", layout)
    r.add_put("/look", look)
    r.add_post("/tempo", accepted)
    r.add_put("/samples", accepted)
    r.add_get("/samples", samples, allow_head=False)
    r.add_put("/info", accepted)
    r.add_put("/media/keep", keep)
    r.add_route("HEAD", "/media/{hash}", media_head)
    r.add_put("/media/{hash}", media_put)
    r.add_delete("/media/{hash}", media_delete)
    r.add_get("/preview/{output:.+}", preview, allow_head=False)
    r.add_post("/update/check", accepted)
    r.add_get("/feed", feed, allow_head=False)
    r.add_get("/events", events, allow_head=False)
    return app


def make_control(peer):
    """POST / with {"fault": {...}, "set": {...}, "events": {...}, "feed": ..., "feedStatus": N,
    "dropEvents": true, "broadcast": {...}, "pushHealth": true}; pushHealth sends the health as it
    stands now (after "set") on every events socket."""

    async def command(request):
        cmd = await request.json()
        for key, fault in cmd.get("faults", {}).items():
            if fault is None:
                peer.faults.pop(key, None)
            else:
                peer.faults[key] = fault
        for key, value in cmd.get("set", {}).items():
            setattr(peer, key, value)
        peer.events.update(cmd.get("events", {}))
        if "feed" in cmd:
            peer.feed = cmd["feed"]
        if "feedStatus" in cmd:
            peer.feed_status = cmd["feedStatus"]
        if cmd.get("dropEvents"):
            for ws in list(peer.sockets):
                await ws.close(code=1001)
        if "broadcast" in cmd:
            for ws in list(peer.sockets):
                await ws.send_str(json.dumps(cmd["broadcast"]))
        if cmd.get("pushHealth"):
            for ws in list(peer.sockets):
                await ws.send_str(json.dumps({"type": "health", "health": peer.health(None)}))
        return json_reply(200, {"ok": True, "media": peer.media, "code": peer.code})

    app = web.Application()
    app.router.add_post("/", command)
    return app


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--control-port", type=int, default=0)
    parser.add_argument("--lifetime", type=float, default=60)
    parser.add_argument("--local", action="store_true")
    args = parser.parse_args()
    peer = Peer(args)
    runners = []
    ports = []
    for app, port in ((make_app(peer), args.port), (make_control(peer), args.control_port)):
        runner = web.AppRunner(app, access_log=None)
        await runner.setup()
        site = web.TCPSite(runner, args.host, port)
        await site.start()
        runners.append(runner)
        ports.append(site._server.sockets[0].getsockname()[1])
    print(json.dumps({"port": ports[0], "control": ports[1]}), flush=True)
    await asyncio.sleep(args.lifetime)
    for runner in runners:
        await runner.cleanup()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
