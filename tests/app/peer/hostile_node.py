#!/usr/bin/env python3
"""A hostile Art-Net node for the terminal tools' peer tests, run inside a network namespace.

It answers ArtPoll claiming an address that is not its own, lists broadcast UIDs next to one real
device in its table of devices, and gives that device a DEVICE_INFO whose footprint runs far past
the universe. Every RDM request it gets is written to the log, one line each ("GET 7A70:00000001
0x0060"), so the test can see which UIDs were asked. It stops by itself after --seconds.

Usage: hostile_node.py --bind ADDRESS --claim ADDRESS --log FILE [--seconds N]
"""
import argparse
import socket
import struct
import time

ID = b"Art-Net\x00"
PORT = 6454
DEVICE = (0x7A70, 0x00000001)
TABLE = [(0xFFFF, 0xFFFFFFFF), (0x7A70, 0xFFFFFFFF), DEVICE]


def header(opcode):
    return ID + struct.pack("<H", opcode) + b"\x00\x0e"


def poll_reply(claimed):
    b = bytearray(239)
    b[0:12] = header(0x2100)[:10] + b"\x00\x00"
    b[10:14] = socket.inet_aton(claimed)
    b[14:16] = struct.pack("<H", PORT)
    b[23] = 0x02  # RDM capable
    b[24:26] = struct.pack("<H", 0x7A70)
    b[26:26 + 7] = b"Hostile"
    b[44:44 + 11] = b"Hostile box"
    b[173] = 1
    b[174] = 0x80  # one output port
    b[190] = 0  # at 0:0:0
    return bytes(b)


def tod_data():
    b = bytearray(header(0x8100) + bytes(16))
    b[12] = 1
    b[23] = 0  # port address 0:0:0
    b[24:26] = struct.pack(">H", len(TABLE))
    b[27] = len(TABLE)
    for manufacturer, device in TABLE:
        b += struct.pack(">HI", manufacturer, device)
    return bytes(b)


def rdm_reply(message, data, response_type=0x00):
    dest, src = message[2:8], message[8:14]
    body = bytearray(b"\x01\x00" + src + dest + message[14:15] + bytes([response_type]) + b"\x00\x00\x00")
    body.append(message[19] + 1)  # the response class of the request's command class
    body += message[20:22] + bytes([len(data)]) + data
    body[1] = len(body) + 1  # the length counts the start code, which ArtRdm leaves out
    checksum = (0xCC + sum(body)) & 0xFFFF
    return header(0x8300) + bytes([1]) + bytes(8) + bytes([0, 0, 0]) + bytes(body) + struct.pack(">H", checksum)


def device_info():
    # Footprint 65535 from address 500: far past the end of the universe.
    return struct.pack(">HHHIHBBHHB", 0x0100, 0x0001, 0x0101, 1, 0xFFFF, 1, 1, 500, 0, 0)


def main():
    args = argparse.ArgumentParser()
    args.add_argument("--bind", required=True)
    args.add_argument("--claim", required=True)
    args.add_argument("--log", required=True)
    args.add_argument("--seconds", type=float, default=30)
    options = args.parse_args()

    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    s.bind(("0.0.0.0", PORT))
    end = time.monotonic() + options.seconds
    with open(options.log, "a", buffering=1) as log:
        log.write("ready\n")
        while time.monotonic() < end:
            s.settimeout(max(0.05, end - time.monotonic()))
            try:
                packet, sender = s.recvfrom(2048)
            except socket.timeout:
                continue
            if sender[0] == options.bind or not packet.startswith(ID) or len(packet) < 10:
                continue
            opcode = struct.unpack("<H", packet[8:10])[0]
            if opcode == 0x2000:
                s.sendto(poll_reply(options.claim), (sender[0], PORT))
            elif opcode == 0x8000:
                s.sendto(tod_data(), (sender[0], PORT))
            elif opcode == 0x8300 and len(packet) >= 24 + 25:
                message = packet[24:]
                manufacturer, device = struct.unpack(">HI", message[2:8])
                command = {0x20: "GET", 0x30: "SET"}.get(message[19], "0x%02X" % message[19])
                pid = struct.unpack(">H", message[20:22])[0]
                log.write("%s %04X:%08X 0x%04X\n" % (command, manufacturer, device, pid))
                if (manufacturer, device) == DEVICE and pid == 0x0060:
                    s.sendto(rdm_reply(message, device_info()), (sender[0], PORT))
                elif (manufacturer, device) == DEVICE:
                    # NACK_REASON, unknown PID: the run goes on at once.
                    s.sendto(rdm_reply(message, b"\x00\x00", 0x02), (sender[0], PORT))


if __name__ == "__main__":
    main()
