#!/usr/bin/env python3
"""Keeps docs/ARCHITECTURE.md and the tree in step, and the include graph pointing down.

Usage: check_layout.py REPOSITORY

Reads the two tables of docs/ARCHITECTURE.md: "The repository" (every top-level folder) and
"Folders of the code" (every folder of src/, src/platform/ and tools/, with its floor and the
folders it may include). Fails, with one line per finding, when
  - a folder named in either table is missing;
  - a top-level folder, or a folder of src/, src/platform/ or tools/, is in neither table;
  - a folder of tests/ is not named in tests/README.md;
  - a file of src/ or tools/ includes a header of a folder its row does not list;
  - a row lists a folder on a higher floor (1 platform, 2 mail and common, 3 windows, start-up
    and tools), or the listed folders go round in a circle;
  - a file of src/platform/jet includes a Qt header;
  - the headers of one folder of the code declare in more than one namespace (the global
    namespace counts as one; a nested namespace counts as its outermost one);
  - a test folder's CMakeLists.txt compiles a source of another test folder, or takes its
    headers (include directories), or a test file includes "../<other folder>/..." (what
    is shared lives in tests/support, or in a library of its folder);
  - a test folder makes a GoogleTest program with add_executable instead of tessaly_test(),
    so that CTest would see its cases as one.
"""
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|(.*)\|\s*$")
NAMED = re.compile(r"`([^`]+)`")


def tracked_files(top):
    """The files of the checkout as git lists them (tracked, or new and not ignored)."""
    try:
        out = subprocess.run(
            ["git", "-C", top, "ls-files", "--cached", "--others", "--exclude-standard"],
            check=True, capture_output=True, text=True).stdout
        return [line for line in out.splitlines() if os.path.exists(os.path.join(top, line))]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for folder, dirs, names in os.walk(top):
            dirs[:] = [d for d in dirs if d not in (".git", "build")]
            files += [os.path.relpath(os.path.join(folder, n), top) for n in names]
        return files


