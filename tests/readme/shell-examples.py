#!/usr/bin/env python3
"""Runs every shell example of the pages as a user at the root of a fresh
checkout would type it, with the built programs on PATH.

The examples are the fenced blocks marked ```sh in README.md, CONTRIBUTING.md,
bench/README.md and docs/*.md, and the .EX blocks of the manual pages'
EXAMPLES sections. Plain ``` blocks (a display, Windows, a package install,
output) are not run. Each example runs on its own, in a folder that holds a
copy of docs/examples and a ./run that starts the built runner as ./run does
once it has built, with a home folder of its own (so a settings file, a
simulator database and a serial number ledger of its own), no display and no
TAVORELIX_ variable but those the example sets.

An example passes when each of its commands exits as the page says: 0, or
the status N that a comment "# exits N" on the command's last line gives.

Usage: shell-examples.py SOURCE_DIR BIN_DIR WORK_DIR [--list] [NAME...]
where NAME is a part of an example's name (PAGE:LINE) to run only those.
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

PAGES = ["README.md", "CONTRIBUTING.md", "bench/README.md", "docs/*.md"]
MANUAL_PAGES = "docs/man/*.1"
EXIT_MARKER = re.compile(r"#.*\bexits ([0-9]+)\b")
# An example presses a few commands; the slowest polls for a few seconds.
TIME_LIMIT_SECONDS = 300
WORKERS = 3


class Example:
    def __init__(self, page, line, text):
        self.page = page
        self.line = line
        self.text = text

    @property
    def name(self):
        return f"{self.page}:{self.line}"


def markdown_examples(source, page):
    examples = []
    lines = (source / page).read_text(encoding="utf-8").split("\n")
    fence = re.compile(r"^(\s*)(`{3,}|~{3,})\s*(\S*)")
    i = 0
    while i < len(lines):
        opening = fence.match(lines[i])
        if not opening:
            i += 1
            continue
        indent, marks, info = opening.groups()
        start = i + 1
        i += 1
        body = []
        while i < len(lines) and not re.match(r"^\s*" + re.escape(marks[0]) + "{%d,}\\s*$" %
                                              len(marks), lines[i]):
            body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i])
            i += 1
        i += 1  # the closing fence
        if info == "sh":
            examples.append(Example(page, start, "\n".join(body) + "\n"))
    return examples


ROFF_ESCAPES = [("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\(ga", "`"), ("\\(ti", "~"),
                ("\\&", ""), ("\\|", ""), ("\\e", "\\")]


def unescape_roff(line):
    out = ""
    i = 0
    while i < len(line):
        for escape, text in ROFF_ESCAPES:
            if line.startswith(escape, i):
                out += text
                i += len(escape)
                break
        else:
            out += line[i]
            i += 1
    return out


def manual_page_examples(source, page):
    examples = []
    lines = (source / page).read_text(encoding="utf-8").split("\n")
    section = ""
    body = None
    for number, line in enumerate(lines, 1):
        if line.startswith(".SH"):
            section = line[3:].strip().strip('"')
        elif section == "EXAMPLES" and line.startswith(".EX"):
            body, start = [], number + 1
        elif body is not None and line.startswith(".EE"):
            examples.append(Example(page, start, "\n".join(body) + "\n"))
            body = None
        elif body is not None and not line.startswith('.\\"'):
            body.append(unescape_roff(line))
    return examples


def all_examples(source):
    examples = []
    for pattern in PAGES:
        for path in sorted(source.glob(pattern)):
            examples += markdown_examples(source, str(path.relative_to(source)))
    for path in sorted(source.glob(MANUAL_PAGES)):
        examples += manual_page_examples(source, str(path.relative_to(source)))
    return examples


def script_of(example):
    """The example as a bash script that stops at the first command that does
    not exit as documented, tracing each command for the log."""
    script = ["set -eo pipefail", "PS4='+ '", "set -x"]
    command = []
    for line in example.text.split("\n"):
        command.append(line)
        if line.endswith("\\"):
            continue
        marker = EXIT_MARKER.search(line)
        if marker:
            expected = marker.group(1)
            script += ["set +e"] + command + [
                "__status=$?", "set -e",
                f'[ "$__status" -eq {expected} ] || {{ echo "exited $__status, '
                f'the page says {expected}" >&2; exit 1; }}']
        else:
            script += command
        command = []
    return "\n".join(script + command) + "\n"


RUN_SCRIPT = """#!/bin/sh
# ./run once it has built: --cli starts the runner, by default pressing
# getVersion and merchantScanPay. The window needs a display, which the
# examples run here do not have.
if [ "${1:-}" != --cli ]; then
  echo "run: only ./run --cli can be tried here" >&2
  exit 1
fi
shift
[ $# -eq 0 ] && set -- getVersion merchantScanPay
exec tavoRelixCli "$@"
"""


def environment_for(folder, bin_dir):
    env = {key: value for key, value in os.environ.items()
           if not key.startswith("TAVORELIX_") and not key.startswith("XDG_")
           and key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env["HOME"] = str(folder / "home")
    env["PATH"] = f"{bin_dir}:{os.environ.get('PATH', '/usr/bin:/bin')}"
    return env


def run_example(example, source, bin_dir, work):
    folder = work / re.sub(r"[^A-Za-z0-9.]+", "-", example.name)
    shutil.rmtree(folder, ignore_errors=True)
    checkout = folder / "checkout"
    (folder / "home").mkdir(parents=True)
    shutil.copytree(source / "docs" / "examples", checkout / "docs" / "examples")
    (checkout / "run").write_text(RUN_SCRIPT)
    (checkout / "run").chmod(0o755)
    script = folder / "example.sh"
    script.write_text(script_of(example))
    began = time.monotonic()
    try:
        done = subprocess.run(["bash", str(script)], cwd=checkout,
                              env=environment_for(folder, bin_dir), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=TIME_LIMIT_SECONDS)
        output = done.stdout.decode("utf-8", "replace")
        passed = done.returncode == 0
        if not passed:
            output += f"\n(the example exited {done.returncode})\n"
    except subprocess.TimeoutExpired as expired:
        output = (expired.stdout or b"").decode("utf-8", "replace")
        output += f"\n(the example did not end within {TIME_LIMIT_SECONDS} s)\n"
        passed = False
    return passed, time.monotonic() - began, output


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    source, bin_dir, work = Path(argv[1]).resolve(), Path(argv[2]).resolve(), Path(argv[3])
    rest = argv[4:]
    examples = all_examples(source)
    if "--list" in rest:
        for example in examples:
            print(f"{example.name}\n{example.text}")
        return 0
    if rest:
        examples = [e for e in examples if any(part in e.name for part in rest)]
    if not examples:
        print("FAIL: no ```sh block or manual page example found", file=sys.stderr)
        return 1
    work = work.resolve()
    work.mkdir(parents=True, exist_ok=True)
    failed = []
    with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        futures = {pool.submit(run_example, e, source, bin_dir, work): e for e in examples}
        for future in concurrent.futures.as_completed(futures):
            example = futures[future]
            passed, seconds, output = future.result()
            print(f"{'passed' if passed else 'FAILED'}: {example.name} ({seconds:.1f} s)",
                  flush=True)
            if not passed:
                failed.append(example.name)
                print("  " + example.text.rstrip("\n").replace("\n", "\n  "))
                print("  output:\n    " + output.rstrip("\n").replace("\n", "\n    "), flush=True)
    print(f"{len(examples) - len(failed)} of {len(examples)} examples ran as the pages say")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
