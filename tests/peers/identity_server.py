#!/usr/bin/python3
"""An OAuth 2.0 / OpenID Connect identity server of the tests' own, over HTTPS on 127.0.0.1.

Written from RFC 6749 (errors of the token endpoint, 5.2), RFC 7636 (PKCE), RFC 8628 (device
authorization, its polling errors in 3.5), OpenID Connect Core (the ID token, 2 and 3.1.3.3)
and the two providers' published pages on their token endpoints' errors (Microsoft's
temporarily_unavailable with AADSTS90033 and 503; Google's invalid_grant).

Prints "READY <port>" once it listens. Endpoints: GET /authorize (answers with a redirect
carrying a code, as a browser sign-in would end), POST /devicecode, POST /token (grants
authorization_code with PKCE S256, refresh_token (no scope beyond the grant, RFC 6749 6),
device_code). With "openid" among the
scopes a token answer carries an ID token naming the account signed in: "email" with the
email scope, "preferred_username" with profile. Every access token issued is appended to the
file given with --issued (the SMTP peer accepts what is listed there).

The test steers it through OUT/control.json, read at every request:
  lifetime       seconds an access token lives (expires_in), default 3600
  revoked        true: every refresh token is refused with invalid_grant
  deny           true: the browser sign-in ends with error=access_denied
  account        who signs in (browser: default the login_hint; device code: dev@tenant.test)
  wrong_state    true: the browser sign-in's redirect carries a state that is not the one sent
  faults         {"<grant type>" or "devicecode": [fault, ...]}: the next requests of that kind
                 are answered with these faults in turn, then normally. Faults:
                 temporarily_unavailable (503), slow_down (400), rate_limited (429),
                 server_error (500), bad_gateway (502, an HTML page), cut (the connection
                 closes in the middle of the answer)
  retry_after    seconds sent as Retry-After with 503 and 429, default 1; 0 sends none
  device_expires_in    lifetime of a device code, default 60
  device_never_approved  true: polling stays authorization_pending until the code expires
Every request is appended to OUT/requests.jsonl (time, path, grant type, scope, the refresh
token and client secret sent, and the fault served).
"""
import argparse
import base64
import hashlib
import hmac
import http.server
import json
import os
import secrets
import ssl
import sys
import time
import urllib.parse

CLIENT_ID = "test-client"
DEVICE_ACCOUNT = "dev@tenant.test"
APPROVED_AFTER_POLLS = 2

FAULTS = {
    "temporarily_unavailable": (503, {"error": "temporarily_unavailable",
                                      "error_description": "AADSTS90033: A transient error has "
                                                           "occurred. Please try again."}),
    "slow_down": (400, {"error": "slow_down",
                        "error_description": "Polling too fast; slow down."}),
    "rate_limited": (429, {"error": "rate_limit_exceeded",
                           "error_description": "Too many requests."}),
    "server_error": (500, {"error": "server_error",
                           "error_description": "The server met an unexpected condition."}),
}


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--issued", required=True)
    return p.parse_args()


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


class State:
    def __init__(self, out, issued):
        self.out = out
        self.issued = issued
        self.port = 0
        self.signing_key = secrets.token_bytes(32)
        self.codes = {}           # code -> (challenge, redirect_uri, account, scope)
        self.refresh_tokens = {}  # refresh token -> (account, scope)
        self.devices = {}         # device_code -> {polls, expires, scope}
        self.faults_seen = None   # the faults of control.json last read, and how far served
        self.faults_served = {}

    def control(self):
        try:
            with open(os.path.join(self.out, "control.json")) as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return {}

    def next_fault(self, kind):
        faults = self.control().get("faults", {})
        if faults != self.faults_seen:
            self.faults_seen, self.faults_served = faults, {}
        served = self.faults_served.get(kind, 0)
        queue = faults.get(kind, [])
        if served >= len(queue):
            return None
        self.faults_served[kind] = served + 1
        return queue[served]

    def log(self, entry):
        entry["time"] = time.time()
        with open(os.path.join(self.out, "requests.jsonl"), "a") as f:
            f.write(json.dumps(entry) + "\n")

    def id_token(self, account, scope):
        now = int(time.time())
        claims = {"iss": "https://localhost:%d" % self.port, "aud": CLIENT_ID,
                  "sub": hashlib.sha256(account.lower().encode()).hexdigest()[:20],
                  "iat": now, "exp": now + 3600}
        if "email" in scope:
            claims["email"] = account
        if "profile" in scope:
            claims["preferred_username"] = account
        header = b64url(json.dumps({"alg": "HS256", "typ": "JWT"}).encode())
        payload = b64url(json.dumps(claims).encode())
        signature = hmac.new(self.signing_key, (header + "." + payload).encode(),
                             hashlib.sha256).digest()
        return header + "." + payload + "." + b64url(signature)

    def tokens(self, account, scope):
        access = "at-" + secrets.token_urlsafe(12)
        refresh = "rt-" + secrets.token_urlsafe(12)
        self.refresh_tokens[refresh] = (account, scope)
        with open(self.issued, "a") as f:
            f.write(access + "\n")
        answer = {"access_token": access, "refresh_token": refresh, "token_type": "Bearer",
                  "expires_in": self.control().get("lifetime", 3600), "scope": scope}
        if "openid" in scope.split():
            answer["id_token"] = self.id_token(account, scope.split())
        return answer


