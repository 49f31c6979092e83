#!/usr/bin/python3
"""The runner's HTML reports opened in headless Chromium, watched through the
DevTools protocol: the totals and a failed step are in the page, a soak's
verdicts and charts and an exploration's shrunk case in theirs, the console
has no error (a Content-Security-Policy refusal is one), no request leaves
the page, and an answer holding markup shows as text and runs nothing.

Usage: html-in-chromium.py CLI WORK_DIR
Exits 77 (skipped) only when chromium is missing."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIPPED = 77
HOSTILE = "</script><img src=x onerror=alert(1)>"
DEVICE_KEY = "k3y-that-must-never-show-0123456789"


def chromium_program():
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    return None


class Browser:
    """Headless Chromium with one page, its events kept as they come."""

    def __init__(self, program, profile):
        import websocket  # python3-websocket

        self.process = subprocess.Popen(
            [program, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--no-default-browser-check", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--remote-debugging-port=0",
             "--user-data-dir=" + profile, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(profile, "DevToolsActivePort")
        deadline = time.monotonic() + 60
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("chromium did not open its DevTools port")
            time.sleep(0.05)
        with open(port_file, encoding="ascii") as file:
            port = int(file.readline())
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=30) as reply:
            pages = [t for t in json.load(reply) if t["type"] == "page"]
        self.socket = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=60)
        self.next_id = 0
        self.events = []

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self.events.append(message)

    def wait_for(self, method, seconds=60):
        deadline = time.monotonic() + seconds
        seen = 0
        while time.monotonic() < deadline:
            for event in self.events[seen:]:
                if event.get("method") == method:
                    return event
            seen = len(self.events)
            self.events.append(json.loads(self.socket.recv()))
        raise RuntimeError(f"no {method} within {seconds} s")

    def open(self, path):
        self.events.clear()
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.call(domain + ".enable")
        self.call("Page.navigate", url="file://" + os.path.abspath(path))
        self.wait_for("Page.loadEventFired")
        # Whatever the page's script or an injected one would do on load has
        # had its turn once an evaluation comes back after it.
        self.value("new Promise(r => setTimeout(r, 300))", awaited=True)

    def value(self, expression, awaited=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=awaited)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def close(self):
        try:
            self.socket.close()
        finally:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def problems_of(browser, page):
    """What the page did that it must not: errors, requests, dialogs."""
    problems = []
    document = "file://" + os.path.abspath(page)
    for event in browser.events:
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            problems.append(f"console error: {params.get('args')}")
        elif method == "Runtime.exceptionThrown":
            problems.append(f"exception: {params['exceptionDetails'].get('text')}")
        elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
            problems.append(f"console error: {params['entry'].get('text')}")
        elif method == "Network.requestWillBeSent" and params["request"]["url"] != document:
            problems.append(f"request: {params['request']['url']}")
        elif method == "Page.javascriptDialogOpening":
            problems.append(f"a dialog opened: {params.get('message')}")
    return problems


class Checks:
    def __init__(self):
        self.failures = []

    def that(self, holds, what):
        print(("ok   " if holds else "FAIL ") + what)
        if not holds:
            self.failures.append(what)


def run(cli, arguments, work, env):
    completed = subprocess.run([cli, *arguments], cwd=work, env=env, capture_output=True,
                               text=True, timeout=300)
    return completed.returncode, completed.stderr


def main():
    cli, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    program = chromium_program()
    if program is None:
        print("SKIP: chromium is missing (Debian's chromium package); the HTML report was not "
              "opened in a browser")
        return SKIPPED
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    answers = os.path.join(work, "answers")
    os.makedirs(answers)
    # The narrow version entry answers markup and the device key; its
    # expectation fails, so the page shows the answer and the values found.
    with open(os.path.join(answers, "getVersionA.answer"), "w", encoding="ascii") as file:
        json.dump({"resultCode": "1", "resultMsg": HOSTILE, "echo": DEVICE_KEY}, file)
    scenario = os.path.join(work, "hostile.json")
    with open(scenario, "w", encoding="utf-8") as file:
        json.dump({"name": "a <b>hostile</b> run",
                   "steps": [{"name": "version", "press": "getVersion"},
                             {"name": "markup in the answer", "press": "getVersionA",
                              "expect": {"resultCode": "0", "resultMsg": HOSTILE}},
                             {"name": "after it", "press": "getVersion"}]}, file)
    env = dict(os.environ, TAVORELIX_SIM_DB=":memory:", TAVORELIX_SIM_ANSWERS=answers)
    check = Checks()

    scenario_page = os.path.join(work, "scenario.html")
    status, err = run(cli, ["--scenario", scenario, "--set", "devKey=" + DEVICE_KEY,
                            "--html", scenario_page], work, env)
    check.that(status == 3, f"a run with a failed step exits 3 (it exited {status}: {err})")
    check_page = os.path.join(work, "check.html")
    check_env = dict(env)
    del check_env["TAVORELIX_SIM_ANSWERS"]
    status, err = run(cli, ["--check-library", "--html", check_page], work, check_env)
    check.that(status in (0, 3), f"the library check ran (it exited {status}: {err})")
    soak_page = os.path.join(work, "soak.html")
    status, err = run(cli, ["--soak", "--count", "1000", "getVersion", "--html", soak_page],
                      work, check_env)
    check.that(status == 0, f"the soak ran clean (it exited {status}: {err})")
    # An amount of 1000 or more fails: the exploration shrinks to exactly 1000.
    explored = os.path.join(work, "explored.json")
    with open(explored, "w", encoding="utf-8") as file:
        json.dump({"name": "amounts <i>under</i> 1000", "vars": {"x": {"int": [0, 1000000000]}},
                   "steps": [{"name": "check", "fields": {"paymentAmount": "{{x}}"},
                              "expect": {"@paymentAmount": {"<": "1000"}}}]}, file)
    explore_page = os.path.join(work, "explore.html")
    status, err = run(cli, ["--scenario", explored, "--explore", "100", "--seed", "5",
                            "--html", explore_page], work, check_env)
    check.that(status == 3, f"the exploration found its failing case (it exited {status}: {err})")

    with open(scenario_page, encoding="utf-8") as file:
        page_text = file.read()
    check.that(DEVICE_KEY not in page_text, "the device key is masked on the page")
    check.that(HOSTILE not in page_text, "the answer's markup is escaped in the page's source")

    profile = tempfile.mkdtemp(prefix="profile-", dir=work)
    browser = Browser(program, profile)
    try:
        browser.open(scenario_page)
        problems = problems_of(browser, scenario_page)
        check.that(not problems, f"the scenario page loads with no error or request: {problems}")
        totals = browser.value("document.querySelector('#totals .totals').textContent")
        check.that(totals == "2 passed, 1 failed, 0 skipped in 1 run",
                   f"the totals are in the page: {totals!r}")
        failed = browser.value(
            "Array.from(document.querySelectorAll('details.step.failed'))"
            ".map(d => [d.open, d.querySelector('.name').textContent])")
        check.that(failed == [[True, "markup in the answer"]],
                   f"the failed step is there, open: {failed!r}")
        answer = browser.value("document.querySelector('details.step.failed pre.answer')"
                               ".textContent")
        check.that(answer is not None and HOSTILE in answer,
                   "the answer's markup shows as text in the failed step")
        cells = browser.value(
            "Array.from(document.querySelectorAll('details.step.failed table td'))"
            ".map(c => c.textContent)")
        check.that(cells is not None and f'"{HOSTILE}"' in cells and HOSTILE in cells,
                   "the expectation's expected and actual values show as text")
        check.that(browser.value("document.images.length") == 0, "the page holds no image")
        check.that(browser.value("document.scripts.length") == 1,
                   "the page holds its own script only")
        check.that(browser.value("document.getElementById('tools').hidden") is False,
                   "the page's own script ran (its buttons show)")
        check.that(browser.value("document.querySelectorAll('svg.chart rect.bar').length") == 3,
                   "the chart draws a bar per step")
        check.that(DEVICE_KEY not in browser.value("document.body.textContent"),
                   "the device key is masked in the page's text")

        browser.open(check_page)
        problems = problems_of(browser, check_page)
        check.that(not problems, f"the check's page loads with no error or request: {problems}")
        totals = browser.value("document.querySelector('#totals .totals').textContent")
        check.that(totals is not None and totals.startswith("105 checks: "),
                   f"the check's totals are in the page: {totals!r}")

        browser.open(soak_page)
        problems = problems_of(browser, soak_page)
        check.that(not problems, f"the soak's page loads with no error or request: {problems}")
        verdicts = browser.value(
            "Array.from(document.querySelectorAll('#verdicts tbody tr'))"
            ".map(r => r.cells[0].textContent)")
        check.that(verdicts == ["memory", "handles", "threads", "slowdown getVersion", "faults"],
                   f"the soak's verdicts are in the page: {verdicts!r}")
        charts = browser.value("document.querySelectorAll('#host svg.chart polyline').length")
        check.that(charts == 4, f"the host's four measures are charted: {charts!r}")
        bars = browser.value("document.querySelectorAll('#latency svg.chart rect.bar').length")
        check.that(bars == 20, f"getVersion's latency histogram has its bins: {bars!r}")

        browser.open(explore_page)
        problems = problems_of(browser, explore_page)
        check.that(not problems,
                   f"the exploration's page loads with no error or request: {problems}")
        name = browser.value("document.querySelector('#explored h3').textContent")
        check.that(name == "amounts <i>under</i> 1000",
                   f"the scenario's name shows as text: {name!r}")
        smallest = browser.value(
            "Array.from(document.querySelectorAll('#explored div.case'))"
            ".map(c => c.querySelector('td.value').textContent)")
        check.that(smallest is not None and len(smallest) == 2 and smallest[1] == "1000",
                   f"the case as drawn and as shrunk to 1000: {smallest!r}")
        failed = browser.value(
            "Array.from(document.querySelectorAll('#explored details.step.failed'))"
            ".map(d => d.open)")
        check.that(failed == [True], f"the smallest case's failed step is open: {failed!r}")
    finally:
        browser.close()
    if check.failures:
        print(f"{len(check.failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
