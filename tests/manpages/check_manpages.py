#!/usr/bin/env python3
"""Compares each program's manual page (packaging/man) with what the program itself says
and does, so that a page cannot fall behind its program:

- every option that --help names is an entry of the page's OPTIONS section, and every
  entry there is an option that --help names;
- tessaly-db: every command of its help is an entry of COMMANDS, with the same arguments,
  and the other way round;
- every exit status the help names, and the status of a refused option, is an entry of
  EXIT STATUS;
- every environment variable the help names is an entry of ENVIRONMENT, and every file
  name it gives is in FILES.

Usage: check_manpages.py MAN_DIR PROGRAM=PATH...
"""
import os
import re
import subprocess
import sys
import unittest

MAN_DIR = sys.argv[1]
PROGRAMS = dict(argument.split("=", 1) for argument in sys.argv[2:])
COMMAND_TIMEOUT = 60

# An option as a word of its own: "-h" or "--skip-sent", never the "-log" of "send-log" or
# the "-C" of "Ctrl-C".
OPTION = re.compile(r"(?<![\w\-/$.])(--?[A-Za-z][A-Za-z0-9]*(?:-[A-Za-z0-9]+)*)")
ENVIRONMENT_VARIABLE = re.compile(r"\b(XDG_[A-Z_]+|[A-Z][A-Z0-9]*_(?:[A-Z0-9]+_)*(?:HOME|DIRS|DIR|PATH|PLATFORM))\b")
FILE_NAME = re.compile(r"\b([\w-]+\.(?:ini|sqlite|mdb))\b")


def plain(roff_line):
    """The text of one roff line as the reader sees it, without its macro and font marks."""
    line = re.sub(r"^\.[A-Z]{1,2}\s*", "", roff_line)
    line = line.replace("\\-", "-").replace("\\&", "").replace("\\e", "\\")
    line = re.sub(r"\\f[BIRP]", "", line)
    line = re.sub(r"\\\(\w\w", " ", line)
    # Alternating-font macros join their arguments; quotes only group them.
    words = re.findall(r'"[^"]*"|\S+', line)
    return "".join(word.strip('"') for word in words) if roff_line.startswith((".BI", ".BR", ".IR", ".RB", ".RI", ".IB")) \
        else " ".join(word.strip('"') for word in words)


def sections(page_path):
    """{section name: [the tag of each .TP entry, as plain text]} and the whole plain text."""
    tags = {}
    current = None
    text = []
    with open(page_path, encoding="utf-8") as page:
        lines = page.read().splitlines()
    for index, line in enumerate(lines):
        if line.startswith(".SH "):
            current = plain(line).strip()
            tags.setdefault(current, [])
        elif line.startswith(".TP") and current is not None and index + 1 < len(lines):
            tags[current].append(plain(lines[index + 1]).strip())
        text.append(plain(line))
    return tags, "\n".join(text)


def run(program, *arguments):
    env = {name: value for name, value in os.environ.items()
           if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run([PROGRAMS[program], *arguments], capture_output=True, text=True,
                          env=env, stdin=subprocess.DEVNULL, timeout=COMMAND_TIMEOUT)


def help_text(program):
    result = run(program, "--help")
    assert result.returncode == 0, f"{program} --help exited {result.returncode}"
    return result.stdout


def tessaly_db_commands(text):
    """{name: "name ARGUMENTS"} from the command list of tessaly-db's help."""
    listing = text.split("commands:", 1)[1]
    found = {}
    for line in listing.splitlines():
        match = re.match(r"^  (\S+)(.*)$", line)
        if match and not line.startswith("      "):
            found[match.group(1)] = " ".join((match.group(1) + match.group(2)).split())
    return found


def exit_statuses(text):
    """The statuses named after "Exit status:" in a help text, if it names any."""
    match = re.search(r"Exit status:(.*?)(?:\n\n|\Z)", text, re.S)
    if not match:
        return set()
    return set(re.findall(r"(?<![\w.])(\d)(?= [a-z])", match.group(1)))


class ManualPages(unittest.TestCase):
    def page(self, program):
        return sections(os.path.join(MAN_DIR, program + ".1"))

    def test_options_match_the_help(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                tags, _ = self.page(program)
                text = help_text(program)
                if program == "tessaly-db":
                    # The commands' own arguments are checked with the commands.
                    text = text.split("commands:", 1)[0]
                documented = {option for tag in tags.get("OPTIONS", []) for option in OPTION.findall(tag)}
                offered = set(OPTION.findall(text))
                self.assertEqual(sorted(offered - documented), [],
                                 f"options of {program} --help missing from the OPTIONS of {program}(1)")
                self.assertEqual(sorted(documented - offered), [],
                                 f"options in {program}(1) that {program} --help does not name")

    def test_commands_match_the_help(self):
        tags, _ = self.page("tessaly-db")
        documented = {" ".join(tag.split()).split(" ")[0]: " ".join(tag.split())
                      for tag in tags.get("COMMANDS", [])}
        offered = tessaly_db_commands(help_text("tessaly-db"))
        self.assertEqual(documented, offered, "the COMMANDS of tessaly-db(1) against its help")

    def test_exit_statuses_are_documented(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                tags, _ = self.page(program)
                documented = set(tags.get("EXIT STATUS", []))
                refused = run(program, "--no-such-option").returncode
                expected = {"0", str(refused)} | exit_statuses(help_text(program))
                self.assertEqual(sorted(expected - documented), [],
                                 f"exit statuses of {program} missing from {program}(1)")

    def test_environment_and_files_of_the_help_are_documented(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                tags, _ = self.page(program)
                text = help_text(program)
                environment = {name for tag in tags.get("ENVIRONMENT", []) for name in tag.split()}
                named = set(ENVIRONMENT_VARIABLE.findall(text))
                self.assertEqual(sorted(named - environment), [],
                                 f"environment variables of {program} --help missing from ENVIRONMENT")
                files = " ".join(tags.get("FILES", []))
                self.assertEqual(sorted(name for name in set(FILE_NAME.findall(text)) if name not in files), [],
                                 f"files of {program} --help missing from FILES")

    def test_every_page_has_the_sections_a_reader_looks_for(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                tags, _ = self.page(program)
                for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
                                "ENVIRONMENT", "FILES", "SEE ALSO"):
                    self.assertIn(section, tags)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