def make_handler(state):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def reply(self, status, body=None, location=None, headers=()):
            data = json.dumps(body or {}).encode()
            self.send_response(status)
            if location:
                self.send_header("Location", location)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Type", "application/json")
            self.send_header("Cache-Control", "no-store")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def refuse(self, error, description=""):
            self.reply(400, {"error": error, "error_description": description})

        def serve_fault(self, fault):
            """True when a fault was served instead of the answer."""
            if fault is None:
                return False
            if fault == "cut":
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", "400")
                self.end_headers()
                self.wfile.write(b'{"access_token": "at-')
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(2)
                return True
            if fault == "bad_gateway":
                page = b"<html><body><h1>502 Bad Gateway</h1></body></html>"
                self.send_response(502)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(page)))
                self.end_headers()
                self.wfile.write(page)
                return True
            status, body = FAULTS[fault]
            retry_after = state.control().get("retry_after", 1)
            headers = [("Retry-After", str(retry_after))] if status in (429, 503) and retry_after else []
            self.reply(status, body, headers=headers)
            return True

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            query = dict(urllib.parse.parse_qsl(url.query))
            state.log({"path": url.path, "query": query})
            if url.path != "/authorize" or query.get("client_id") != CLIENT_ID:
                return self.refuse("invalid_request")
            if query.get("code_challenge_method") != "S256" or not query.get("code_challenge"):
                return self.refuse("invalid_request", "PKCE required")
            control = state.control()
            redirect = query["redirect_uri"]
            returned_state = query["state"] + ("-forged" if control.get("wrong_state") else "")
            if control.get("deny"):
                answer = {"error": "access_denied", "error_description": "The user declined.",
                          "state": returned_state}
            else:
                code = secrets.token_urlsafe(12)
                account = control.get("account", query.get("login_hint", ""))
                state.codes[code] = (query["code_challenge"], redirect, account,
                                     query.get("scope", ""))
                answer = {"code": code, "state": returned_state}
            self.reply(302, location=redirect + "?" + urllib.parse.urlencode(answer))

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            form = dict(urllib.parse.parse_qsl(self.rfile.read(length).decode()))
            grant = form.get("grant_type")
            kind = "devicecode" if self.path == "/devicecode" else grant
            fault = state.next_fault(kind)
            state.log({"path": self.path, "grant_type": grant, "scope": form.get("scope"),
                       "refresh_token": form.get("refresh_token"),
                       "client_secret": form.get("client_secret"), "fault": fault})
            if self.serve_fault(fault):
                return
            if form.get("client_id") != CLIENT_ID:
                return self.refuse("invalid_client")
            control = state.control()
            if self.path == "/devicecode":
                code = secrets.token_urlsafe(12)
                lifetime = control.get("device_expires_in", 60)
                state.devices[code] = {"polls": 0, "expires": time.time() + lifetime,
                                       "scope": form.get("scope", "")}
                return self.reply(200, {"device_code": code, "user_code": "WXYZ-1234",
                                        "verification_uri": "https://127.0.0.1/device",
                                        "expires_in": lifetime, "interval": 1,
                                        "message": "Enter WXYZ-1234 at https://127.0.0.1/device"})
            if self.path != "/token":
                return self.refuse("invalid_request")
            if grant == "authorization_code":
                challenge, redirect, account, scope = state.codes.pop(form.get("code"),
                                                                      (None, None, None, None))
                verifier = form.get("code_verifier", "").encode()
                computed = b64url(hashlib.sha256(verifier).digest())
                if challenge is None or computed != challenge or form.get("redirect_uri") != redirect:
                    return self.refuse("invalid_grant", "The code or its verifier does not match.")
                return self.reply(200, state.tokens(account, scope))
            if grant == "refresh_token":
                token = form.get("refresh_token")
                if control.get("revoked") or token not in state.refresh_tokens:
                    return self.refuse("invalid_grant", "The refresh token has been revoked.")
                account, scope = state.refresh_tokens[token]
                asked = form.get("scope", scope).split()
                if not set(asked) <= set(scope.split()):
                    return self.refuse("invalid_scope", "The scope asked for exceeds the grant.")
                del state.refresh_tokens[token]
                return self.reply(200, state.tokens(account, scope))
            if grant == "urn:ietf:params:oauth:grant-type:device_code":
                device = state.devices.get(form.get("device_code"))
                if device is None or time.time() >= device["expires"]:
                    return self.refuse("expired_token", "The device code has expired.")
                device["polls"] += 1
                if control.get("device_never_approved") or device["polls"] < APPROVED_AFTER_POLLS:
                    return self.refuse("authorization_pending")
                del state.devices[form["device_code"]]
                return self.reply(200, state.tokens(control.get("account", DEVICE_ACCOUNT),
                                                    device["scope"]))
            return self.refuse("unsupported_grant_type")

    return Handler


def main():
    args = parse_args()
    os.makedirs(args.out, exist_ok=True)
    state = State(args.out, args.issued)
    server = http.server.HTTPServer(("127.0.0.1", 0), make_handler(state))
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    state.port = server.server_address[1]
    print("READY", state.port, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
