#!/usr/bin/python3
"""How long headless Chromium takes to open the HTML report of a long run,
and how large the report is.

Usage: bench/html-report.py [BUILD_DIR] [STEPS]   (build/default, 10000)

Runs one scenario of STEPS steps against the stand-in library (every 50th
step fails an expectation, so its evidence is on the page, open), writes
its --html page, then opens the page six times in one headless Chromium
through the DevTools protocol: from the navigation to the load event, and
to the first frame drawn after it. Prints the page's size, the first (cold)
opening, and the median and slowest of the five after it. Not a test: nothing here passes or fails on a time."""

import json
import os
import runpy
import statistics
import subprocess
import sys
import tempfile
import time
import types

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TIMES = 6  # the first is the cold one, told on its own


def load_browser():
    # The test's DevTools client, whose file name is no module name.
    return types.SimpleNamespace(
        **runpy.run_path(os.path.join(ROOT, "tests", "report", "html-in-chromium.py")))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build",
                                                                              "default"))
    steps = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    cli = os.path.join(build, "bin", "tavoRelixCli")
    chromium = load_browser()
    program = chromium.chromium_program()
    if program is None:
        print("html-report: chromium is missing (Debian's chromium package)", file=sys.stderr)
        return 1
    work = tempfile.mkdtemp(prefix="html-report-bench-")
    scenario = os.path.join(work, "long.json")
    with open(scenario, "w", encoding="utf-8") as file:
        json.dump({"name": f"{steps} steps", "steps": [
            {"name": f"step {i}", "press": "getVersionA" if i % 2 else "getVersion",
             "expect": {"version": "0.0" if i % 50 == 49 else "1.0.0.1"}}
            for i in range(steps)]}, file)
    page = os.path.join(work, "long.html")
    started = time.monotonic()
    run = subprocess.run([cli, "--isolation", "none", "--scenario", scenario, "--html", page],
                         env=dict(os.environ, TAVORELIX_SIM_DB=":memory:"),
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=False)
    ran = time.monotonic() - started
    totals = run.stderr.strip().splitlines()[-1] if run.stderr.strip() else "no totals"
    if run.returncode not in (0, 3) or not os.path.exists(page):
        print(run.stderr, file=sys.stderr)
        return 1

    browser = chromium.Browser(program, os.path.join(work, "profile"))
    loads, frames = [], []
    try:
        for domain in ("Page", "Runtime"):
            browser.call(domain + ".enable")
        for _ in range(TIMES):
            browser.call("Page.navigate", url="about:blank")
            browser.wait_for("Page.loadEventFired")
            browser.events.clear()
            begun = time.monotonic()
            browser.call("Page.navigate", url="file://" + page)
            browser.wait_for("Page.loadEventFired", seconds=300)
            loads.append(time.monotonic() - begun)
            browser.value("new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)))",
                          awaited=True)
            frames.append(time.monotonic() - begun)
    finally:
        browser.close()

    size = os.path.getsize(page)
    print(f"steps: {steps} ({totals}); the runner took {ran:.1f} s")
    print(f"page: {size} bytes ({size / 1048576:.1f} MiB)")
    for what, times in (("load event", loads), ("first frame after it", frames)):
        warm = times[1:]
        print(f"{what}: cold {times[0] * 1000:.0f} ms; then median "
              f"{statistics.median(warm) * 1000:.0f} ms, slowest {max(warm) * 1000:.0f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
