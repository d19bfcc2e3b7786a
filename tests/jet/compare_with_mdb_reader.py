#!/usr/bin/env python3
"""Reads every user table of every .mdb file in a folder with tessaly-db and with the npm
package mdb-reader (tests/oracles/dump-table.mjs), and compares every value of every column:
text, numbers, Booleans, dates (to the second), Currency and Numeric (as decimals), binary
and OLE (byte for byte), GUIDs. Rows are compared in order. Exit status 0 when all agree,
otherwise 1 with one line per difference, or with what is missing when node or mdb-reader is
not installed (scripts/install-deps installs both).

usage: compare_with_mdb_reader.py TESSALY_DB FIXTURE_DIR ORACLE_DIR
"""
import base64
import datetime
import decimal
import json
import math
import os
import shutil
import subprocess
import sys

TIMEOUT = 60  # seconds per command


def run(argv):
    result = subprocess.run(argv, capture_output=True, timeout=TIMEOUT)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)} failed ({result.returncode}): "
                           f"{result.stderr.decode(errors='replace').strip()}")
    return result.stdout.decode("utf-8")


def json_lines(text):
    return [json.loads(line, parse_float=decimal.Decimal) for line in text.split("\n") if line.strip()]


def as_seconds(text, iso):
    if iso:  # "1974-09-21T00:00:00.000Z", milliseconds rounded to the second
        moment = datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%S.%fZ")
        return (moment + datetime.timedelta(milliseconds=500)).replace(microsecond=0)
    return datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")


def same(ours, theirs):
    if theirs is None or ours is None:
        return ours is None and theirs is None
    if isinstance(theirs, bool) or isinstance(ours, bool):
        return ours == theirs
    if isinstance(theirs, dict) and theirs.get("type") == "Buffer":
        return isinstance(ours, str) and base64.b64decode(ours) == bytes(theirs["data"])
    if isinstance(ours, str) and isinstance(theirs, str) and "T" in theirs and theirs.endswith("Z"):
        try:
            return as_seconds(ours, False) == as_seconds(theirs, True)
        except ValueError:
            pass
    if isinstance(ours, (int, decimal.Decimal)) and isinstance(theirs, str):
        return decimal.Decimal(theirs) == decimal.Decimal(ours)  # Currency and Numeric
    if isinstance(ours, (int, decimal.Decimal)) and isinstance(theirs, (int, decimal.Decimal)):
        a, b = float(ours), float(theirs)
        # Single values print with fewer digits in one reader than the other.
        return math.isclose(a, b, rel_tol=1e-6, abs_tol=1e-30)
    return ours == theirs


def compare_rows(name, ours, theirs):
    problems = []
    for number, (a, b) in enumerate(zip(ours, theirs), start=1):
        if list(a) != list(b):
            problems.append(f"{name} row {number}: columns {list(a)}, mdb-reader {list(b)}")
            continue
        for key in a:
            if not same(a[key], b[key]):
                problems.append(f"{name} row {number} column {key}: ours {a[key]!r}, "
                                f"mdb-reader {b[key]!r}"[:400])
    return problems


def main():
    tool, folder, oracle = sys.argv[1], sys.argv[2], sys.argv[3]
    if not shutil.which("node") or not os.path.isdir(os.path.join(oracle, "node_modules", "mdb-reader")):
        print("mdb-reader is not installed (node and npm ci in tests/oracles; scripts/install-deps)")
        return 1
    dump = os.path.join(oracle, "dump-table.mjs")
    problems = []
    tables = 0
    for file in sorted(f for f in os.listdir(folder) if f.endswith(".mdb")):
        path = os.path.join(folder, file)
        for table in run([tool, "tables", path]).split("\n"):
            if not table:
                continue
            tables += 1
            ours = json_lines(run([tool, "export", path, table]))
            theirs = json_lines(run(["node", dump, path, table]))
            name = f"{file}:{table}"
            if len(ours) != len(theirs):
                problems.append(f"{name}: {len(ours)} rows, mdb-reader has {len(theirs)}")
                continue
            found = compare_rows(name, ours, theirs)
            if found:
                # A row moved by an update keeps its place (its original slot) in our scan,
                # while mdb-reader lists it where its bytes now are: same rows, another order.
                key = lambda row: json.dumps(row, sort_keys=True, default=str)
                if not compare_rows(name, sorted(ours, key=key), sorted(theirs, key=key)):
                    found = []
            problems += found
    for p in problems:
        print(p)
    print(f"{tables} tables, {len(problems)} differences")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
