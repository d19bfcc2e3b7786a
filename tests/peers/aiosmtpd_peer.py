#!/usr/bin/python3
"""A real SMTP server (aiosmtpd) on 127.0.0.1 for transport tests.

Prints "READY <port>" once it listens, then serves until it is terminated. Every message is
written to OUT/NNNN.eml (the exact bytes received, after the server removed dot-stuffing) and
OUT/NNNN.json (envelope, client port, TLS and authentication state). Every AUTH attempt is
appended to OUT/auth.jsonl.
"""
import argparse
import asyncio
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--implicit-tls", nargs=2, metavar=("CERT", "KEY"))
    p.add_argument("--starttls", nargs=2, metavar=("CERT", "KEY"))
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    return p.parse_args()


def server_context(cert, key):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    return ctx


def encrypted(server):
    """Whether the session runs over TLS, implicit or after STARTTLS."""
    return (server.session.ssl is not None
            or server.transport.get_extra_info("ssl_object") is not None)


class Recorder:
    def __init__(self, out, user, password):
        self.out = out
        self.user = user
        self.password = password
        self.count = 0

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == self.user
              and auth_data.password.decode() == self.password)
        with open(os.path.join(self.out, "auth.jsonl"), "a") as f:
            f.write(json.dumps({
                "client_port": session.peer[1],
                "mechanism": mechanism,
                "login": auth_data.login.decode() if isinstance(auth_data, LoginPassword) else None,
                "success": ok,
                "tls": encrypted(server),
            }) + "\n")
        # A refused login must be "not handled" so that the server answers 535.
        return AuthResult(success=ok, handled=False)

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.out, "%04d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".json", "w") as f:
            json.dump({
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "client_port": session.peer[1],
                "authenticated": bool(session.authenticated),
                "tls": encrypted(server),
            }, f)
        return "250 Message accepted"


def main():
    args = parse_args()
    os.makedirs(args.out, exist_ok=True)
    recorder = Recorder(args.out, args.user, args.password)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    smtp_kwargs = dict(
        hostname="peer.test",
        authenticator=recorder.authenticate,
        auth_require_tls=False,
        loop=loop,
    )
    if args.starttls:
        smtp_kwargs["tls_context"] = server_context(*args.starttls)
    tls = server_context(*args.implicit_tls) if args.implicit_tls else None

    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(recorder, **smtp_kwargs), "127.0.0.1", 0, ssl=tls))
    print("READY", server.sockets[0].getsockname()[1], flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    sys.exit(main())
