#!/usr/bin/env python3
"""Reading speed of the Jet engine against mdbtools, measured in the same run.

1. Every table (user tables and the four system tables) of the largest test file, exported
   by `tessaly-db export` and by `mdb-export`, several rounds each.
2. When tessaly-db can create and populate a database: a generated tblClients of 100,000
   rows, exported by both.
3. When jet_read_scan is given: the engine alone (open, read the definition, decode every
   row; no JSON and none of the libraries tessaly-db's other commands load), for the
   largest file's tables and in-process for the 100,000 rows.
Prints, for each side, the best wall-clock time and the CPU time of the child processes
(less disturbed by other load on the machine), and the ratios mdb-export / tessaly-db.

usage: jet_read_bench.py TESSALY_DB FIXTURE_DIR [JET_READ_SCAN]
"""
import os
import resource
import subprocess
import sys
import tempfile
import time

SYSTEM_TABLES = ["MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"]
TIMEOUT = 300


def run(argv):
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True,
                   timeout=TIMEOUT)


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def best_of(rounds, work):
    """Best wall-clock time and best CPU time of the child processes, over rounds."""
    best_wall = best_cpu = float("inf")
    for _ in range(rounds):
        cpu = children_cpu()
        start = time.perf_counter()
        work()
        best_wall = min(best_wall, time.perf_counter() - start)
        best_cpu = min(best_cpu, children_cpu() - cpu)
    return best_wall, best_cpu


def compare(title, rounds, ours, theirs, name="tessaly-db"):
    wall_ours, cpu_ours = best_of(rounds, ours)
    wall_theirs, cpu_theirs = best_of(rounds, theirs)
    print(f"{title} (best of {rounds}):\n"
          f"  wall: {name} {wall_ours * 1000:.1f} ms, mdb-export {wall_theirs * 1000:.1f} ms, "
          f"ratio {wall_theirs / wall_ours:.2f}x\n"
          f"  cpu:  {name} {cpu_ours * 1000:.1f} ms, mdb-export {cpu_theirs * 1000:.1f} ms, "
          f"ratio {cpu_theirs / max(cpu_ours, 1e-6):.2f}x")


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    scan = sys.argv[3] if len(sys.argv) > 3 else None
    files = [os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".mdb")]
    largest = max(files, key=os.path.getsize)
    tables = subprocess.run([tool, "tables", largest], capture_output=True, text=True,
                            check=True, timeout=TIMEOUT).stdout.split("\n")
    tables = [t for t in tables if t] + SYSTEM_TABLES
    title = f"{os.path.basename(largest)} ({os.path.getsize(largest) // 4096} pages, {len(tables)} tables)"
    compare(title, 10,
            lambda: [run([tool, "export", largest, t]) for t in tables],
            lambda: [run(["mdb-export", largest, t]) for t in tables])
    if scan:
        # The engine without the tool's other commands (and the libraries they load): one
        # jet_read_scan process per table, against the same mdb-export runs.
        compare(title + ", engine alone (jet_read_scan)", 10,
                lambda: [run([scan, largest, t, "1"]) for t in tables],
                lambda: [run(["mdb-export", largest, t]) for t in tables], "jet_read_scan")

    commands = subprocess.run([tool, "help"], capture_output=True, text=True, timeout=TIMEOUT).stdout
    if "create" not in commands or "populate" not in commands:
        print("100,000 clients: skipped (tessaly-db has no create/populate command)")
        return 0
    with tempfile.TemporaryDirectory() as scratch:
        db = os.path.join(scratch, "clients.mdb")
        run([tool, "create", db])
        run([tool, "populate", db, "100000"])
        compare(f"tblClients, 100,000 rows ({os.path.getsize(db) // 4096} pages)", 5,
                lambda: run([tool, "export", db, "tblClients"]),
                lambda: run(["mdb-export", db, "tblClients"]))
        if scan:
            result = subprocess.run([scan, db, "tblClients", "5"], capture_output=True, text=True,
                                    check=True, timeout=TIMEOUT).stdout.strip()
            print(f"  in-process open and read of every row (jet_read_scan): {result}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
