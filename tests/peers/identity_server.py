#!/usr/bin/python3
"""An OAuth 2.0 identity server of the tests' own, over HTTPS on 127.0.0.1.

Prints "READY <port>" once it listens. Endpoints: GET /authorize (answers with a redirect
carrying a code, as a browser sign-in would end), POST /devicecode, POST /token (grants
authorization_code with PKCE S256, refresh_token, device_code). Every access token issued is
appended to the file given with --issued (the SMTP peer accepts what is listed there).

The test steers it through OUT/control.json, read at every request:
  lifetime   seconds an access token lives (expires_in), default 3600
  revoked    true: every refresh token is refused with invalid_grant
  deny       true: the browser sign-in ends with error=access_denied
Every request is appended to OUT/requests.jsonl (path, grant type, the refresh token used).
"""
import argparse
import base64
import hashlib
import http.server
import json
import os
import secrets
import ssl
import sys
import urllib.parse

CLIENT_ID = "test-client"


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--issued", required=True)
    return p.parse_args()


class State:
    def __init__(self, out, issued):
        self.out = out
        self.issued = issued
        self.codes = {}          # code -> (challenge, redirect_uri)
        self.refresh_tokens = set()
        self.device_polls = {}   # device_code -> polls so far

    def control(self):
        try:
            with open(os.path.join(self.out, "control.json")) as f:
                return json.load(f)
        except FileNotFoundError:
            return {}

    def log(self, entry):
        with open(os.path.join(self.out, "requests.jsonl"), "a") as f:
            f.write(json.dumps(entry) + "\n")

    def tokens(self):
        access = "at-" + secrets.token_urlsafe(12)
        refresh = "rt-" + secrets.token_urlsafe(12)
        self.refresh_tokens.add(refresh)
        with open(self.issued, "a") as f:
            f.write(access + "\n")
        return {"access_token": access, "refresh_token": refresh, "token_type": "Bearer",
                "expires_in": self.control().get("lifetime", 3600)}


def make_handler(state):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def reply(self, status, body=None, location=None):
            data = json.dumps(body or {}).encode()
            self.send_response(status)
            if location:
                self.send_header("Location", location)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def refuse(self, error, description=""):
            self.reply(400, {"error": error, "error_description": description})

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            query = dict(urllib.parse.parse_qsl(url.query))
            state.log({"path": url.path, "query": query})
            if url.path != "/authorize" or query.get("client_id") != CLIENT_ID:
                return self.refuse("invalid_request")
            if query.get("code_challenge_method") != "S256" or not query.get("code_challenge"):
                return self.refuse("invalid_request", "PKCE required")
            redirect = query["redirect_uri"]
            if state.control().get("deny"):
                answer = {"error": "access_denied", "error_description": "The user declined.",
                          "state": query["state"]}
            else:
                code = secrets.token_urlsafe(12)
                state.codes[code] = (query["code_challenge"], redirect)
                answer = {"code": code, "state": query["state"]}
            self.reply(302, location=redirect + "?" + urllib.parse.urlencode(answer))

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            form = dict(urllib.parse.parse_qsl(self.rfile.read(length).decode()))
            grant = form.get("grant_type")
            state.log({"path": self.path, "grant_type": grant, "refresh_token": form.get("refresh_token")})
            if form.get("client_id") != CLIENT_ID:
                return self.refuse("invalid_client")
            if self.path == "/devicecode":
                code = secrets.token_urlsafe(12)
                state.device_polls[code] = 0
                return self.reply(200, {"device_code": code, "user_code": "WXYZ-1234",
                                        "verification_uri": "https://127.0.0.1/device",
                                        "expires_in": 60, "interval": 1,
                                        "message": "Enter WXYZ-1234 at https://127.0.0.1/device"})
            if self.path != "/token":
                return self.refuse("invalid_request")
            if grant == "authorization_code":
                challenge, redirect = state.codes.pop(form.get("code"), (None, None))
                verifier = form.get("code_verifier", "").encode()
                computed = base64.urlsafe_b64encode(hashlib.sha256(verifier).digest()).rstrip(b"=").decode()
                if challenge is None or computed != challenge or form.get("redirect_uri") != redirect:
                    return self.refuse("invalid_grant", "The code or its verifier does not match.")
                return self.reply(200, state.tokens())
            if grant == "refresh_token":
                token = form.get("refresh_token")
                if state.control().get("revoked") or token not in state.refresh_tokens:
                    return self.refuse("invalid_grant", "The refresh token has been revoked.")
                state.refresh_tokens.discard(token)
                return self.reply(200, state.tokens())
            if grant == "urn:ietf:params:oauth:grant-type:device_code":
                code = form.get("device_code")
                if code not in state.device_polls:
                    return self.refuse("expired_token")
                state.device_polls[code] += 1
                if state.device_polls[code] < 2:
                    return self.refuse("authorization_pending")
                del state.device_polls[code]
                return self.reply(200, state.tokens())
            return self.refuse("unsupported_grant_type")

    return Handler


def main():
    args = parse_args()
    os.makedirs(args.out, exist_ok=True)
    server = http.server.HTTPServer(("127.0.0.1", 0), make_handler(State(args.out, args.issued)))
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print("READY", server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
