#!/usr/bin/env python3
"""Runs again, as an ordinary user, the tests that skipped in a run as root.

File permissions do not bind root, so the tests of unreadable files, read-only folders and
settings files that cannot be written skip when the suite runs as root, as it does in CI.
This runs each test that skipped there once more under the test account (made when missing,
a system account without a login), with a home folder of its own, and fails when any of them
fails. Tests that skip for another reason skip again.

Usage: rerun_as_user.py BUILD_DIR CTEST_LOG   (as root)
Prints one line per test and closes with "as user: N passed, N failed, N skipped".
"""
import json
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile

ACCOUNT = "tessaly-test"
DEFAULT_TIMEOUT = 900


def skipped_tests(log_path):
    """The names of the tests that ctest reported as skipped."""
    with open(log_path, encoding="utf-8", errors="replace") as log:
        return [match.group(1) for match in
                (re.search(r"Test +#\d+: (\S+) \.+\s*\*+Skipped", line) for line in log) if match]


def account():
    try:
        return pwd.getpwnam(ACCOUNT)
    except KeyError:
        subprocess.run(["useradd", "--system", "--user-group", "--no-create-home",
                        "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin", ACCOUNT],
                       check=True)
        return pwd.getpwnam(ACCOUNT)


def reachable_by(user, path):
    """Whether `user` may search every folder down to `path` (checked as that user)."""
    return subprocess.run(["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                           "--clear-groups", "test", "-x", path],
                          stdin=subprocess.DEVNULL).returncode == 0


def let_reach(user, path):
    """Gives the test account (only it) search permission on the folders above `path` that it
    cannot pass, so that it can run the build's programs and read the sources' test files."""
    if reachable_by(user, path):
        return
    folders = []
    folder = os.path.abspath(path)
    while True:
        folders.append(folder)
        parent = os.path.dirname(folder)
        if parent == folder:
            break
        folder = parent
    for folder in reversed(folders):
        mode = os.stat(folder).st_mode
        if not mode & 0o001:
            print(f"as user: letting {ACCOUNT} pass through {folder}", flush=True)
            subprocess.run(["setfacl", "-m", f"u:{ACCOUNT}:x", folder], check=True)


def tests_by_name(build_dir):
    shown = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                           capture_output=True, text=True, check=True)
    found = {}
    for test in json.loads(shown.stdout)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        found[test["name"]] = (test["command"], properties)
    return found


def main():
    build_dir, log_path = sys.argv[1:3]
    names = skipped_tests(log_path)
    if os.geteuid() != 0 or not names:
        print("as user: 0 passed, 0 failed, 0 skipped")
        return 0
    user = account()
    known = tests_by_name(build_dir)
    source_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for path in (build_dir, source_dir):
        let_reach(user, path)

    passed, failed, skipped = [], [], []
    for name in names:
        command, properties = known[name]
        home = tempfile.mkdtemp(prefix="tessaly-test-home-")
        os.chown(home, user.pw_uid, user.pw_gid)
        # The system's own PATH: root's may name folders the user cannot enter.
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": home,
               "LANG": os.environ.get("LANG", "C.UTF-8"), "QT_QPA_PLATFORM": "offscreen",
               "USER": ACCOUNT, "LOGNAME": ACCOUNT}
        for setting in os.environ:
            if setting.startswith(("ASAN_", "UBSAN_", "LSAN_", "JETWRITE_")):
                env[setting] = os.environ[setting]
        for setting in properties.get("ENVIRONMENT", []):
            key, _, value = setting.partition("=")
            env[key] = value
        if not reachable_by(user, command[0]):
            # A program found on root's PATH (root's own Python, say): the system's instead.
            command = [shutil.which(os.path.basename(command[0]), path=env["PATH"]) or command[0],
                       *command[1:]]
        try:
            result = subprocess.run(
                ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--init-groups",
                 "--", *command],
                cwd=properties.get("WORKING_DIRECTORY", build_dir), env=env, capture_output=True,
                text=True, stdin=subprocess.DEVNULL,
                timeout=float(properties.get("TIMEOUT", DEFAULT_TIMEOUT)))
            output, status = result.stdout + result.stderr, result.returncode
        except subprocess.TimeoutExpired as expired:
            output, status = f"timed out after {expired.timeout} s", -1
        finally:
            shutil.rmtree(home, ignore_errors=True)
        if status == 0 and "[  SKIPPED ]" in output:
            skipped.append(name)
            verdict = "skipped"
        elif status == 0:
            passed.append(name)
            verdict = "passed"
        else:
            failed.append(name)
            verdict = "FAILED"
            print(output, flush=True)
        print(f"as user {ACCOUNT}: {name} {verdict}", flush=True)
    print(f"as user: {len(passed)} passed, {len(failed)} failed, {len(skipped)} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
