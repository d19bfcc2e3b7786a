#!/usr/bin/python3
"""A real SMTP server (aiosmtpd) on 127.0.0.1 (or --bind ADDRESS --port N) for transport tests.

Prints "READY <port>" once it listens, then serves until it is terminated. Every message is
written to OUT/NNNN.eml (the exact bytes received, after the server removed dot-stuffing) and
OUT/NNNN.json (envelope, client port, TLS and authentication state). Every AUTH attempt is
appended to OUT/auth.jsonl.

XOAUTH2 and OAUTHBEARER accept the access tokens listed one a line in OUT/tokens, read at every
attempt so that a test can expire a token while the server runs; a refused token gets the
error challenge the providers send, then 535. A reply written to OUT/refusal (read at every
attempt) refuses every sign-in from then on, LOGIN and tokens alike, with that reply.
"""
import argparse
import asyncio
import base64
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
    p.add_argument("--exclude-auth", action="append", default=[], metavar="MECHANISM")
    p.add_argument("--bind", default="127.0.0.1", help="an address of a namespace the test made")
    p.add_argument("--port", type=int, default=0)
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
        refusal = self.refusal()
        ok = ok and not refusal
        with open(os.path.join(self.out, "auth.jsonl"), "a") as f:
            f.write(json.dumps({
                "client_port": session.peer[1],
                "mechanism": mechanism,
                "login": auth_data.login.decode() if isinstance(auth_data, LoginPassword) else None,
                "success": ok,
                "tls": encrypted(server),
            }) + "\n")
        # A refused login must be "not handled" so that the server answers 535 (or the refusal).
        return AuthResult(success=ok, handled=False, message=None if ok else refusal)

    def refusal(self):
        try:
            with open(os.path.join(self.out, "refusal")) as f:
                return f.read().strip() or None
        except FileNotFoundError:
            return None

    def accepted_tokens(self):
        try:
            with open(os.path.join(self.out, "tokens")) as f:
                return {line.strip() for line in f if line.strip()}
        except FileNotFoundError:
            return set()

    async def bearer(self, server, args, mechanism, parse):
        if len(args) < 2:
            return AuthResult(success=False, handled=False)
        fields = parse(base64.b64decode(args[1]).decode())
        login, token = fields.get("user"), fields.get("token")
        # The identity server bound the token to its account: any login name goes with it.
        refusal = self.refusal()
        ok = token in self.accepted_tokens() and not refusal
        with open(os.path.join(self.out, "auth.jsonl"), "a") as f:
            f.write(json.dumps({
                "client_port": server.session.peer[1],
                "mechanism": mechanism,
                "login": login,
                "token": token,
                "success": ok,
                "tls": encrypted(server),
            }) + "\n")
        if ok:
            return AuthResult(success=True, auth_data=login)
        if refusal:
            return AuthResult(success=False, handled=False, message=refusal)
        error = json.dumps({"status": "401", "schemes": "bearer", "scope": "https://mail.test/"})
        await server.challenge_auth(error)
        return AuthResult(success=False, handled=False)

    async def auth_XOAUTH2(self, server, args):
        def parse(text):
            parts = dict(p.split("=", 1) for p in text.split("\x01") if "=" in p)
            return {"user": parts.get("user"), "token": parts.get("auth", "").removeprefix("Bearer ")}
        return await self.bearer(server, args, "XOAUTH2", parse)

    async def auth_OAUTHBEARER(self, server, args):
        def parse(text):
            header, _, rest = text.partition("\x01")
            user = next((f[2:] for f in header.split(",") if f.startswith("a=")), "")
            parts = dict(p.split("=", 1) for p in rest.split("\x01") if "=" in p)
            return {"user": user.replace("=2C", ",").replace("=3D", "="),
                    "token": parts.get("auth", "").removeprefix("Bearer ")}
        return await self.bearer(server, args, "OAUTHBEARER", parse)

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
        auth_exclude_mechanism=args.exclude_auth,
        loop=loop,
    )
    if args.starttls:
        smtp_kwargs["tls_context"] = server_context(*args.starttls)
    tls = server_context(*args.implicit_tls) if args.implicit_tls else None

    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(recorder, **smtp_kwargs), args.bind, args.port, ssl=tls))
    print("READY", server.sockets[0].getsockname()[1], flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    sys.exit(main())
