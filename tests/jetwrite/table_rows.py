#!/usr/bin/env python3
"""Prints the rows of one table of an Access file in one canonical form, as read by one of
three independent readers, so that tests can compare them line by line.

Usage: table_rows.py READER FILE TABLE [COLUMN,COLUMN...]
  READER: ours (tessaly-db export, path in $TESSALY_DB), mdb-json (mdbtools),
          mdb-reader (npm package, through tests/oracles/dump-table.mjs)
With a column list only those columns are compared (readers print some types differently,
e.g. mdb-reader gives Currency as text). Canonical form: one JSON object per row with keys sorted, null members left out (mdb-json
omits them), booleans as 0/1, dates as "YYYY-MM-DD HH:MM:SS" (mdb-json writes MM/DD/YY,
mdb-reader ISO 8601); the lines sorted. Exit status 2 when the reader fails.
"""
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ORACLES = os.path.join(os.path.dirname(HERE), "oracles")


def command(reader, path, table):
    if reader == "ours":
        return [os.environ["TESSALY_DB"], "export", path, table]
    if reader == "mdb-json":
        return ["mdb-json", path, table]
    if reader == "mdb-reader":
        return ["node", os.path.join(ORACLES, "dump-table.mjs"), path, table]
    raise SystemExit(f"unknown reader {reader}")


US_DATE = re.compile(r"^(\d\d)/(\d\d)/(\d\d) (\d\d:\d\d:\d\d)$")
ISO_DATE = re.compile(r"^(\d{4}-\d\d-\d\d)T(\d\d:\d\d:\d\d)\.\d{3}Z$")


def canonical_value(value):
    if isinstance(value, bool):
        return int(value)
    if isinstance(value, str):
        us = US_DATE.match(value)
        if us:
            year = int(us.group(3))
            return f"{1900 + year if year >= 30 else 2000 + year}-{us.group(1)}-{us.group(2)} {us.group(4)}"
        iso = ISO_DATE.match(value)
        if iso:
            return f"{iso.group(1)} {iso.group(2)}"
    return value


def canonical(row, columns):
    out = {}
    for key, value in row.items():
        if value is None or (columns and key not in columns):
            continue
        out[key] = canonical_value(value)
    return json.dumps(out, sort_keys=True, ensure_ascii=False)


def main():
    reader, path, table = sys.argv[1:4]
    columns = set(sys.argv[4].split(",")) if len(sys.argv) > 4 and sys.argv[4] else None
    done = subprocess.run(command(reader, path, table), capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        sys.exit(2)
    rows = []
    pending = ""
    # mdb-json writes line breaks inside text as they are: a row may span several lines.
    # (split on "\n" only: text may hold other line separators that splitlines() cuts at)
    for line in done.stdout.split("\n"):
        pending = pending + "\n" + line if pending else line
        try:
            rows.append(json.loads(pending))
            pending = ""
        except json.JSONDecodeError:
            continue
    if pending.strip():
        raise SystemExit(f"{reader}: unreadable output: {pending[:200]}")
    lines = sorted(canonical(row, columns) for row in rows)
    sys.stdout.write("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    main()
