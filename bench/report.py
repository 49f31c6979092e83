#!/usr/bin/env python3
"""Turns the benchmark figures into the performance table (ratios against the
named peers, all from one run) and the throughput plot.
Usage: report.py CONVERSIONS.json SIMULATOR.json PRESSES.json PLOT.png [WINDOW.xml...]
(the window benchmark's QTest results, any number of runs; none when it was skipped)"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

conversions = json.load(open(sys.argv[1]))["benchmarks"]
conversions += json.load(open(sys.argv[2]))["benchmarks"]
presses = json.load(open(sys.argv[3]))
plot = sys.argv[4]
window_runs = sys.argv[5:]

# name -> CPU nanoseconds per call; a peer's best of a fresh and a reused buffer.
times = {}
for run in conversions:
    if run.get("error_occurred") or run.get("run_type") == "aggregate":
        continue
    # Commits wait for the disk: their figure is the elapsed time.
    clock = "real_time" if run["name"].startswith("simulator/") else "cpu_time"
    ns = run[clock] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
    parts = run["name"].replace("/real_time", "").split("/")
    key = "/".join(parts[:-1]) if parts[0] == "conversion" else "/".join(parts)
    times[key] = min(times.get(key, ns), ns)

PEERS = [("icu", "ICU windows-936-2000"), ("iconv", "glibc iconv CP936"),
         ("encoding_rs", "encoding_rs (fast-gb-hanzi-encode)"), ("copy", "copying the result's bytes")]


def figure(text, size, direction, peer):
    return times.get("conversion/%s/%s/%s/%s" % (text, size, direction, peer))


def fmt(ns, unit):
    if ns is None:
        return "n/a"
    return "%.1f" % (ns / 1e6) if unit == "ms" else "%.0f" % ns


print("## Conversions (CPU time; ratio = peer's time / ours)\n")
for text, size, label, unit in (("mixed", "16MiB", "16 MiB of UTF-16 mixed text (60% hanzi in runs)", "ms"),
                                ("ascii", "16Mi", "ASCII, 16 Mi characters", "ms"),
                                ("member", "200B", "a 200-byte member, per call", "ns")):
    print("| %s, %s | to code page 936 | ratio | from code page 936 | ratio |" % (label, unit))
    print("|---|---|---|---|---|")
    ours = [figure(text, size, d, "ours") for d in ("to936", "from936")]
    print("| ours | %s | 1.00 | %s | 1.00 |" % (fmt(ours[0], unit), fmt(ours[1], unit)))
    for peer, name in PEERS:
        if text == "member" and peer == "copy":
            continue
        row = [figure(text, size, d, peer) for d in ("to936", "from936")]
        if row[0] is None and row[1] is None:
            print("| %s | skipped | | skipped | |" % name)
            continue
        ratios = ["%.2f" % (r / o) if r and o else "n/a" for r, o in zip(row, ours)]
        print("| %s | %s | %s | %s | %s |" % (name, fmt(row[0], unit), ratios[0],
                                             fmt(row[1], unit), ratios[1]))
    print()

print("## Whole presses through the runner (best of three; ratio = ours / iconv of the same file)\n")
print("| case | command | seconds | × iconv | peak memory × size |")
print("|---|---|---|---|---|")
for p in presses:
    what = "%s of %.0f MiB" % (p["case"], p["size"] / 2**20)
    ratio = p["seconds"] / p["peer_seconds"] if p["peer_seconds"] else float("nan")
    print("| %s | %s | %.3f | %.1f | %.1f |" % (what, p["command"], p["seconds"], ratio,
                                                p["peak"] / p["size"]))
small = {p["command"]: p for p in presses if p["case"] == "field" and p["size"] == 2**20}
large = {p["command"]: p for p in presses if p["case"] == "field" and p["size"] == 64 * 2**20}
for command in small:
    if command in large and small[command]["seconds"]:
        print("\n%s: 64 MiB takes %.0f× the time of 1 MiB (64× is linear)" %
              (command, large[command]["seconds"] / small[command]["seconds"]), end="")
print("\n")

print("## The styled writer (ratio = JsonCpp's StyledWriter's time / ours)\n")
print("| document | ours, µs | StyledWriter, µs | ratio |")
print("|---|---|---|---|")
for doc, label in (("request", "14-member request"), ("request-1MiB", "with a 1 MiB member")):
    ours = times.get("writer/%s/ours" % doc)
    peer = times.get("writer/%s/jsoncpp" % doc)
    if ours and peer:
        print("| %s | %.1f | %.1f | %.2f |" % (label, ours / 1e3, peer / 1e3, peer / ours))
print()

print("## The simulator (commits per second; ratio = ours / bare SQLite with the same pragmas)\n")
ours = times.get("simulator/commits/ours")
bare = times.get("simulator/commits/sqlite")
if ours and bare:
    print("| ours | bare SQLite | ratio |\n|---|---|---|")
    print("| %.0f | %.0f | %.2f |\n" % (1e9 / ours, 1e9 / bare, bare / ours))

# The window: QTest's wall-clock milliseconds per round, or CPU nanoseconds
# (Linux's task clock, metric "Events"), best of the runs.
# Typing beside a big answer is compared with typing beside a small one in
# the same run, so that a run slowed by the rest of the machine slows both;
# the ratio shown is the median of the runs' ratios.
window = {}
typing_ratios = {}
for path in window_runs:
    run = {}
    for function in ElementTree.parse(path).getroot().iter("TestFunction"):
        for result in function.iter("BenchmarkResult"):
            name = function.get("name")
            if result.get("metric") == "Events":
                run[(name + "/cpu", result.get("tag"))] = float(result.get("value")) / 1e6
            else:
                run[(name, result.get("tag"))] = float(result.get("value"))
    for key, value in run.items():
        window[key] = min(window.get(key, value), value)
    small = run.get(("typeInAnotherField", "small"))
    for tag in ("16MiB-styled", "16MiB-one-line"):
        big = run.get(("typeInAnotherField", tag))
        if small and big:
            typing_ratios.setdefault(tag, []).append(big / small)
if window:
    print("## The window (best of the runs; the goal: shown within 1 s, typing not slowed)\n")
    print("| the output box shows | elapsed, ms | × the 1 s goal | CPU, ms | × the 1 s goal |"
          "\n|---|---|---|---|---|")
    for tag, label in (("16MiB-styled", "an answer of 16 MiB, styled, one member a line"),
                       ("16MiB-one-line", "an answer of 16 MiB, all on one line")):
        ms = window.get(("showAnswer", tag))
        cpu = window.get(("showAnswer/cpu", tag))
        if ms is not None:
            print("| %s | %.0f | %.2f | %s | %s |" % (
                label, ms, ms / 1000, "%.0f" % cpu if cpu else "skipped",
                "%.2f" % (cpu / 1000) if cpu else ""))
    print("\n| typing 8 characters and 8 backspaces in a field, with the output box showing | ms |"
          "\n|---|---|")
    typing_rows = (("small", "a small answer"), ("16MiB-styled", "16 MiB, styled"),
                   ("16MiB-one-line", "16 MiB, all on one line"))
    for tag, label in typing_rows:
        ms = window.get(("typeInAnotherField", tag))
        if ms is not None:
            print("| %s | %.2f |" % (label, ms))
    for tag, label in typing_rows[1:]:
        ratios = sorted(typing_ratios.get(tag, []))
        if ratios:
            print("\nTyping beside 16 MiB, %s, takes %.2f× the time beside a small answer (the "
                  "median of %d runs' ratios; 1.00 is not slowed)"
                  % (label.split(", ", 1)[1], ratios[len(ratios) // 2], len(ratios)))
    print()

# Throughput against size, MB/s of UTF-16 input (to) or code page 936 input (from).
sizes = ["1KiB", "16KiB", "256KiB", "4MiB", "64MiB"]
peers = ["ours", "icu", "iconv", "encoding_rs"]
data = tempfile.NamedTemporaryFile("w", suffix=".dat", delete=False)
units = {}
for run in conversions:
    parts = run["name"].split("/")
    if parts[0] == "conversion" and parts[1] == "sweep" and run.get("units"):
        units[(parts[2], parts[3])] = run.get("units")
for direction in ("to936", "from936"):
    for size in sizes:
        row = [str(sizes.index(size))]
        for peer in peers:
            ns = figure("sweep", size, direction, peer)
            n = units.get((size, direction))
            width = 2 if direction == "to936" else 1
            row.append("%.1f" % (n * width / ns * 1e3) if ns and n else "NaN")
        data.write(" ".join(row) + "\n")
    data.write("\n\n")
data.close()
if shutil.which("gnuplot"):
    os.makedirs(os.path.dirname(plot) or ".", exist_ok=True)
    labels = ", ".join('"%s" %d' % (s, i) for i, s in enumerate(sizes))
    curves = []
    for index, direction in enumerate(("to code page 936", "from code page 936")):
        for column, peer in enumerate(peers):
            curves.append("'%s' index %d using 1:%d with linespoints lw 2 dt %d title '%s, %s'" %
                          (data.name, index, column + 2, index + 1, peer, direction))
    script = """set terminal pngcairo noenhanced size 1000,600
set output '%s'
set title 'Conversion throughput against text size (mixed text, 60%% hanzi)'
set xlabel 'input size'
set ylabel 'MB of input per second'
set xtics (%s)
set logscale y
set grid
set key outside right
plot %s
""" % (plot, labels, ", ".join(curves))
    subprocess.run(["gnuplot"], input=script.encode(), check=True)
    print("Plot: %s" % plot)
else:
    print("Plot: skipped (needs gnuplot)")
os.unlink(data.name) if not os.environ.get("TAVO_BENCH_KEEP") else print(data.name)
