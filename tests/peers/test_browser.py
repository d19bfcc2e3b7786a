#!/usr/bin/python3
"""Stands in for the person's web browser in sign-in tests: opens the sign-in address given,
trusting the test authority, and follows the provider's redirect to the program's loopback
listener, as a browser does once the person has signed in. Exits 0 when the last page
answered 200.

  test_browser.py CA URL [--record FILE] [--strangers FILE]

--record writes the status and text of the last page (the listener's) to FILE as JSON.
--strangers first plays other local programs at the listener named in URL's redirect_uri:
forged redirects (a wrong state, none, an error with a wrong state), a request larger than
any browser's, more connections than the listener takes, and a connection that never sends
a request; what each got is written to FILE as JSON before the real redirect is followed.
"""
import argparse
import json
import re
import socket
import ssl
import time
import urllib.error
import urllib.parse
import urllib.request

FORGED = {
    "wrong state": "/?code=forged-code&state=not-the-state",
    "no state": "/?code=forged-code",
    "error with a wrong state": "/?error=access_denied&state=not-the-state",
}
CROWD = 40           # more connections than the listener keeps open at once
ANSWER_WAIT = 15     # seconds any single answer may take


def page_text(html):
    body = re.search(r"<body>(.*)</body>", html, re.S)
    return re.sub(r"<[^>]+>", "", body.group(1) if body else html).strip()


def request(host, port, raw):
    """Sends raw bytes, reads to the end; the status line and the page's text. A listener that
    answers before it has read everything may reset the connection: status "reset"."""
    data = b""
    try:
        with socket.create_connection((host, port), timeout=ANSWER_WAIT) as s:
            s.sendall(raw)
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
    except ConnectionResetError:
        if not data:
            return {"status": "reset", "text": ""}
    head, _, body = data.partition(b"\r\n\r\n")
    return {"status": head.split(b"\r\n")[0].decode(errors="replace"),
            "text": page_text(body.decode(errors="replace"))}


def strangers(host, port):
    results = {}
    for name, target in FORGED.items():
        results[name] = request(host, port, b"GET " + target.encode() + b" HTTP/1.1\r\nHost: x\r\n\r\n")
    results["too large"] = request(
        host, port, b"GET /?code=x&state=y HTTP/1.1\r\nX-Filler: " + b"a" * 20000 + b"\r\n\r\n")
    # A crowd that sends nothing: the listener drops those over its bound at once.
    crowd = [socket.create_connection((host, port), timeout=ANSWER_WAIT) for _ in range(CROWD)]
    time.sleep(0.5)
    dropped = 0
    for s in crowd:
        s.settimeout(0.2)
        try:
            if s.recv(1) == b"":
                dropped += 1
        except ConnectionResetError:
            dropped += 1
        except socket.timeout:
            pass
    results["crowd dropped"] = dropped
    for s in crowd:
        s.close()
    # One that never sends a request: closed after the listener's time bound. Until the
    # listener has seen the crowd go, it may still be full and drop this one at once too.
    for _ in range(10):
        started = time.monotonic()
        with socket.create_connection((host, port), timeout=ANSWER_WAIT + 5) as s:
            try:
                s.recv(1)
            except (ConnectionResetError, socket.timeout):
                pass
        results["silent closed after"] = time.monotonic() - started
        if results["silent closed after"] > 1:
            break
        time.sleep(0.5)
    return results


def follow(ca, url):
    opener = urllib.request.build_opener(
        urllib.request.HTTPSHandler(context=ssl.create_default_context(cafile=ca)))
    try:
        with opener.open(url, timeout=60) as answer:
            return answer.status, page_text(answer.read().decode(errors="replace"))
    except urllib.error.HTTPError as e:
        return e.code, page_text(e.read().decode(errors="replace"))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("ca")
    p.add_argument("url")
    p.add_argument("--record")
    p.add_argument("--strangers")
    args = p.parse_args()
    if args.strangers:
        query = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(args.url).query))
        redirect = urllib.parse.urlsplit(query["redirect_uri"])
        with open(args.strangers, "w") as f:
            json.dump(strangers(redirect.hostname, redirect.port), f)
    status, text = follow(args.ca, args.url)
    if args.record:
        with open(args.record, "w") as f:
            json.dump({"status": status, "text": text}, f)
    return 0 if status == 200 else 1


if __name__ == "__main__":
    raise SystemExit(main())
