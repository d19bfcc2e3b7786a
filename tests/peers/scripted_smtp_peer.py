#!/usr/bin/python3
"""A small scripted SMTP peer on 127.0.0.1 for fault tests.

Prints "READY <port>" once it listens, then serves connections one after another until it
is terminated. The script (JSON) says how each command verb is answered; everything the
client sends is appended, byte for byte, to the record file, connection after connection.

Replies are held until everything the client has sent so far is answered (as a pipelining
server may, RFC 2920); each time they go out, one line naming the verbs answered is appended
to "<record>.turns", so that a test can count the round trips a client needed.

Script keys (all optional):
  greeting      first reply; null: send nothing and hold the connection
  replies       {VERB: reply}; a reply's lines are separated by "\\n" and each is sent with
                CR LF; a line "LONG:<n>" stands for "250 " (or "250-") followed by n letters
  silent        a verb that is never answered (the connection is held open)
  close_at      a verb at which the connection is closed without a reply
  stall_at      a verb after whose reply nothing more is read (the client's writes then
                fill the buffers and stand still; the connection is held open)
  drop_in_data  after DATA was accepted, read this many bytes and close the connection
  final         the reply to the end of the message data (after DATA, or BDAT ... LAST)
  after_final   "close": close the connection once the end of the message data has come,
                without a reply; "silent": never answer it (the connection is held open)
  messages      {"N": {key: value}}: for the N-th transaction (counted by MAIL commands over
                every connection, from 1), these keys (close_at, silent, final, after_final,
                drop_in_data, replies) take the place of the script's own
  starttls      true: after a 2xx reply to STARTTLS, go on under TLS (needs --starttls)
  replies_after_tls  {VERB: reply} used instead of "replies" once STARTTLS has been done

A BDAT chunk (RFC 3030; advertise CHUNKING in the EHLO reply) is read by its size and answered
with the BDAT reply, or with "final" when it is the LAST one. As a pipelining server must, the
peer refuses DATA and BDAT when no recipient of the transaction was accepted.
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
    "BDAT": "250 Chunk received",
}
NO_RECIPIENTS = "554 5.5.1 No valid recipients"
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
    def __init__(self, sock, script, record, starttls_context, counts):
        self.sock = sock
        self.script = script
        self.counts = counts  # shared by every connection: {"mail": transactions begun}
        self.record = record
        self.starttls_context = starttls_context
        self.buffer = b""
        self.replies = dict(DEFAULT_REPLIES)
        self.replies.update(script.get("replies", {}))
        self.pending = b""
        self.pending_verbs = []
        self.recipients = 0  # accepted in the current transaction

    def rule(self, key, default=None):
        """The script's value for `key`, or the current transaction's own."""
        own = self.script.get("messages", {}).get(str(self.counts["mail"]), {})
        return own.get(key, self.script.get(key, default))

    def reply_to(self, verb):
        own = self.script.get("messages", {}).get(str(self.counts["mail"]), {})
        return own.get("replies", {}).get(verb, self.replies.get(verb, "500 Unknown command"))

    def end_of_data(self, verb):
        """Answers the end of the message data; False when the connection is to end."""
        after = self.rule("after_final")
        if after == "close":
            self.flush()
            return False
        if after == "silent":
            self.flush()
            self.hold()
            return False
        self.send(self.rule("final", "250 Queued"), verb)
        return True

    def flush(self):
        if not self.pending:
            return
        with open(self.record + ".turns", "a") as f:
            f.write(" ".join(self.pending_verbs) + "\n")
        self.sock.sendall(self.pending)
        self.pending = b""
        self.pending_verbs = []

    def receive(self):
        self.flush()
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

    def send(self, reply, verb="-"):
        self.pending += expand(reply)
        self.pending_verbs.append(verb)

    def exactly(self, size):
        while len(self.buffer) < size:
            chunk = self.receive()
            if not chunk:
                return None
            self.buffer += chunk
        taken, self.buffer = self.buffer[:size], self.buffer[size:]
        return taken

    def bdat(self, line):
        words = line.decode(errors="replace").split()
        last = len(words) > 2 and words[2].upper() == "LAST"
        if len(words) < 2 or not words[1].isdigit() or self.exactly(int(words[1])) is None:
            return False
        if not self.recipients:
            self.send(NO_RECIPIENTS, "BDAT")
        elif last:
            self.recipients = 0
            return self.end_of_data("BDAT")
        else:
            self.send(self.reply_to("BDAT"), "BDAT")
        return True

    def starttls(self):
        self.flush()
        self.sock = self.starttls_context.wrap_socket(self.sock, server_side=True)
        # What came in the clear before the handshake is not to be trusted: drop it.
        self.buffer = b""
        self.replies.update(self.script.get("replies_after_tls", {}))

    def data(self):
        drop = self.rule("drop_in_data")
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
                return self.end_of_data(".")

    def serve(self):
        greeting = self.script.get("greeting", "220 scripted.peer ESMTP")
        if greeting is None:
            self.hold()
            return
        self.send(greeting, "greeting")
        auth_steps = 0
        for _ in range(100000):
            line = self.line()
            if line is None:
                return
            if auth_steps:
                auth_steps -= 1
                self.send("334 UGFzc3dvcmQ6" if auth_steps else "235 Authenticated", "AUTH")
                continue
            verb = line.split(b" ", 1)[0].split(b":", 1)[0].decode(errors="replace").upper()
            if verb == "MAIL":
                self.counts["mail"] += 1
            if verb == self.rule("silent"):
                self.flush()
                self.hold()
                return
            if verb == self.rule("close_at"):
                self.flush()
                return
            if verb == "BDAT":
                if not self.bdat(line):
                    return
                continue
            reply = self.reply_to(verb)
            if verb == "DATA" and reply.startswith("354") and not self.recipients:
                reply = NO_RECIPIENTS
            if verb in ("RSET", "MAIL", "DATA"):
                self.recipients = 0
            if verb == "RCPT" and reply.startswith("2"):
                self.recipients += 1
            self.send(reply, verb)
            if verb == self.rule("stall_at"):
                self.flush()
                time.sleep(HOLD_SECONDS)
                return
            if verb == "AUTH" and reply.startswith("334"):
                auth_steps = 2
            if verb == "DATA" and reply.startswith("354") and not self.data():
                return
            if verb == "STARTTLS" and reply.startswith("2") and self.script.get("starttls"):
                self.starttls()
            if verb == "QUIT":
                self.flush()
                return


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--script", required=True)
    p.add_argument("--record", required=True)
    p.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"), help="implicit TLS")
    p.add_argument("--starttls", nargs=2, metavar=("CERT", "KEY"), help="certificate for STARTTLS")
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
    starttls_context = None
    if args.starttls:
        starttls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        starttls_context.load_cert_chain(*args.starttls)
    print("READY", listener.getsockname()[1], flush=True)
    counts = {"mail": 0}
    while True:
        sock, _ = listener.accept()
        try:
            if context:
                sock = context.wrap_socket(sock, server_side=True)
            Connection(sock, script, args.record, starttls_context, counts).serve()
        except OSError:
            pass
        finally:
            sock.close()


if __name__ == "__main__":
    sys.exit(main())
