#!/usr/bin/env python3
"""Whole presses through the runner beside iconv of the same file: time (best
of three) and peak memory, for a large field and for a large canned answer.
Prints JSON for report.py. Usage: press.py RUNNER WORKDIR"""
import json
import os
import random
import subprocess
import sys
import time

MIB = 1024 * 1024


def mixed_text(size):
    """UTF-8 text of runs of ASCII words and of hanzi, 60% of its characters hanzi."""
    hanzi = bytes(b for lead in range(0xB0, 0xD7) for trail in range(0xA1, 0xFF)
                  for b in (lead, trail)).decode("gbk")
    rng = random.Random(20170713)
    pieces = []
    length = 0
    while length < size:
        ascii_run = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz0123456789 ")
                            for _ in range(rng.randint(1, 20)))
        hanzi_run = "".join(rng.choice(hanzi) for _ in range(rng.randint(1, 30)))
        piece = ascii_run + hanzi_run
        pieces.append(piece)
        length += len(piece.encode("utf-8"))
    text = "".join(pieces)
    return text


def scaled(text, size):
    """The text repeated or cut to about size bytes of UTF-8, on a character boundary."""
    data = text.encode("utf-8")
    while len(data) < size:
        data += data
    return data[:size].decode("utf-8", errors="ignore")


def measure(command, env=None, stdin_path=None):
    """Best elapsed seconds of three runs and the largest peak resident KiB. The
    time is taken here, to the microsecond: time's own figure has hundredths of
    a second, and a 1 MiB conversion can take less than one."""
    best = None
    peak = 0
    for _ in range(3):
        stats = os.path.join(WORK, "time.txt")
        with open(os.devnull, "wb") as sink:
            start = time.perf_counter()
            subprocess.run(["/usr/bin/time", "-o", stats, "-f", "%M"] + command, env=env,
                           stdout=sink, stderr=subprocess.DEVNULL, check=True)
            elapsed = time.perf_counter() - start
        kib = open(stats).read().split()[-1]
        best = elapsed if best is None else min(best, elapsed)
        peak = max(peak, int(kib))
    return best, peak * 1024


RUNNER, WORK = sys.argv[1], sys.argv[2]
base = mixed_text(4 * MIB)
results = []

small_answers = os.path.join(WORK, "small-answers")
os.makedirs(small_answers, exist_ok=True)
small = '{"resultCode" : "0000"}\n'
open(os.path.join(small_answers, "merchantScanPay.answer"), "wb").write(small.encode("utf-16-le"))
open(os.path.join(small_answers, "merchantScanPaySyncA.answer"), "wb").write(small.encode("gbk"))
env = dict(os.environ, TAVORELIX_SIM_ANSWERS=small_answers, TAVORELIX_SIM_DB=":memory:")

for size in (MIB, 64 * MIB):
    field = os.path.join(WORK, "field-%d.txt" % size)
    open(field, "wb").write(scaled(base, size).encode("utf-8"))
    peer = measure(["iconv", "-f", "UTF-8", "-t", "CP936", field])
    for command in ("merchantScanPay", "merchantScanPaySyncA"):
        ours = measure([RUNNER, "--set-file", "1018=" + field, command], env)
        results.append({"case": "field", "size": size, "command": command, "seconds": ours[0],
                        "peak": ours[1], "peer_seconds": peer[0], "peer_peak": peer[1]})

# About 64 MiB of code page 936, cut at a character boundary.
narrow = scaled(base, 96 * MIB).encode("gbk")[:64 * MIB].decode("gbk", errors="ignore")
answers = os.path.join(WORK, "big-answers")
os.makedirs(answers, exist_ok=True)
narrow_answer = os.path.join(answers, "merchantScanPaySyncA.answer")
open(narrow_answer, "wb").write(narrow.encode("gbk"))
open(os.path.join(answers, "merchantScanPay.answer"), "wb").write(narrow.encode("utf-16-le"))
answer_size = os.path.getsize(narrow_answer)
peer = measure(["iconv", "-f", "CP936", "-t", "UTF-8", narrow_answer])
env = dict(os.environ, TAVORELIX_SIM_ANSWERS=answers, TAVORELIX_SIM_DB=":memory:")
for command in ("merchantScanPay", "merchantScanPaySyncA"):
    ours = measure([RUNNER, command], env)
    results.append({"case": "answer", "size": answer_size, "command": command,
                    "seconds": ours[0], "peak": ours[1], "peer_seconds": peer[0],
                    "peer_peak": peer[1]})

# With a transcript, whose line holds the answer five times over (base64 of
# its UTF-16 form and of its bytes, and its text): the mixed text, and ASCII,
# for which the line is largest beside the bytes.
transcript = os.path.join(WORK, "press-transcript.jsonl")
ascii_answers = os.path.join(WORK, "ascii-answers")
os.makedirs(ascii_answers, exist_ok=True)
rng = random.Random(20170713)
ascii_text = "".join(rng.choice('abcdefghij "{}:,0123') for _ in range(32 * MIB))
open(os.path.join(ascii_answers, "merchantScanPaySyncA.answer"), "wb").write(ascii_text.encode())
open(os.path.join(ascii_answers, "merchantScanPay.answer"), "wb").write(
    ascii_text.encode("utf-16-le"))
for folder, what in ((answers, "answer, with a transcript,"),
                     (ascii_answers, "ASCII answer, with a transcript,")):
    env = dict(os.environ, TAVORELIX_SIM_ANSWERS=folder, TAVORELIX_SIM_DB=":memory:")
    peer = measure(["iconv", "-f", "CP936", "-t", "UTF-8",
                    os.path.join(folder, "merchantScanPaySyncA.answer")])
    for command in ("merchantScanPay", "merchantScanPaySyncA"):
        # Against the size of the answer as the library gives it.
        size = os.path.getsize(os.path.join(folder, command + ".answer"))
        # A transcript is appended to: each run starts from none.
        ours = measure(["sh", "-c", 'rm -f "$1"; exec "$2" --transcript "$1" "$3"', "press",
                        transcript, RUNNER, command], env)
        results.append({"case": what, "size": size, "command": command, "seconds": ours[0],
                        "peak": ours[1], "peer_seconds": peer[0], "peer_peak": peer[1]})
os.remove(transcript)

json.dump(results, sys.stdout, indent=1)
