#!/usr/bin/python3
"""tessaly-send against Postfix's smtp-sink, with smtp-source sending the same number of
messages of the same size over one connection as the anchor, measured in the same run.

usage: send_run_bench.py TESSALY_SEND TESSALY_DB [COUNT]
Two cases: a small body, and a 1 MB attachment. Prints each case's times and rates, and as
the last line the two ratios (tessaly-send's rate over smtp-source's)."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SEND, TDB = sys.argv[1], sys.argv[2]
COUNT = int(sys.argv[3]) if len(sys.argv) > 3 else 10000


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_sink():
    port = free_port()
    sink = subprocess.Popen(["smtp-sink", "-u", "nobody", "127.0.0.1:%d" % port, "64"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):  # at most ~10 s
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return sink, port
        except OSError:
            time.sleep(0.05)
    sink.kill()
    raise SystemExit("smtp-sink did not start")


def run_db(*args, data=None):
    subprocess.run([TDB, *args], input=data, check=True, stdout=subprocess.DEVNULL)


def case(work, name, attachments):
    sink, port = start_sink()
    try:
        db = os.path.join(work, name + ".mdb")
        run_db("create", db)
        run_db("populate", db, str(COUNT))
        run_db("insert", db, "tblSetup", data=(
            '{"SMTP":"127.0.0.1","Port":"%d","Type":"None","FromEmail":"bench@example.com","SSL":0}\n'
            % port).encode())
        body = os.path.join(work, "body.txt")
        with open(body, "w") as f:
            f.write("Dear [FULLNAME],\n\nthis is the news of [DATE] at [TIME].\n\nRegards\n")
        args = [SEND, "--db", db, "--subject", "Benchmark", "--body-file", body]
        for a in attachments:
            args += ["--attach", a]
        env = dict(os.environ, XDG_CONFIG_DIRS=work)
        size = len(subprocess.run(args + ["--dry-run"], env=env, check=True,
                                  capture_output=True).stdout)
        start = time.monotonic()
        done = subprocess.run(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        ours = time.monotonic() - start
        if done.returncode != 0:
            raise SystemExit("tessaly-send failed: %s" % done.stderr.decode())
        start = time.monotonic()
        subprocess.run(["smtp-source", "-d", "-s", "1", "-m", str(COUNT), "-l", str(size),
                        "127.0.0.1:%d" % port], check=True)
        theirs = time.monotonic() - start
    finally:
        sink.kill()
        sink.wait()
    print("%s: %d messages of %d bytes: tessaly-send %.2f s (%.0f msg/s), smtp-source %.2f s "
          "(%.0f msg/s)" % (name, COUNT, size, ours, COUNT / ours, theirs, COUNT / theirs), flush=True)
    return theirs / ours


def main():
    for tool in ("smtp-sink", "smtp-source"):
        if not shutil.which(tool):
            raise SystemExit("%s is missing (Debian package postfix)" % tool)
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "ORVESSA.ini"), "w") as f:
            f.write("[General]\nEchoHost=127.0.0.1\n")
        big = os.path.join(work, "one-megabyte.bin")
        with open(big, "wb") as f:
            f.write(os.urandom(1024 * 1024))
        small = case(work, "small body", [])
        large = case(work, "1 MB attachment", [big])
    print("ratio tessaly-send/smtp-source: small %.2f (goal >= 0.8), 1 MB %.2f (goal >= 0.9)"
          % (small, large))


if __name__ == "__main__":
    main()
