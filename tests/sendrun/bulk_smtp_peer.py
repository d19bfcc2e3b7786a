#!/usr/bin/python3
"""A real SMTP server (aiosmtpd) on 127.0.0.1 for bulk-mailing tests.

Prints "READY <port>" once it listens, then serves until it is terminated. Every accepted
message is written to OUT/NNNN.eml (the bytes received) and OUT/NNNN.json (envelope).

  --refuse ADDR     answer RCPT TO:<ADDR> with 550 (repeatable)
  --drop-after N    once N messages have been accepted, close the connection without a reply
                    at the next MAIL command (once)
  --stop-listening  with --drop-after: also stop listening then, so no new connection is taken
  --refuse-reply R  the reply --refuse gives (default "550 5.1.1 Mailbox unavailable")
  --refuse-times ADDR N REPLY
                    answer RCPT TO:<ADDR> with REPLY the first N times (repeatable); after a
                    reply of 421 the connection is closed
  --delay-data S    wait S seconds before answering the end of each message's data
  --silent-after N  once N messages have been accepted, never answer the end of the next
                    message's data (the connection is held open)
  --refuse-auth R   offer AUTH LOGIN and PLAIN (also without TLS) and answer every attempt
                    with the reply R; each attempt is appended to OUT/auth.jsonl
  --accept-auth     the same, but every attempt succeeds
  --bind ADDRESS    listen there instead of 127.0.0.1 (an address of a namespace the test made)
"""
import argparse
import asyncio
import json
import os
import sys

from aiosmtpd.smtp import SMTP, AuthResult


class Handler:
    def __init__(self, args):
        self.args = args
        self.count = 0
        self.dropped = False
        self.server = None

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        with open(os.path.join(self.args.out, "auth.jsonl"), "a") as f:
            f.write(json.dumps({"client_port": session.peer[1], "mechanism": mechanism}) + "\n")
        if self.args.accept_auth:
            return AuthResult(success=True)
        return AuthResult(success=False, handled=False, message=self.args.refuse_auth)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.args.refuse:
            return self.args.refuse_reply
        for rule in self.args.refuse_times:
            if rule[0] == address and int(rule[1]) > 0:
                rule[1] = str(int(rule[1]) - 1)
                if rule[2].startswith("421"):
                    await server.push(rule[2])
                    server.transport.close()
                return rule[2]
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if self.args.drop_after is not None and not self.dropped and self.count >= self.args.drop_after:
            self.dropped = True
            if self.args.stop_listening:
                self.server.close()
            server.transport.close()
            return "421 4.3.0 closing"  # never written: the transport is closed
        envelope.mail_from = address
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.args.silent_after is not None and self.count >= self.args.silent_after:
            await asyncio.sleep(3600)
        if self.args.delay_data:
            await asyncio.sleep(self.args.delay_data)
        self.count += 1
        base = os.path.join(self.args.out, "%04d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".json", "w") as f:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos}, f)
        return "250 Message accepted"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--drop-after", type=int)
    p.add_argument("--stop-listening", action="store_true")
    p.add_argument("--refuse-reply", default="550 5.1.1 Mailbox unavailable")
    p.add_argument("--refuse-times", nargs=3, action="append", default=[])
    p.add_argument("--delay-data", type=float, default=0)
    p.add_argument("--silent-after", type=int)
    p.add_argument("--refuse-auth")
    p.add_argument("--accept-auth", action="store_true")
    p.add_argument("--bind", default="127.0.0.1")
    args = p.parse_args()
    os.makedirs(args.out, exist_ok=True)
    handler = Handler(args)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    smtp_kwargs = dict(hostname="bulk.peer", loop=loop)
    if args.refuse_auth or args.accept_auth:
        smtp_kwargs.update(authenticator=handler.authenticate, auth_require_tls=False)
    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(handler, **smtp_kwargs), args.bind, 0))
    handler.server = server
    print("READY", server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    sys.exit(main())
