#!/usr/bin/env python3
"""The inputs of each source's lint, as one digest a source.

  scripts/lint-inputs.py DATABASE SOURCE_DIR BUILD_DIR PATTERN TOOL_VERSION

For every entry of the compile database DATABASE whose file matches the
regular expression PATTERN, prints "FILE DIGEST", FILE relative to
SOURCE_DIR. The digest covers all that clang-tidy's findings on the file
depend on: its compile command, every file the compile read (the file, the
project's headers and the system's, as the build's dependency file lists
them, or Ninja's record of them where Ninja built it, each by its contents), every .clang-tidy of the tree and the version of
clang-tidy (TOOL_VERSION). Paths inside the source and the build folders are
written relative to them, so that another checkout of the same commit gives
the same digests. A source whose object has no dependency file yet gets "-",
which matches no record.
"""
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys


def main():
    database, source_dir, build_dir, pattern, tool_version = sys.argv[1:6]
    source_dir = os.path.realpath(source_dir)
    build_dir = os.path.realpath(build_dir)
    wanted = re.compile(pattern)

    def relative(text):
        # The build folder lies inside the source folder: it goes first.
        return text.replace(build_dir, "@BUILD@").replace(source_dir, "@SOURCE@")

    contents_digests = {}

    def contents_digest(path):
        if path not in contents_digests:
            try:
                with open(path, "rb") as file:
                    contents_digests[path] = hashlib.sha256(file.read()).hexdigest()
            except OSError:
                contents_digests[path] = "missing"
        return contents_digests[path]

    shared = hashlib.sha256(tool_version.encode())
    for folder, subfolders, files in os.walk(source_dir):
        subfolders[:] = sorted(d for d in subfolders if d not in (".git", "build"))
        if ".clang-tidy" in files:
            path = os.path.join(folder, ".clang-tidy")
            shared.update(f"{relative(path)} {contents_digest(path)}\n".encode())

    with open(database, encoding="utf-8") as file:
        entries = json.load(file)
    ninja_deps = read_ninja_deps(build_dir)
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if not wanted.search(path):
            continue
        command = entry.get("arguments") or shlex.split(entry["command"])
        print(os.path.relpath(path, source_dir), digest_of(entry, command, shared, relative,
                                                             contents_digest, ninja_deps))


def read_ninja_deps(build_dir):
    """Ninja keeps what each compile read in its own log rather than in
    dependency files: {object path as the build wrote it: [files]}."""
    if not os.path.exists(os.path.join(build_dir, ".ninja_deps")):
        return {}
    listing = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"], check=True,
                             capture_output=True, text=True).stdout
    deps, current = {}, None
    for line in listing.splitlines():
        if not line.strip():
            current = None
        elif not line[0].isspace():
            # "OBJECT: #deps N, deps mtime M (VALID)"; a stale record is no record.
            name, _, state = line.rpartition(": #deps ")
            current = deps.setdefault(name, []) if state.endswith("(VALID)") else None
        elif current is not None:
            current.append(os.path.realpath(os.path.join(build_dir, line.strip())))
    return deps


def depended_on(entry, command, ninja_deps):
    """The files that the compile read, from its dependency file, or None."""
    if "-o" not in command:
        return None
    output = command[command.index("-o") + 1]
    if output in ninja_deps:
        return ninja_deps[output]
    try:
        with open(os.path.join(entry["directory"], output + ".d"), encoding="utf-8") as file:
            text = file.read()
    except OSError:
        return None
    # "target: dependency dependency \\\n dependency ...", spaces in a name
    # escaped with a backslash.
    text = text.split(":", 1)[1].replace("\\\n", " ")
    names = re.findall(r"(?:\\ |[^\s])+", text)
    return [os.path.realpath(os.path.join(entry["directory"], name.replace("\\ ", " ")))
            for name in names]


def digest_of(entry, command, shared, relative, contents_digest, ninja_deps):
    files = depended_on(entry, command, ninja_deps)
    if files is None:
        return "-"
    digest = shared.copy()
    digest.update(relative(" ".join(command)).encode() + b"\n")
    for path in files:
        digest.update(f"{relative(path)} {contents_digest(path)}\n".encode())
    return digest.hexdigest()


if __name__ == "__main__":
    main()
