#!/usr/bin/env python3
"""Every text a person reads has its German translation.

lupdate reads the code again into a copy of translations/tessaly_de.ts, as the target
update_translations does; the copy must then hold no message left unfinished (a text new in
the code, or one whose English changed) and none vanished (the .ts not brought up to date),
and each translation must keep its source's placeholders (%1, %L1, ...; a number may be
written in the locale's digits in one and plain in the other) and its line breaks.

Usage: check_translations.py PROJECT_DIR LUPDATE
"""
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PLACEHOLDER = re.compile(r"%L?([1-9])")


def scanned_sources(project):
    sources = []
    for ending in ("*.cpp", "*.h", "*.ui"):
        sources += [p for p in (project / "src").rglob(ending) if "/src/platform/jet/" not in p.as_posix()]
    return sorted(str(p) for p in sources)


def text_of(element):
    """The element's text with the line breaks lupdate writes as <byte value="xd"/>."""
    parts = [element.text or ""]
    for child in element:
        if child.tag == "byte":
            parts.append(chr(int(child.get("value").lstrip("x"), 16)))
        parts.append(child.tail or "")
    return "".join(parts)


def faults_of(ts_file):
    faults = []
    for context in ET.parse(ts_file).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = text_of(message.find("source"))
            translation = message.find("translation")
            where = f"{name}: {source!r}"
            kind = translation.get("type")
            if kind in ("unfinished", "vanished", "obsolete"):
                faults.append(f"{where} is {kind}")
                continue
            german = text_of(translation)
            if sorted(PLACEHOLDER.findall(source)) != sorted(PLACEHOLDER.findall(german)):
                faults.append(f"{where}: the placeholders differ in {german!r}")
            if source.count("\r") != german.count("\r") or source.count("\n") != german.count("\n"):
                faults.append(f"{where}: the line breaks differ in {german!r}")
    return faults


def main():
    project = pathlib.Path(sys.argv[1])
    lupdate = sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        copy = pathlib.Path(folder) / "tessaly_de.ts"
        shutil.copyfile(project / "translations" / "tessaly_de.ts", copy)
        listing = pathlib.Path(folder) / "sources.lst"
        listing.write_text("\n".join(scanned_sources(project)) + "\n")
        # Its notes on classes it cannot place (it reads no include paths) change no context.
        subprocess.run([lupdate, "-silent", "-locations", "none", "@" + str(listing), "-ts", str(copy)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        faults = faults_of(copy)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} message(s) need their translation: run the target "
              "update_translations and translate them in translations/tessaly_de.ts")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
