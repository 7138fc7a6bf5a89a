#!/usr/bin/python3
"""A GSM modem for the tests, run by socat on the far side of a pseudo-terminal: it answers
the AT dialogue (echo on until ATE0), decodes each SMS-SUBMIT PDU it is given and appends
what it found as a JSON line to --log. --mode: ok, cms (every AT+CMGS answers +CMS ERROR: 38),
silent (answers nothing), nosim, nonet, pin (wants PIN 1234), ring (once caller ID is
turned on, a call from --caller rings twice)."""

import argparse
import json
import os
import sys
import time

ap = argparse.ArgumentParser()
ap.add_argument("--mode", default="ok")
ap.add_argument("--log", required=True)
ap.add_argument("--caller", default="+79123456789")
args = ap.parse_args()


GSM7 = ("@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞ\x1bÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
        "¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà")
GSM7_EXT = {0x0A: "\f", 0x14: "^", 0x28: "{", 0x29: "}", 0x2F: "\\", 0x3C: "[", 0x3D: "~", 0x3E: "]",
            0x40: "|", 0x65: "€"}


def send(text):
    os.write(1, text.encode("latin-1"))


def log(entry):
    with open(args.log, "a", encoding="utf-8") as f:
        f.write(json.dumps(entry, ensure_ascii=False) + "\n")


def unpack7(data, count, skip_bits):
    bits = int.from_bytes(data, "little")
    septets = []
    for i in range(count):
        septets.append((bits >> (skip_bits + 7 * i)) & 0x7F)
    text, esc = "", False
    for s in septets:
        if esc:
            text += GSM7_EXT.get(s, "?")
            esc = False
        elif s == 0x1B:
            esc = True
        else:
            text += GSM7[s]
    return text


def decode(hexpdu, declared):
    b = bytes.fromhex(hexpdu)
    smsc = b[0]
    i = 1 + smsc
    tpdu_len = len(b) - i
    first = b[i]; i += 1
    mr = b[i]; i += 1
    da_len = b[i]; da_type = b[i + 1]; i += 2
    da_bytes = b[i:i + (da_len + 1) // 2]; i += (da_len + 1) // 2
    digits = "".join("%d%d" % (x & 0xF, x >> 4) if (x >> 4) != 0xF else "%d" % (x & 0xF) for x in da_bytes)
    number = ("+" if da_type == 0x91 else "") + digits[:da_len]
    pid = b[i]; dcs = b[i + 1]; i += 2
    vpf = (first >> 3) & 3
    if vpf == 2:
        i += 1
    elif vpf in (1, 3):
        i += 7
    udl = b[i]; i += 1
    ud = b[i:]
    udhi = bool(first & 0x40)
    concat = None
    udh_len = 0
    if udhi:
        udh_len = ud[0] + 1
        h = ud[1:udh_len]
        j = 0
        while j < len(h):
            iei, l = h[j], h[j + 1]
            if iei == 0:
                concat = {"ref": h[j + 2], "total": h[j + 3], "seq": h[j + 4]}
            j += 2 + l
    if dcs & 0x0C == 0x08:
        text = ud[udh_len:].decode("utf-16-be")
        coding = "ucs2"
        ok_len = udl == len(ud)
    else:
        skip = udh_len * 8
        skip_septets = (skip + 6) // 7
        text = unpack7(ud, udl - skip_septets, skip_septets * 7)
        coding = "gsm7"
        ok_len = len(ud) == (udl * 7 + 7) // 8
    return {"number": number, "text": text, "coding": coding, "concat": concat,
            "report": bool(first & 0x20), "submit": (first & 3) == 1, "pid": pid,
            "lengths_agree": ok_len and declared == tpdu_len}


echo = True
refs = 0
pin_ok = args.mode != "pin"
buf = b""
while True:
    chunk = os.read(0, 4096)
    if not chunk:
        break
    buf += chunk
    while b"\r" in buf:
        line, buf = buf.split(b"\r", 1)
        cmd = line.strip().decode("latin-1")
        if not cmd:
            continue
        log({"command": cmd})
        if args.mode == "silent":
            continue
        if echo:
            send(cmd + "\r")
        up = cmd.upper()
        if up == "ATE0":
            echo = False
            send("\r\nOK\r\n")
        elif up == "AT+CLIP=1":
            send("\r\nOK\r\n")
            if args.mode == "ring":
                # One call ringing twice, as a GSM modem tells it.
                for _ in range(2):
                    time.sleep(0.3)
                    send("\r\nRING\r\n\r\n+CLIP: \"%s\",145,,,,0\r\n" % args.caller)
        elif up == "AT+CPIN?":
            if args.mode == "nosim":
                send("\r\n+CME ERROR: 10\r\n")
            elif not pin_ok:
                send("\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n")
            else:
                send("\r\n+CPIN: READY\r\n\r\nOK\r\n")
        elif up.startswith("AT+CPIN="):
            if cmd.split("=", 1)[1].strip('"') == "1234":
                pin_ok = True
                send("\r\nOK\r\n")
            else:
                send("\r\n+CME ERROR: 16\r\n")
        elif up == "AT+CREG?":
            send("\r\n+CREG: 0,%d\r\n\r\nOK\r\n" % (2 if args.mode == "nonet" else 1))
        elif up.startswith("AT+CMGS="):
            declared = int(cmd.split("=", 1)[1])
            send("\r\n> ")
            while b"\x1a" not in buf:
                more = os.read(0, 4096)
                if not more:
                    sys.exit(0)
                buf += more
            pdu, buf = buf.split(b"\x1a", 1)
            entry = decode(pdu.decode("latin-1").strip(), declared)
            log({"pdu": entry})
            if args.mode == "cms":
                send("\r\n+CMS ERROR: 38\r\n")
            else:
                refs += 1
                send("\r\n+CMGS: %d\r\n\r\nOK\r\n" % refs)
        else:
            send("\r\nOK\r\n")
