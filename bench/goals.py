#!/usr/bin/env python3
"""What users wait for, each beside its goal, all measured in this one run:
a hosted one-shot run beside the same run inside the runner, a scenario step
and a host round trip beside a bare call, the window mapped beside a plain Qt
dialog, and the conversions per call beside the fastest peer.

The machine may be shared: every pair is taken in turns (A, B, A, B, ...)
so that load that comes and goes slows both sides alike, and each figure is
the median of the pairs. Processes are measured in CPU time (user and
system, the runner's and the host's together) as well as elapsed time; the
verdict reads the CPU time, which other people's work disturbs least.

Usage: goals.py BUILD_DIR WORKDIR [--builds]
Prints the table (Markdown) on standard output and writes goals.json in
WORKDIR. With --builds it also times a fresh clone's first `./run --cli
getVersion` three ways (slow: three whole builds)."""
import base64
import json
import os
import platform
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BUILD, WORK = sys.argv[1:3]
BUILDS = "--builds" in sys.argv[3:]
BIN = os.path.join(BUILD, "bin")
CLI = os.path.join(BIN, "tavoRelixCli")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
rows = []  # (what, measured, goal, ratio, met)


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(command, env=None, cwd=None):
    """Elapsed and CPU seconds of one whole process and what it waited for
    (its children, the host among them, count in its CPU time)."""
    cpu = children_cpu()
    start = time.perf_counter()
    subprocess.run(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start, children_cpu() - cpu


def pairs(a, b, count):
    """count turns of a then b: the medians of each side's elapsed and CPU
    seconds, and the medians of the turns' ratios b/a... as a/b (a over b)."""
    runs = {"a": [], "b": []}
    for _ in range(count):
        runs["a"].append(a())
        runs["b"].append(b())
    med = {side: (statistics.median(r[0] for r in runs[side]),
                  statistics.median(r[1] for r in runs[side])) for side in runs}
    ratio = (statistics.median(x[0] / y[0] for x, y in zip(runs["a"], runs["b"])),
             statistics.median(x[1] / y[1] for x, y in zip(runs["a"], runs["b"])))
    return med["a"], med["b"], ratio


def row(what, measured, goal, ratio, at_most=True):
    met = ratio <= goal if at_most else ratio >= goal
    rows.append((what, measured, ("≤ %.1f×" if at_most else "≥ %.1f×") % goal,
                 "%.2f×" % ratio, "met" if met else "missed"))


def machine():
    model = "unknown processor"
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    flags = open("/proc/cpuinfo").read()
    avx512 = "with AVX-512" if " avx512f" in flags else "without AVX-512"
    return "%s (%s), %d cores" % (model, avx512, os.cpu_count())


def load():
    return os.getloadavg()[0]


loads = [load()]
env = dict(os.environ, TAVORELIX_SIM_DB=":memory:")
os.makedirs(WORK, exist_ok=True)

# A hosted one-shot run beside the same run inside the runner.
hosted, inproc, ratio = pairs(lambda: run([CLI, "getVersion"], env),
                              lambda: run([CLI, "--isolation", "none", "getVersion"], env), 41)
# The floor under it: a process that does nothing but load the stand-in
# library the way the host does, in C, beside the same in-process run.
LIBRARY = os.path.join(BIN, "libtavoRelix.so")
floor, floor_inproc, floor_ratio = pairs(
    lambda: run([os.path.join(BIN, "load_only"), LIBRARY], env),
    lambda: run([CLI, "--isolation", "none", "getVersion"], env), 41)
row("a hosted one-shot run (`getVersion`) / the same with `--isolation none`",
    "%.1f / %.1f ms CPU (elapsed %.1f / %.1f ms, %.2f×); a process that only loads the library "
    "takes %.1f ms CPU, %.2f× the in-process run" % (
        hosted[1] * 1e3, inproc[1] * 1e3, hosted[0] * 1e3, inproc[0] * 1e3, ratio[0],
        floor[1] * 1e3, floor_ratio[1]),
    1.5, ratio[1])
loads.append(load())

# The request of an orderQuerySyncA step with the serial number from the
# form, as the scenario's steps send it, taken from a transcript.
STEPS = 2000
SERIAL = {"1030": "2017071375200299"}


def scenario(steps, auto_sn=False):
    """steps presses of orderQuerySyncA: the serial number from the form, or
    the automatic one."""
    path = os.path.join(WORK, "%ssteps-%d.json" % ("auto-" if auto_sn else "", steps))
    document = {"name": "steps", "autoSn": auto_sn,
                "steps": [{"press": "orderQuerySyncA"}] * steps}
    if not auto_sn:
        document["fields"] = SERIAL
    json.dump(document, open(path, "w"))
    return path


one, many = scenario(1), scenario(STEPS + 1)
transcript = os.path.join(WORK, "step.jsonl")
if os.path.exists(transcript):
    os.unlink(transcript)
subprocess.run([CLI, "--show-secrets", "--transcript", transcript, "--scenario", one], env=env,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
request = base64.b64decode(json.loads(open(transcript).readline())["request"])
request_file = os.path.join(WORK, "orderQuerySyncA.request")
open(request_file, "wb").write(request)


def call_bench(answer_bytes, extra_env):
    out = os.path.join(WORK, "calls-%d.json" % answer_bytes)
    command = [os.path.join(BIN, "call_bench"), "--request=" + request_file,
               "--benchmark_out=" + out, "--benchmark_out_format=json"]
    if answer_bytes:
        command.append("--answer-bytes=%d" % answer_bytes)
    subprocess.run(command, env=dict(env, **extra_env), stdout=subprocess.DEVNULL, check=True)
    return json.load(open(out))["benchmarks"][0]


bare = call_bench(0, {})

# A scenario step beside one bare call: 2,001 steps less one step, in turns,
# through the host (the default) and inside the runner.
def step_cost(options, scenarios=(one, many), steps=STEPS, turns=7):
    """A step's CPU and elapsed microseconds: the longer scenario less the
    one-step one, in turns, over the steps between them."""
    short, long = scenarios
    many_run, one_run, _ = pairs(lambda: run([CLI] + options + ["--scenario", long], env),
                                 lambda: run([CLI] + options + ["--scenario", short], env), turns)
    return ((many_run[1] - one_run[1]) / steps * 1e6, (many_run[0] - one_run[0]) / steps * 1e6)


hosted_step = step_cost([])
inproc_step = step_cost(["--isolation", "none"])
row("a scenario step (%d `orderQuerySyncA`, serial number from the form), hosted / one bare "
    "in-process call" % STEPS,
    "%.1f / %.1f µs CPU (elapsed step %.1f µs; a bare call and a bare socket pair round trip "
    "alone take %.1f µs elapsed, %.1f× the call's)" % (
        hosted_step[0], bare["bare"], hosted_step[1], bare["bare_elapsed"] + bare["socketpair"],
        (bare["bare_elapsed"] + bare["socketpair"]) / bare["bare_elapsed"]),
    3.0, hosted_step[0] / bare["bare"])
row("the same step with `--isolation none` / one bare in-process call",
    "%.1f / %.1f µs CPU (elapsed step %.1f µs)" % (inproc_step[0], bare["bare"], inproc_step[1]),
    3.0, inproc_step[0] / bare["bare"])

# A scenario step with the automatic serial number: the format allows one
# serial number a millisecond for each terminal, so a step waits out the
# millisecond the step before it took, and should wait no longer (1,001
# steps less one, elapsed time, through the host).
AUTO_STEPS = 1000


auto_cpu_us, auto_elapsed_us = step_cost(
    [], (scenario(1, auto_sn=True), scenario(AUTO_STEPS + 1, auto_sn=True)), AUTO_STEPS, 5)
auto_step_ms = auto_elapsed_us / 1e3
row("a scenario step with the automatic serial number (%d `orderQuerySyncA`, hosted) / the "
    "millisecond the serial number's format puts between two presses of one terminal" % AUTO_STEPS,
    "%.3f / 1 ms elapsed (%.1f µs CPU a step)" % (auto_step_ms, auto_cpu_us),
    1.1, auto_step_ms)
loads.append(load())

# The host round trip of a 1 KiB request and answer: a hosted call less the
# same call in this process, beside the same bytes over a bare socket pair.
answers = os.path.join(WORK, "kib-answers")
os.makedirs(answers, exist_ok=True)
open(os.path.join(answers, "orderQuerySyncA.answer"), "wb").write(
    (b'{"resultCode":"0000","pad":"' + b"x" * 1024)[:1022] + b'"}')
kib = call_bench(1024, {"TAVORELIX_SIM_ANSWERS": answers})
row("the host round trip, 1 KiB each way (hosted call less in-process call) / the same bytes "
    "over a bare socket pair",
    "%.1f / %.1f µs elapsed (hosted call %.1f µs, in-process %.1f µs)" % (
        kib["host_adds"], kib["socketpair"], kib["hosted"], kib["bare_elapsed"]),
    2.0, kib["host_adds"] / kib["socketpair"])
loads.append(load())

# The window mapped beside a plain Qt dialog with a line edit and a text box.
window_start = os.path.join(BIN, "window_start")
minimal = os.path.join(BIN, "minimal_dialog")
if os.path.exists(window_start) and os.path.exists(minimal):
    runtime = tempfile.mkdtemp(prefix="tavo-goals-runtime-")
    qt_env = dict(env, XDG_RUNTIME_DIR=runtime)
    qt_env.setdefault("QT_QPA_PLATFORM", "offscreen")

    def mapped(*command):
        def measure():
            start = time.perf_counter()
            done = subprocess.run(list(command), env=qt_env, capture_output=True, text=True,
                                  check=True)
            elapsed = time.perf_counter() - start
            line = [l for l in done.stdout.splitlines() if l.startswith("mapped ")][0]
            fields = dict(item.split("=") for item in line.split()[1:])
            return elapsed, int(fields["cpu_us"]) / 1e6, int(fields["hwm_kib"])
        return measure

    turns = {"ours": [], "plain": [], "titled": []}
    for _ in range(15):
        turns["ours"].append(mapped(window_start)())
        turns["plain"].append(mapped(minimal)())
        turns["titled"].append(mapped(minimal, "--order-title")())
    shutil.rmtree(runtime, ignore_errors=True)

    def median(side, index):
        return statistics.median(t[index] for t in turns[side])

    cpu_ratio = statistics.median(a[1] / b[1] for a, b in zip(turns["ours"], turns["plain"]))
    elapsed_ratio = statistics.median(a[0] / b[0] for a, b in zip(turns["ours"], turns["plain"]))
    row("the window mapped / a plain Qt 6 dialog with a line edit and a text box",
        "%.0f / %.0f ms CPU (elapsed %.0f / %.0f ms, %.2f×)" % (
            median("ours", 1) * 1e3, median("plain", 1) * 1e3, median("ours", 0) * 1e3,
            median("plain", 0) * 1e3, elapsed_ratio), 1.3, cpu_ratio)
    # The same, like for like: the plain dialog showing the form's initial
    # order title loads the CJK font, shapes and draws its glyphs, as the
    # form's Chinese texts make the window do.
    titled_ratio = statistics.median(a[1] / b[1] for a, b in zip(turns["ours"], turns["titled"]))
    row("the window mapped / the plain dialog showing the form's Chinese order title",
        "%.0f / %.0f ms CPU" % (median("ours", 1) * 1e3, median("titled", 1) * 1e3), 1.3,
        titled_ratio)
    row("the window's memory when mapped / the plain dialog's (peak resident)",
        "%.1f / %.1f MiB" % (median("ours", 2) / 1024, median("plain", 2) / 1024), 1.2,
        median("ours", 2) / median("plain", 2))
    row("the window's memory when mapped / the plain dialog's showing the form's Chinese order "
        "title (peak resident)",
        "%.1f / %.1f MiB" % (median("ours", 2) / 1024, median("titled", 2) / 1024), 1.2,
        median("ours", 2) / median("titled", 2))
else:
    rows.append(("the window mapped / a plain Qt 6 dialog", "skipped (needs Qt 6 Widgets)",
                 "≤ 1.3×", "", ""))
loads.append(load())

# The conversions per call of a 200-byte member beside the fastest peer: the
# converters in random turns, repeated, each figure the median of the
# repetitions (its CPU time), a peer's the best of a fresh and a reused buffer.
member_out = os.path.join(WORK, "member-calls.json")
subprocess.run([os.path.join(BIN, "conversion_bench"), "--benchmark_filter=^conversion/member/",
                "--benchmark_min_time=0.05", "--benchmark_repetitions=9",
                "--benchmark_enable_random_interleaving=true",
                "--benchmark_out=" + member_out, "--benchmark_out_format=json"],
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
times = {}
for result in json.load(open(member_out))["benchmarks"]:
    if result.get("error_occurred") or result.get("aggregate_name") != "median":
        continue
    parts = result["run_name"].split("/")
    if parts[:3] == ["conversion", "member", "200B"]:
        ns = result["cpu_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[result["time_unit"]]
        key = (parts[3], parts[4])
        times[key] = min(times.get(key, ns), ns)
for direction, label in (("to936", "to code page 936"), ("from936", "from code page 936")):
    ours = times.get((direction, "ours"))
    peers = {p: t for (d, p), t in times.items() if d == direction and p not in ("ours", "copy")}
    if ours and peers:
        fastest = min(peers, key=peers.get)
        row("a 200-byte member %s, per call: the fastest peer (%s) / ours" % (label, fastest),
            "%.0f / %.0f ns CPU (medians of 9, in random turns)" % (peers[fastest], ours), 2.0,
            peers[fastest] / ours, at_most=False)
loads.append(load())


def first_build(clone_from, cache, makefiles):
    """Elapsed seconds of a fresh clone's first `./run --cli getVersion`, in a
    folder of its own, with ccache's files in cache. With makefiles the clone
    builds as the project once did: Unix Makefiles, no compiler cache, each
    source compiled on its own and full debug information."""
    folder = tempfile.mkdtemp(prefix="tavo-goals-clone-")
    subprocess.run(["git", "clone", "--quiet", clone_from, folder], check=True)
    if makefiles:
        presets_path = os.path.join(folder, "CMakePresets.json")
        presets = json.load(open(presets_path))
        for preset in presets["configurePresets"]:
            if preset.get("name") == "default":
                preset["generator"] = "Unix Makefiles"
                variables = preset.setdefault("cacheVariables", {})
                variables["TAVO_USE_CCACHE"] = "OFF"
                # Each source compiled on its own, as before the unity build.
                variables["CMAKE_UNITY_BUILD"] = "OFF"
                # CMake's own flags for the build type: full debug information.
                for language in ("C", "CXX"):
                    variables["CMAKE_%s_FLAGS_RELWITHDEBINFO" % language] = "-O2 -g -DNDEBUG"
        json.dump(presets, open(presets_path, "w"), indent=2)
        # ./run drives Ninja itself; the old way built through CMake's own
        # build step with make, which is what its steps become here.
        run_path = os.path.join(folder, "run")
        script = open(run_path).read()
        script = script.replace('ninja -C "$build" -j "$(nproc)" "$program"',
                                'cmake --build "$build" -j "$(nproc)" --target "$program"')
        script = script.replace("build.ninja", "Makefile")
        open(run_path, "w").write(script)
    build_env = dict(os.environ, TAVORELIX_SIM_DB=":memory:", CCACHE_DIR=cache)
    start = time.perf_counter()
    subprocess.run(["./run", "--cli", "getVersion"], cwd=folder, env=build_env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    elapsed = time.perf_counter() - start
    shutil.rmtree(folder, ignore_errors=True)
    return elapsed


if BUILDS:
    cache = tempfile.mkdtemp(prefix="tavo-goals-ccache-")
    plain = first_build(ROOT, cache, makefiles=True)
    cold = first_build(ROOT, cache, makefiles=False)
    warm = first_build(ROOT, cache, makefiles=False)
    shutil.rmtree(cache, ignore_errors=True)
    row("a fresh clone's first `./run --cli getVersion` / the same with Unix Makefiles, no "
        "cache and full debug information", "%.0f / %.0f s elapsed" % (cold, plain), 0.6, cold / plain)
    row("a second clone's first run (ccache filled by the first) / the same with Unix "
        "Makefiles, no cache and full debug information", "%.0f / %.0f s elapsed" % (warm, plain), 0.2, warm / plain)
loads.append(load())

print("## The goals (one run; CPU time in the ratio, taken in turns, medians)\n")
print("Machine: %s, %s; load average %.1f–%.1f during the run (1-minute, %d cores)\n" % (
    machine(), platform.system(), min(loads), max(loads), os.cpu_count()))
print("| what | measured | goal | ratio | |")
print("|---|---|---|---|---|")
for r in rows:
    print("| %s |" % " | ".join(r))
if not BUILDS:
    print("\nThe first builds: not measured (bench/run --builds measures them; three whole builds)")
print()
json.dump({"machine": machine(), "loads": loads, "rows": rows},
          open(os.path.join(WORK, "goals.json"), "w"), indent=1)
