#!/usr/bin/env python3
"""Reads every user table (and the four system tables) of every .mdb file in a folder with tessaly-db and with mdbtools'
mdb-json, and compares them: the table lists, the row counts, and value by value every
text, integer and Boolean column (floats within 1e-9 relative, other types only for being
null or not). Exit status 0 when all agree; otherwise one line per difference.

usage: compare_with_mdbtools.py TESSALY_DB FIXTURE_DIR
"""
import base64
import binascii
import json
import math
import os
import shutil
import subprocess
import sys

SYSTEM_TABLES = ["MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"]
TIMEOUT = 60  # seconds per command; every run is bounded


def run(argv):
    result = subprocess.run(argv, capture_output=True, timeout=TIMEOUT)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)} failed ({result.returncode}): "
                           f"{result.stderr.decode(errors='replace').strip()}")
    return result.stdout.decode("utf-8")


def json_lines(text):
    return [json.loads(line) for line in text.split("\n") if line.strip()]


def binary_prefix(ours_base64):
    """The bytes mdbtools shows of a binary value: it writes binary as a C string, so it
    stops at the first NUL byte (and shows nothing when the value starts with one)."""
    try:
        return base64.b64decode(ours_base64, validate=True).split(b"\0")[0]
    except (binascii.Error, ValueError):
        return None


def same(ours, theirs):
    if isinstance(theirs, dict) and "$binary" in theirs:
        # OLE values come whole; Binary values only up to their first NUL byte.
        expected = base64.b64decode(theirs["$binary"])
        return isinstance(ours, str) and (ours == theirs["$binary"] or binary_prefix(ours) == expected)
    if isinstance(theirs, bool) or isinstance(ours, bool):
        return ours == theirs
    if isinstance(theirs, int) and isinstance(ours, int):
        return ours == theirs
    if isinstance(theirs, (int, float)) and isinstance(ours, (int, float)):
        return math.isclose(ours, theirs, rel_tol=1e-9, abs_tol=1e-12)
    if isinstance(theirs, str) and isinstance(ours, str):
        # mdbtools handles text as C strings: a stored NUL ends it there.
        return ours == theirs or ours.split("\0")[0] == theirs
    return None  # types we do not compare value by value (dates, binary)


def in_same_order(ours, theirs):
    for a, b in zip(ours, theirs):
        for key, value in b.items():
            if same(a.get(key), value) is False:
                return False
    return True


def compare_table(tool, path, table, problems):
    ours = json_lines(run([tool, "export", path, table]))
    theirs = json_lines(run(["mdb-json", "-T", "%Y-%m-%d %H:%M:%S", path, table]))
    name = f"{os.path.basename(path)}:{table}"
    if len(ours) != len(theirs):
        problems.append(f"{name}: {len(ours)} rows, mdb-json has {len(theirs)}")
        return
    if not in_same_order(ours, theirs):
        # A row moved by an update keeps its place (its original slot) in our scan, while
        # mdbtools lists it where its bytes now are: same rows, another order.
        key = lambda row: json.dumps({k: v for k, v in row.items() if v is not None}, sort_keys=True)
        ours = sorted(ours, key=key)
        theirs = sorted(theirs, key=key)
    for number, (a, b) in enumerate(zip(ours, theirs), start=1):
        # mdb-json leaves null columns out; our rows carry every column.
        for key, value in a.items():
            if value is None and key not in b:
                continue
            if key not in b and isinstance(value, str) and binary_prefix(value) == b"":
                continue  # binary starting with NUL, which mdbtools shows as null
            if key not in b:
                problems.append(f"{name} row {number} column {key}: ours {value!r}, mdb-json null")
                continue
            verdict = same(value, b[key])
            if verdict is False:
                problems.append(f"{name} row {number} column {key}: ours {value!r}, "
                                f"mdb-json {b[key]!r}")
        for key in b:
            if key not in a:
                problems.append(f"{name} row {number}: column {key} missing in ours")


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    if not shutil.which("mdb-json"):
        print("mdb-json is not installed (Debian's mdbtools; scripts/install-deps)")
        return 1
    problems = []
    files = sorted(f for f in os.listdir(folder) if f.endswith(".mdb"))
    tables_seen = 0
    for file in files:
        path = os.path.join(folder, file)
        ours = run([tool, "tables", path]).splitlines()
        theirs = run(["mdb-tables", "-1", path]).split()
        if ours != theirs:
            problems.append(f"{file}: tables {ours}, mdb-tables says {theirs}")
            continue
        # The system tables every Jet 4 file has, read the same way.
        for table in ours + SYSTEM_TABLES:
            compare_table(tool, path, table, problems)
            tables_seen += 1
    for p in problems:
        print(p)
    print(f"{len(files)} files, {tables_seen} tables, {len(problems)} differences")
    return 1 if problems or not files else 0


if __name__ == "__main__":
    sys.exit(main())