def section(text, title):
    """The lines of the section headed `## title`, up to the next heading of that level."""
    match = re.search(r"^## " + re.escape(title) + r"\s*$(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not match:
        raise SystemExit(f"docs/ARCHITECTURE.md: no section \"## {title}\"")
    return match.group(1).splitlines()


def table_rows(lines):
    """(first column's name, the other cells) of each table row whose first cell is `code`."""
    rows = []
    for line in lines:
        match = ROW.match(line)
        if match:
            rows.append((match.group(1).rstrip("/"), [c.strip() for c in match.group(2).split("|")]))
    return rows


def code_folders(files):
    """The folders whose contents the table of the code must name."""
    folders = set()
    for path in files:
        parts = path.split("/")
        if parts[0] == "src" and len(parts) > 2:
            depth = 3 if parts[1] == "platform" else 2
            if len(parts) > depth:
                folders.add("/".join(parts[:depth]))
        elif parts[0] == "tools" and len(parts) > 2:
            folders.add("/".join(parts[:2]))
    return folders


def owner(path, folders):
    """The longest folder of the table that holds `path`."""
    best = None
    for folder in folders:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def circle(graph):
    """One folder on a circle of the graph, or None."""
    state = {}

    def visit(node):
        state[node] = "open"
        for nxt in graph.get(node, ()):
            if state.get(nxt) == "open" or (nxt not in state and visit(nxt)):
                return True
        state[node] = "done"
        return False

    for node in graph:
        if node not in state and visit(node):
            return node
    return None


FORWARD = re.compile(r"^\s*(?:class|struct|enum class|enum)\s+\w+\s*(?::\s*\w+\s*)?;\s*$")


def declaring_namespaces(text):
    """The namespaces a header declares in: those of its top-level blocks that hold more than
    forward declarations of another folder's names, and "the global namespace" when it
    declares anything outside a namespace block."""
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    lines = [re.sub(r"//.*", "", line) for line in text.split("\n")]
    found = set()
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        block = re.match(r"^namespace\s+([\w:]*)\s*\{(.*)$", line)
        if not line or line.startswith("#") or FORWARD.match(line):
            i += 1
        elif block:
            depth, body, i = 1 + block.group(2).count("{") - block.group(2).count("}"), [], i + 1
            while i < len(lines) and depth > 0:
                depth += lines[i].count("{") - lines[i].count("}")
                body.append(lines[i] if depth > 0 else "")
                i += 1
            if any(b.strip() and not FORWARD.match(b) for b in body):
                found.add(block.group(1).split("::")[0] or "an anonymous namespace")
        else:
            found.add("the global namespace")
            depth = 0
            while i < len(lines):
                depth += lines[i].count("{") - lines[i].count("}")
                i += 1
                if depth <= 0 and (";" in lines[i - 1] or "}" in lines[i - 1]):
                    break
    return found


def namespace_problems(top, files, folders):
    """Folders of the code whose headers declare in more than one namespace."""
    per_folder = {}
    for path in files:
        folder = owner(path, folders)
        if folder and path.endswith(".h"):
            text = open(os.path.join(top, path), encoding="utf-8", errors="replace").read()
            for namespace in declaring_namespaces(text):
                per_folder.setdefault(folder, {}).setdefault(namespace, []).append(path)
    problems = []
    for folder, namespaces in sorted(per_folder.items()):
        if len(namespaces) > 1:
            where = "; ".join(f"{name}: {', '.join(sorted(paths)[:3])}"
                              for name, paths in sorted(namespaces.items()))
            problems.append(f"{folder}: its headers declare in {len(namespaces)} namespaces ({where})")
    return problems


SOURCE_EXTENSIONS = (".cpp", ".cc", ".c", ".h", ".hpp")
CMAKE_CALL = re.compile(r"\b([A-Za-z_]+)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)", re.S)
GTEST_LINK = re.compile(r"\bGTest::|\btessaly_(?:gui_)?test_main\b")


def cmake_calls(text):
    """(command, its arguments as tokens) of each call, comments left out."""
    text = re.sub(r"#[^\n]*", "", text)
    return [(name.lower(), args.split()) for name, args in CMAKE_CALL.findall(text)]


def resolved(token, top, folder):
    """The path of the repository a CMake argument names, or None when it names none."""
    token = token.strip('"').split("=", 1)[-1]
    if "$<" in token or not token:
        return None
    for variable in ("${PROJECT_SOURCE_DIR}", "${CMAKE_SOURCE_DIR}"):
        token = token.replace(variable, top)
    for variable in ("${CMAKE_CURRENT_SOURCE_DIR}", "${CMAKE_CURRENT_LIST_DIR}"):
        token = token.replace(variable, os.path.join(top, folder))
    if "${" in token:
        return None
    path = os.path.normpath(token if os.path.isabs(token) else os.path.join(top, folder, token))
    return os.path.relpath(path, top)


def test_folder(path):
    """The test folder (tests/<name>) that holds `path`, or None."""
    parts = path.split("/")
    return "/".join(parts[:2]) if parts[0] == "tests" and len(parts) > 2 else None


def test_build_problems(top, files):
    """Sources and headers taken from another test folder; GoogleTest programs made past
    tessaly_test()."""
    problems = []
    top = os.path.abspath(top)
    for path in files:
        folder = test_folder(path)
        if folder is None:
            continue
        if os.path.basename(path) == "CMakeLists.txt":
            text = open(os.path.join(top, path), encoding="utf-8").read()
            here = os.path.dirname(path)
            executables = set()
            for command, args in cmake_calls(text):
                if command == "add_executable" and args:
                    executables.add(args[0])
                if command == "target_link_libraries" and args and args[0] in executables:
                    if any(GTEST_LINK.search(arg) for arg in args[1:]):
                        problems.append(f"{path}: {args[0]} is a GoogleTest program made "
                                        "without tessaly_test()")
                taking_headers = command.endswith("include_directories")
                for arg in args:
                    target = resolved(arg, top, here)
                    other = target and test_folder(target + "/")
                    if not other or other == folder or other == "tests/support" and not (
                            target.endswith(SOURCE_EXTENSIONS)):
                        continue
                    if target.endswith(SOURCE_EXTENSIONS):
                        problems.append(f"{path}: compiles {target}, a file of {other}")
                    elif taking_headers:
                        problems.append(f"{path}: takes the headers of {other}")
        elif path.endswith(SOURCE_EXTENSIONS):
            text = open(os.path.join(top, path), encoding="utf-8", errors="replace").read()
            for kind, header in INCLUDE.findall(text):
                target = os.path.normpath(os.path.join(os.path.dirname(path), header))
                other = test_folder(target)
                if kind == '"' and header.startswith("../") and other and other != folder:
                    problems.append(f"{path}: includes {header}, a file of {other}")
    return problems


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    top = sys.argv[1]
    problems = []
    doc = open(os.path.join(top, "docs", "ARCHITECTURE.md"), encoding="utf-8").read()
    files = tracked_files(top)

    top_rows = table_rows(section(doc, "The repository"))
    code_rows = table_rows(section(doc, "Folders of the code"))
    named_top = {name for name, _ in top_rows}
    floors, allowed = {}, {}
    for name, cells in code_rows:
        if len(cells) != 3 or not cells[0].isdigit():
            problems.append(f"ARCHITECTURE.md: the row of {name} wants | floor | job | may include |")
            continue
        floors[name] = int(cells[0])
        allowed[name] = set(NAMED.findall(cells[2]))

    for name in sorted(named_top | set(floors)):
        if not os.path.isdir(os.path.join(top, name)):
            problems.append(f"ARCHITECTURE.md names {name}, which does not exist")
    present_top = {p.split("/")[0] for p in files if "/" in p}
    for name in sorted(present_top - named_top):
        problems.append(f"top-level folder {name} is not in ARCHITECTURE.md (The repository)")
    for name in sorted(code_folders(files) - set(floors)):
        problems.append(f"{name} is not in ARCHITECTURE.md (Folders of the code)")

    for name, targets in sorted(allowed.items()):
        for target in sorted(targets):
            if target not in floors:
                problems.append(f"{name} may include {target}, which is not a folder of the table")
            elif floors[target] > floors[name]:
                problems.append(f"{name} (floor {floors[name]}) may include {target}, "
                                f"a higher floor ({floors[target]})")
    ring = circle(allowed)
    if ring:
        problems.append(f"the folders that may include each other go round in a circle at {ring}")

    for path in files:
        if not path.endswith((".h", ".cpp")):
            continue
        folder = owner(path, floors)
        if folder is None:
            continue
        text = open(os.path.join(top, path), encoding="utf-8", errors="replace").read()
        for kind, header in INCLUDE.findall(text):
            if folder == "src/platform/jet" and kind == "<" and re.match(r"Q[A-Za-z]", header):
                problems.append(f"{path}: the engine includes Qt ({header})")
            if kind != '"' or "/" not in header:
                continue
            target = owner("src/" + header, floors)
            if target and target != folder and target not in allowed.get(folder, set()):
                problems.append(f"{path}: includes {header}, but {folder} may not include {target}")

    tests_readme = os.path.join(top, "tests", "README.md")
    readme = open(tests_readme, encoding="utf-8").read() if os.path.exists(tests_readme) else ""
    test_folders = {p.split("/")[1] for p in files if p.startswith("tests/") and p.count("/") > 1}
    for name in sorted(test_folders):
        if f"`{name}`" not in readme and f"`{name}/`" not in readme:
            problems.append(f"tests/{name} is not named in tests/README.md")

    problems += namespace_problems(top, files, floors)
    problems += test_build_problems(top, files)

    for problem in problems:
        print(problem)
    print(f"{len(floors)} code folders, {len(named_top)} top-level folders checked; "
          f"{len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
