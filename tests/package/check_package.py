#!/usr/bin/env python3
"""Builds the Debian package from a build folder with CPack and checks it with the tools a
distribution uses: dpkg-deb, desktop-file-validate, appstreamcli, lintian, hardening-check
and man; compares the installed manual pages with the programs' --help; then runs the
programs as unpacked from the package.

Usage: check_package.py BUILD_DIR VERSION MANPAGE_CHECK_DIR
"""
import configparser
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

BUILD_DIR, VERSION, MANPAGE_CHECK_DIR = sys.argv[1:4]
APP_ID = "org.tessaly.Tessaly"
PROGRAMS = ["tessaly", "tessaly-send", "tessaly-db"]
COMMAND_TIMEOUT = 300

EXPECTED_FILES = {
    "usr/bin/tessaly",
    "usr/bin/tessaly-send",
    "usr/bin/tessaly-db",
    f"usr/share/applications/{APP_ID}.desktop",
    f"usr/share/metainfo/{APP_ID}.metainfo.xml",
    f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    *(f"usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in (48, 64, 128, 256)),
    *(f"usr/share/man/man1/{p}.1.gz" for p in PROGRAMS),
    "usr/share/doc/tessaly/copyright",
    "usr/share/doc/tessaly/changelog.gz",
    "usr/share/lintian/overrides/tessaly",
    "usr/share/tessaly/translations/tessaly_de.qm",
}
# Lintian's notes on a program built below Debian's norm, or on a text it thinks misspelt
# that is the program's own (overridden, with the reason, in the package).
UNWANTED_TAGS = {"hardening-no-bindnow", "hardening-no-fortify-functions", "hardening-no-relro",
                 "hardening-no-pie", "binary-has-unneeded-section", "spelling-error-in-binary"}


def run(args, env=None, check=True, stdin=subprocess.DEVNULL):
    result = subprocess.run(args, capture_output=True, text=True, env=env, stdin=stdin,
                            timeout=COMMAND_TIMEOUT)
    if check and result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} exited {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result


def run_bytes(args):
    return subprocess.run(args, capture_output=True, check=True, timeout=COMMAND_TIMEOUT).stdout


def without_display():
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    return env


class VirtualDisplay:
    """An Xvfb server of this test's own, on the first free display number."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0", "1280x800x24",
             "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            self.name = ":" + numbers.readline().strip()
        return self

    def __exit__(self, *_):
        self.server.terminate()
        self.server.wait(timeout=COMMAND_TIMEOUT)


def wait_for_window(display, pid, title, limit_seconds=60):
    """The X window id of `pid`'s visible window called `title`; polls, bounded."""
    env = dict(os.environ, DISPLAY=display)
    deadline = time.monotonic() + limit_seconds
    for _ in range(limit_seconds * 5):
        if time.monotonic() > deadline:
            break
        found = run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", f"^{title}$"],
                    env=env, check=False).stdout.split()
        if found:
            return found[0]
        time.sleep(0.2)
    raise AssertionError(f"no window '{title}' of process {pid} within {limit_seconds} s")


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="tessaly-package-")
        run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
             "-B", cls.work])
        debs = [name for name in os.listdir(cls.work) if name.endswith(".deb")]
        assert debs == [f"tessaly_{VERSION}_amd64.deb"], debs
        cls.deb = os.path.join(cls.work, debs[0])
        cls.root = os.path.join(cls.work, "root")
        run(["dpkg-deb", "-x", cls.deb, cls.root])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def installed(self, path):
        return os.path.join(self.root, path)

    def test_holds_exactly_the_installed_files(self):
        listing = run(["dpkg-deb", "--contents", self.deb]).stdout.splitlines()
        files = set()
        for line in listing:
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if not mode.startswith("d"):
                files.add(path.removeprefix("./"))
        self.assertEqual(files, EXPECTED_FILES)

    def test_control_fields_and_no_maintainer_scripts(self):
        fields = {}
        for name in ("Package", "Version", "Architecture", "Section", "Maintainer", "Depends",
                     "Recommends", "Suggests", "Description"):
            fields[name] = run(["dpkg-deb", "--field", self.deb, name]).stdout.strip()
        self.assertEqual(fields["Package"], "tessaly")
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Architecture"], "amd64")
        self.assertEqual(fields["Section"], "mail")
        self.assertRegex(fields["Maintainer"], r"^.+ <[^@ ]+@[^@ ]+>$")
        # Found by dpkg-shlibdeps from the programs themselves.
        # hicolor-icon-theme: the folders the icons go into, also without recommends.
        # libqt6svg6: the icon engine that draws the windows' SVG pictures, a plugin.
        for library in ("libqt6widgets6", "libssl3", "libgmime-3.0-0", "libc6", "hicolor-icon-theme",
                        "libqt6svg6"):
            self.assertRegex(fields["Depends"], rf"(^|, ){re.escape(library)}[ ,(]|{re.escape(library)}$")
        self.assertEqual(fields["Suggests"],
                         "gnome-keyring | keepassxc | kwalletmanager, xdg-desktop-portal, "
                         "xdg-desktop-portal-gtk | xdg-desktop-portal-kde | xdg-desktop-portal-gnome, "
                         "qt6-gtk-platformtheme")
        self.assertEqual(fields["Recommends"], "xdg-utils")
        self.assertTrue(fields["Description"].splitlines()[0].strip())
        listing = subprocess.run(["tar", "-t"], input=run_bytes(["dpkg-deb", "--ctrl-tarfile", self.deb]),
                                 capture_output=True, timeout=COMMAND_TIMEOUT).stdout.decode().split()
        scripts = {"preinst", "postinst", "prerm", "postrm", "config", "conffiles"}
        self.assertEqual({os.path.basename(m) for m in listing} & scripts, set(),
                         "removing the package must leave users' settings and databases alone")

    def test_desktop_entry_is_valid_and_matches_the_program(self):
        path = self.installed(f"usr/share/applications/{APP_ID}.desktop")
        run(["desktop-file-validate", path])
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(path)
        desktop = entry["Desktop Entry"]
        self.assertEqual(desktop["GenericName"], "Bulk e-mail sender")
        self.assertEqual(desktop["Categories"], "Office;Email;")
        self.assertEqual(desktop["Icon"], APP_ID)
        self.assertTrue(os.path.exists(self.installed("usr/bin/" + desktop["Exec"].split()[0])))

    def test_metainfo_is_valid(self):
        run(["appstreamcli", "validate", "--no-net",
             self.installed(f"usr/share/metainfo/{APP_ID}.metainfo.xml")])

    def test_lintian_finds_no_errors_or_warnings(self):
        result = run(["lintian", "--no-cfg", "--info", "--tag-display-limit", "0", self.deb],
                     check=False)
        problems = [line for line in result.stdout.splitlines() if re.match(r"^[EW]: ", line)]
        self.assertEqual(problems, [], result.stdout + result.stderr)
        notes = [line for line in result.stdout.splitlines()
                 if re.match(r"^[EWI]: ", line) and line.split()[2] in UNWANTED_TAGS]
        self.assertEqual(notes, [], result.stdout + result.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_lintian_override_names_its_reason(self):
        with open(self.installed("usr/share/lintian/overrides/tessaly"), encoding="utf-8") as overrides:
            lines = overrides.read().splitlines()
        self.assertTrue(lines[0].startswith("# "), "the reason comes first")
        for line in lines:
            self.assertTrue(line.startswith("#") or "occured" in line, line)

    def test_programs_are_hardened_and_hold_no_compiler_notes(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                path = self.installed("usr/bin/" + program)
                # Debian 12's hardening (dpkg-buildflags hardening=+all) has no control-flow
                # protection; every check it has must pass.
                result = run(["hardening-check", "--nocfprotection", path], check=False)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                for feature in ("Position Independent Executable", "Stack protected",
                                "Fortify Source functions", "Read-only relocations",
                                "Immediate binding"):
                    self.assertRegex(result.stdout, rf"{feature}: yes", result.stdout)
                sections = run(["readelf", "--section-headers", "--wide", path]).stdout
                self.assertNotRegex(sections, r"\s\.comment\s")
                self.assertNotRegex(sections, r"\s\.note\s")

    def test_installed_manual_pages_match_the_installed_programs(self):
        pages = os.path.join(self.work, "man")
        os.makedirs(pages, exist_ok=True)
        for program in PROGRAMS:
            with gzip.open(self.installed(f"usr/share/man/man1/{program}.1.gz"), "rb") as packed, \
                    open(os.path.join(pages, program + ".1"), "wb") as page:
                page.write(packed.read())
        result = run([sys.executable, os.path.join(MANPAGE_CHECK_DIR, "check_manpages.py"), pages,
                      *(f"{p}={self.installed('usr/bin/' + p)}" for p in PROGRAMS)], check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_manual_pages_render_without_warnings(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                page = self.installed(f"usr/share/man/man1/{program}.1.gz")
                with gzip.open(page, "rt") as text:
                    self.assertTrue(text.readline().startswith(".TH " + program.upper().replace("-", "\\-")))
                env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
                result = run(["man", "--warnings", "-l", page], env=env)
                self.assertEqual(result.stderr, "")
                self.assertIn(program, result.stdout)

    def test_programs_answer_help_and_version_without_a_display(self):
        cases = [
            # program, arguments, exit status, text expected on stdout or stderr
            ("tessaly", ["--help"], 0, "Usage: tessaly"),
            ("tessaly", ["--version"], 0, f"tessaly {VERSION}\n"),
            ("tessaly", ["--no-such-option"], 2, "tessaly: unknown option '--no-such-option'"),
            ("tessaly-send", ["--help"], 0, "usage: tessaly-send"),
            ("tessaly-send", ["--version"], 0, f"tessaly-send {VERSION}\n"),
            ("tessaly-send", ["--no-such-option"], 2, "unknown option --no-such-option"),
            ("tessaly-db", ["--help"], 0, "usage: tessaly-db"),
            ("tessaly-db", ["--version"], 0, f"tessaly-db {VERSION}\n"),
            ("tessaly-db", ["--no-such-option"], 2, "unknown command --no-such-option"),
        ]
        for program, arguments, status, text in cases:
            with self.subTest(program=program, arguments=arguments):
                result = run([self.installed("usr/bin/" + program), *arguments],
                             env=without_display(), check=False)
                self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                shown = result.stdout if status == 0 else result.stderr
                if text.endswith("\n"):
                    self.assertEqual(shown, text)
                else:
                    self.assertIn(text, shown)

    def test_installed_database_tool_creates_and_checks_a_database(self):
        tool = self.installed("usr/bin/tessaly-db")
        database = os.path.join(self.work, "clients.mdb")
        run([tool, "create", database])
        self.assertEqual(run([tool, "check", database]).stdout, "ok\n")
        self.assertEqual(sorted(run([tool, "tables", database]).stdout.split()), ["tblClients", "tblSetup"])

    def test_started_from_its_desktop_entry_the_main_window_has_the_entry_class_and_an_icon(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.installed(f"usr/share/applications/{APP_ID}.desktop"))
        desktop = entry["Desktop Entry"]
        settings = os.path.join(self.work, "xdg")
        os.makedirs(settings)
        database = os.path.join(self.work, "window.mdb")
        run([self.installed("usr/bin/tessaly-db"), "create", database])
        with open(os.path.join(settings, "ORVESSA.ini"), "w") as ini:
            ini.write(f'[General]\nDBPath="{database}"\n')
        with VirtualDisplay() as display:
            env = without_display()
            env.update(DISPLAY=display.name, XDG_CONFIG_DIRS=settings,
                       XDG_CONFIG_HOME=os.path.join(self.work, "home-config"),
                       PATH=self.installed("usr/bin") + os.pathsep + env["PATH"])
            program = subprocess.Popen(desktop["Exec"].split(), env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                window = wait_for_window(display.name, program.pid, "Tessaly v 1.0")
                xprop = dict(os.environ, DISPLAY=display.name)
                wm_class = run(["xprop", "-id", window, "WM_CLASS"], env=xprop).stdout
                self.assertRegex(wm_class, rf'= "[^"]*", "{re.escape(desktop["StartupWMClass"])}"$')
                icon = run(["xprop", "-id", window, "_NET_WM_ICON"], env=xprop).stdout
                self.assertIn("48 x 48", re.findall(r"Icon \((\d+ x \d+)\)", icon), icon[:200])
            finally:
                program.kill()
                program.wait(timeout=COMMAND_TIMEOUT)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
