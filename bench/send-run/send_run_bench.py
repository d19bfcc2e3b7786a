#!/usr/bin/python3
"""tessaly-send against Postfix's smtp-sink, with smtp-source sending the same number of
messages of the same size over one connection as the anchor, measured in the same run.
tessaly-send keeps its send log as always (in a state folder of the benchmark's own), and
the run checks that the log holds every message as sent.

usage: send_run_bench.py TESSALY_SEND TESSALY_DB SEND_LOG_COST [COUNT]
Two cases: a small body, and a 1 MB attachment. Prints each case's times and rates, the send
log's own cost per message (SEND_LOG_COST, timed in the same state folder) and its share of
tessaly-send's time per small message, and as the last line the two ratios (tessaly-send's
rate over smtp-source's)."""
import os
import re
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

SEND, TDB, LOG_COST = sys.argv[1], sys.argv[2], sys.argv[3]
COUNT = int(sys.argv[4]) if len(sys.argv) > 4 else 10000


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_sink():
    port = free_port()
    # As root smtp-sink must be told whom to become; an ordinary user cannot become anyone.
    become = ["-u", "nobody"] if os.geteuid() == 0 else []
    sink = subprocess.Popen(["smtp-sink", *become, "127.0.0.1:%d" % port, "64"],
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
        env = dict(os.environ, XDG_CONFIG_DIRS=work, XDG_STATE_HOME=state_folder(work))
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
    check_log(work, db)
    return theirs / ours, ours


def state_folder(work):
    return os.path.join(work, "state")


def check_log(work, db):
    """The run's send log holds every client as sent: the log was on while it was timed."""
    log = sqlite3.connect(os.path.join(state_folder(work), "tessaly", "send-log.sqlite"))
    try:
        sent = log.execute(
            "select count(*) from attempt join mailing on mailing.id = attempt.mailing_id "
            "where mailing.database_file = ? and attempt.outcome = 'sent'",
            (os.path.realpath(db),)).fetchone()[0]
    finally:
        log.close()
    if sent != COUNT:
        raise SystemExit("the send log holds %d of %d messages as sent" % (sent, COUNT))


def log_cost_per_message(work):
    """The send log's own cost per message in microseconds, in the folder the runs used."""
    done = subprocess.run([LOG_COST, state_folder(work), str(COUNT)], check=True,
                          capture_output=True, text=True)
    print(done.stdout.strip(), flush=True)
    return float(re.search(r"([0-9.]+) us per message", done.stdout).group(1))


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
        small, small_time = case(work, "small body", [])
        large, _ = case(work, "1 MB attachment", [big])
        cost = log_cost_per_message(work)
    print("send log: %.1f us of tessaly-send's %.1f us per small message (%.1f %%)"
          % (cost, small_time / COUNT * 1e6, cost / (small_time / COUNT * 1e6) * 100))
    print("ratio tessaly-send/smtp-source, send log on: small %.2f (goal >= 0.8), "
          "1 MB %.2f (goal >= 0.9)" % (small, large))


if __name__ == "__main__":
    main()
