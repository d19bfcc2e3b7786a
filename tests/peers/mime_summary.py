#!/usr/bin/python3
"""Prints, as JSON, what Python's e-mail parser reads from a message file: the decoded
headers, the content type, and each part with its decoded content. An oracle for tests of
the message writer."""
import base64
import email
import email.policy
import json
import sys


def part_summary(part):
    payload = part.get_payload(decode=True) or b""
    return {
        "content_type": part.get_content_type(),
        "charset": part.get_content_charset(),
        "filename": part.get_filename(),
        "disposition": part.get_content_disposition(),
        "transfer_encoding": part.get("Content-Transfer-Encoding"),
        "payload_base64": base64.b64encode(payload).decode(),
    }


def tree(part):
    """The part and, for a multipart, its parts in order, each with its decoded text (text
    parts) and Content-ID."""
    node = {
        "content_type": part.get_content_type(),
        "content_id": part.get("Content-ID"),
        "disposition": part.get_content_disposition(),
        "filename": part.get_filename(),
        "defects": [type(d).__name__ for d in part.defects],
    }
    if part.is_multipart():
        node["type_parameter"] = part.get_param("type")
        node["parts"] = [tree(p) for p in part.iter_parts()]
    elif part.get_content_maintype() == "text":
        node["text"] = part.get_content()
    else:
        node["payload_base64"] = base64.b64encode(part.get_payload(decode=True) or b"").decode()
    return node


def main():
    raw = open(sys.argv[1], "rb").read()
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    lines = raw.split(b"\r\n") if b"\r\n" in raw else raw.split(b"\n")
    from_header = msg["From"]
    summary = {
        "subject": str(msg["Subject"]) if msg["Subject"] is not None else None,
        "from_name": from_header.addresses[0].display_name if from_header else None,
        "from_address": from_header.addresses[0].addr_spec if from_header else None,
        "to": [a.addr_spec for a in msg["To"].addresses] if msg["To"] else [],
        "cc": [a.addr_spec for a in msg["Cc"].addresses] if msg["Cc"] else [],
        "reply_to": [[a.display_name, a.addr_spec] for a in msg["Reply-To"].addresses]
        if msg["Reply-To"] else [],
        "has_bcc_header": msg["Bcc"] is not None,
        "date": str(msg["Date"]) if msg["Date"] else None,
        "message_id": str(msg["Message-ID"]) if msg["Message-ID"] else None,
        "mime_version": str(msg["MIME-Version"]) if msg["MIME-Version"] else None,
        "content_type": msg.get_content_type(),
        "raw_content_type": msg.get("Content-Type"),
        "defects": [type(d).__name__ for d in msg.defects],
        "longest_line": max(len(l) for l in lines),
        "non_ascii_bytes": any(b > 127 for b in raw),
        "parts": [part_summary(p) for p in msg.iter_parts()] if msg.is_multipart() else [part_summary(msg)],
        "tree": tree(msg),
    }
    json.dump(summary, sys.stdout)


if __name__ == "__main__":
    main()
