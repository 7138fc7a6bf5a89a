#!/usr/bin/python3
"""An SMTP server for the tests, on loopback: STARTTLS or TLS from the start with the
certificate given, AUTH required, and each letter written to OUT as parsed JSON beside its
attachments. --mode refuse answers RCPT with 550, silent never greets, drop closes the
connection in the middle of DATA. Prints "READY <port>" once it listens."""

import argparse
import asyncio
import email
import email.policy
import json
import os
import socket
import ssl
import sys
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

ap = argparse.ArgumentParser()
ap.add_argument("--cert", required=True)
ap.add_argument("--key", required=True)
ap.add_argument("--out", required=True)
ap.add_argument("--tls", choices=["starttls", "smtps"], default="starttls")
ap.add_argument("--mode", choices=["ok", "refuse", "silent", "drop"], default="ok")
ap.add_argument("--user", default="desk")
ap.add_argument("--password", default="секрет")
args = ap.parse_args()


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


port = free_port()

if args.mode == "silent":
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", port))
    srv.listen(5)
    print("READY", port, flush=True)
    held = []
    while True:
        conn, _ = srv.accept()
        held.append(conn)  # accepted, never answered

count = 0


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if args.mode == "refuse":
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        global count
        if args.mode == "drop":
            server.transport.close()
            return "421 closing"
        count += 1
        msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        out = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "authenticated": session.authenticated,
            "tls": session.ssl is not None or args.tls == "smtps",
            "from": str(msg["From"]),
            "to": str(msg["To"]),
            "subject": str(msg["Subject"]),
            "raw_subject": msg.get("Subject").as_raw if hasattr(msg.get("Subject"), "as_raw") else "",
            "content_type": msg.get_content_type(),
            "body": "",
            "attachments": [],
        }
        raw = envelope.original_content.decode("ascii", "replace")
        out["raw_subject"] = [l for l in raw.split("\r\n\r\n")[0].split("\r\n") if l.lower().startswith("subject:")][0]
        for part in msg.walk():
            if part.is_multipart():
                continue
            if part.get_filename():
                path = os.path.join(args.out, "%d-%s" % (count, part.get_filename()))
                with open(path, "wb") as f:
                    f.write(part.get_payload(decode=True))
                out["attachments"].append({"filename": part.get_filename(), "type": part.get_content_type(), "path": path})
            elif part.get_content_type() == "text/plain":
                out["body"] = part.get_content()
                out["body_charset"] = part.get_content_charset()
                out["body_encoding"] = part.get("Content-Transfer-Encoding", "")
        with open(os.path.join(args.out, "%d.json" % count), "w", encoding="utf-8") as f:
            json.dump(out, f, ensure_ascii=False)
        return "250 Message accepted"


def authenticate(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.user \
            and auth_data.password.decode() == args.password:
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)


ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(args.cert, args.key)
common = dict(hostname="127.0.0.1", port=port, authenticator=authenticate, auth_required=True)
if args.tls == "smtps":
    # aiosmtpd counts only STARTTLS as TLS for AUTH; this connection is TLS from its start.
    controller = Controller(Handler(), ssl_context=ctx, auth_require_tls=False, **common)
else:
    controller = Controller(Handler(), tls_context=ctx, require_starttls=True, auth_require_tls=True, **common)
controller.start()
print("READY", port, flush=True)
try:
    while True:
        time.sleep(3600)
finally:
    controller.stop()
