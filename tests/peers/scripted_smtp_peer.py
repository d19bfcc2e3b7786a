#!/usr/bin/python3
"""A small scripted SMTP peer on 127.0.0.1 for fault tests.

Prints "READY <port>" once it listens, then serves connections one after another until it
is terminated. The script (JSON) says how each command verb is answered; everything the
client sends is appended, byte for byte, to the record file, connection after connection.

Script keys (all optional):
  greeting      first reply; null: send nothing and hold the connection
  replies       {VERB: reply}; a reply's lines are separated by "\\n" and each is sent with
                CR LF; a line "LONG:<n>" stands for "250 " (or "250-") followed by n letters
  silent        a verb that is never answered (the connection is held open)
  close_at      a verb at which the connection is closed without a reply
  drop_in_data  after DATA was accepted, read this many bytes and close the connection
  final         the reply to the end of the message data
"""
import argparse
import json
import socket
import ssl
import sys
import time

DEFAULT_REPLIES = {
    "EHLO": "250-scripted.peer\n250-PIPELINING\n250 AUTH LOGIN PLAIN",
    "HELO": "250 scripted.peer",
    "RSET": "250 OK",
    "MAIL": "250 OK",
    "RCPT": "250 OK",
    "DATA": "354 Go ahead",
    "QUIT": "221 Bye",
    "NOOP": "250 OK",
    "AUTH": "334 VXNlcm5hbWU6",
    "STARTTLS": "454 TLS not available",
}
HOLD_SECONDS = 60  # how long a held connection waits for the client to give up


def expand(reply):
    lines = reply.split("\n")
    out = b""
    for i, line in enumerate(lines):
        if line.startswith("LONG:"):
            line = "250" + (" " if i == len(lines) - 1 else "-") + "x" * int(line[5:])
        out += line.encode() + b"\r\n"
    return out


class Connection:
    def __init__(self, sock, script, record):
        self.sock = sock
        self.script = script
        self.record = record
        self.buffer = b""
        self.replies = dict(DEFAULT_REPLIES)
        self.replies.update(script.get("replies", {}))

    def receive(self):
        chunk = self.sock.recv(65536)
        if chunk:
            with open(self.record, "ab") as f:
                f.write(chunk)
        return chunk

    def line(self):
        while b"\n" not in self.buffer:
            chunk = self.receive()
            if not chunk:
                return None
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.rstrip(b"\r")

    def hold(self):
        self.sock.settimeout(HOLD_SECONDS)
        try:
            while self.receive():
                pass
        except OSError:
            pass

    def send(self, reply):
        self.sock.sendall(expand(reply))

    def data(self):
        drop = self.script.get("drop_in_data")
        if drop is not None:
            taken = len(self.buffer)
            while taken < drop:
                chunk = self.receive()
                if not chunk:
                    break
                taken += len(chunk)
            return False
        while True:
            line = self.line()
            if line is None:
                return False
            if line == b".":
                self.send(self.script.get("final", "250 Queued"))
                return True

    def serve(self):
        greeting = self.script.get("greeting", "220 scripted.peer ESMTP")
        if greeting is None:
            self.hold()
            return
        self.send(greeting)
        auth_steps = 0
        for _ in range(100000):
            line = self.line()
            if line is None:
                return
            if auth_steps:
                auth_steps -= 1
                self.send("334 UGFzc3dvcmQ6" if auth_steps else "235 Authenticated")
                continue
            verb = line.split(b" ", 1)[0].split(b":", 1)[0].decode(errors="replace").upper()
            if verb == self.script.get("silent"):
                self.hold()
                return
            if verb == self.script.get("close_at"):
                return
            reply = self.replies.get(verb, "500 Unknown command")
            self.send(reply)
            if verb == "AUTH" and reply.startswith("334"):
                auth_steps = 2
            if verb == "DATA" and reply.startswith("354") and not self.data():
                return
            if verb == "QUIT":
                return


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--script", required=True)
    p.add_argument("--record", required=True)
    p.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"), help="implicit TLS")
    args = p.parse_args()
    script = json.loads(args.script)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    context = None
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*args.tls)
    print("READY", listener.getsockname()[1], flush=True)
    while True:
        sock, _ = listener.accept()
        try:
            if context:
                sock = context.wrap_socket(sock, server_side=True)
            Connection(sock, script, args.record).serve()
        except OSError:
            pass
        finally:
            sock.close()


if __name__ == "__main__":
    sys.exit(main())
