#!/usr/bin/env python3
"""Installs the Debian package into a clean Debian 12 root made by mmdebstrap from Debian's
registry, with only what the package depends on, and runs a new user's first two starts
there (first-start.sh) as the ordinary user `office`, on a virtual display: the database is
chosen once, and the second start shows the main window without asking again. In the same
root, as `office` without sudo, `scripts/run` from a copy of the sources must print the one
apt-get command to run as root (fresh-checkout.sh).

Needs root (mmdebstrap's root mode). Exits 77 (skipped), saying why, when it cannot run here:
not root, no mmdebstrap, no right to mount, or Debian's registry out of reach.

Usage: check_clean_root.py BUILD_DIR VERSION SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

BUILD_DIR, VERSION, SOURCE_DIR = sys.argv[1:4]
HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77
SOURCES = "/etc/apt/sources.list.d/debian.sources"
# Tools the test itself uses inside the root; the program's own needs come from its Depends.
TEST_TOOLS = ["xvfb", "xauth", "xdotool", "x11-utils"]
LIMIT_SECONDS = 1200
# Debian's packages downloaded by earlier runs, kept so that the next run fetches only what
# changed (the root itself is made anew each time).
ARCHIVES = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                        "tessaly", "clean-root-archives")


def skip(why):
    print(f"package_clean_root: skipped: {why}", flush=True)
    sys.exit(SKIPPED)


def registry():
    """The first archive address of the machine's Debian sources."""
    with open(SOURCES, encoding="utf-8") as sources:
        found = re.search(r"^URIs:\s*(\S+)", sources.read(), re.M)
    return found.group(1) if found else None


def reachable(address):
    try:
        with urllib.request.urlopen(address.rstrip("/") + "/dists/bookworm/Release", timeout=15):
            return True
    except OSError:
        return False


def can_mount():
    """Whether this process may mount (mmdebstrap's root mode mounts /proc, /sys and /dev in
    the root): a container without the capability cannot, root or not. Tried on a tmpfs in a
    mount namespace of its own, which leaves nothing behind."""
    with tempfile.TemporaryDirectory(prefix="tessaly-mount-check-") as folder:
        return subprocess.run(["unshare", "--mount", "mount", "-t", "tmpfs", "none", folder],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0


def pack_sources(tarball):
    """The sources as a fresh checkout has them: without build folders, installed npm
    modules and the repository's history."""
    subprocess.run(["tar", "-cf", tarball, "-C", SOURCE_DIR, "--exclude=./build",
                    "--exclude=./.git", "--exclude=node_modules", "--exclude=*.deb", "."],
                   check=True, timeout=120)


def main():
    if os.geteuid() != 0:
        skip("making a root with mmdebstrap needs root")
    if shutil.which("mmdebstrap") is None:
        skip("mmdebstrap is not installed (scripts/install-deps test installs it)")
    if not can_mount():
        skip("this process may not mount file systems (a container without the capability)")
    if not os.path.exists(SOURCES):
        skip(f"no Debian sources at {SOURCES}")
    address = registry()
    if address is None or not reachable(address):
        skip(f"Debian's registry ({address}) cannot be reached from here")

    work = tempfile.mkdtemp(prefix="tessaly-clean-root-")
    try:
        subprocess.run(["cpack", "-G", "DEB", "--config",
                        os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-B", work],
                       check=True, stdout=subprocess.DEVNULL, timeout=600)
        deb = os.path.join(work, f"tessaly_{VERSION}_amd64.deb")
        sources = os.path.join(work, "tessaly.tar")
        pack_sources(sources)
        os.makedirs(ARCHIVES, exist_ok=True)
        started = time.monotonic()
        result = subprocess.run(
            ["mmdebstrap", "--variant=apt", "--mode=root",
             "--aptopt=Acquire::Check-Valid-Until \"false\"",
             # A download that breaks off once is tried again instead of failing the test.
             "--aptopt=Acquire::Retries \"3\"",
             # A path is taken whole by mmdebstrap (never split at commas), so the package
             # under test has an option of its own.
             "--include=" + deb, "--include=" + ",".join(TEST_TOOLS),
             "--skip=download/empty", "--skip=essential/unlink",
             # apt passes the package's path to dpkg inside the root, so it must exist there.
             "--hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount",
             "--setup-hook=mkdir -p \"$1\"/var/cache/apt/archives/",
             f"--setup-hook=sync-in {ARCHIVES} /var/cache/apt/archives/",
             f"--customize-hook=sync-out /var/cache/apt/archives {ARCHIVES}",
             "--customize-hook=chroot \"$1\" useradd --create-home --shell /bin/sh office",
             f"--customize-hook=copy-in {os.path.join(HERE, 'first-start.sh')} /usr/local/bin",
             "--customize-hook=chroot \"$1\" runuser -l office -c 'sh /usr/local/bin/first-start.sh'",
             f"--customize-hook=copy-in {os.path.join(HERE, 'fresh-checkout.sh')} /usr/local/bin",
             f"--customize-hook=copy-in {sources} /usr/local/src",
             "--customize-hook=chmod a+r \"$1\"/usr/local/src/tessaly.tar",
             "--customize-hook=chroot \"$1\" runuser -l office -c 'sh /usr/local/bin/fresh-checkout.sh'",
             "bookworm", "/dev/null", SOURCES],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            text=True, timeout=LIMIT_SECONDS)
        print(result.stdout, flush=True)
        # The package under test is never taken from the cache.
        for name in os.listdir(ARCHIVES):
            if name.startswith("tessaly_"):
                os.remove(os.path.join(ARCHIVES, name))
        print(f"package_clean_root: {time.monotonic() - started:.0f} s", flush=True)
        if result.returncode != 0 or "first-start: passed" not in result.stdout or \
                "fresh-checkout: passed" not in result.stdout:
            print("package_clean_root: FAILED", flush=True)
            return 1
        print("package_clean_root: passed", flush=True)
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
