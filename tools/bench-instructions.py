#!/usr/bin/env python3
"""Instruction counts per frame, filigree against the peer effects.

Runs chosen lines of filigree_compare_bench under callgrind (the timed
processing calls only, after the benchmark's warm-up) and prints instructions per frame and each line's ratio to the peer
chain. Unlike the timings, these counts repeat exactly from run to run on a
shared machine. Build the benchmark first (tools/bench-compare.sh does).

Usage: tools/bench-instructions.py [--seconds S] [--jobs N] [LINE ...]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

RATE = 48000
BLOCKS = (64, 512)

DEFAULT_LINES = [
    "in-process q0 whole chain",
    "in-process q1 whole chain",
    "in-process q2 whole chain",
    "in-process q0 voice",
    "in-process q0 zoomer",
    "in-process q0 ensemble",
    "in-process q0 phaser",
    "in-process q0 reverb",
    # With "(LV2)" and "(LADSPA": the peer chain's own name holds "calf multichorus"
    # and "dragonfly plate", and the benchmark runs every line whose name holds the word.
    "calf multichorus (LV2)",
    "calf flanger (LV2)",
    "calf phaser (LV2)",
    "calf reverb (LV2)",
    "dragonfly plate (LV2)",
    "caps ChorusI (LADSPA",
    "caps PhaserII (LADSPA",
    "caps Plate (LADSPA",
    "tap chorus/flanger (LADSPA",
    "tap reverberator (LADSPA",
    "peer chain",
]
PEER_CHAIN = "peer chain"


def frames_per_line(seconds):
    """Frames of the timed blocks of one line, at both block sizes (the warm-up is not counted)."""
    frames = max(1, int(seconds * RATE))
    return sum((frames // block) * block for block in BLOCKS)


def count(bench, line, seconds, folder):
    out = os.path.join(folder, re.sub(r"[^A-Za-z0-9]+", "_", line) + ".cg")
    subprocess.run(
        ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
         "--toggle-collect=*TimedProcess*", bench,
         "--only", line, "--seconds", str(seconds), "--no-memory"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    summary = subprocess.run(["callgrind_annotate", out], check=True,
                             capture_output=True, text=True).stdout
    match = re.search(r"([\d,]+)\s+\(100\.0%\)\s+PROGRAM TOTALS", summary)
    if not match:
        raise RuntimeError("no totals for " + line)
    return int(match.group(1).replace(",", ""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=2.0)
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--bench", default="build-bench/bench/filigree_compare_bench")
    parser.add_argument("lines", nargs="*")
    args = parser.parse_args()
    lines = args.lines or DEFAULT_LINES
    if PEER_CHAIN not in lines:
        lines.append(PEER_CHAIN)
    if not os.access(args.bench, os.X_OK):
        sys.exit("no benchmark at %s: run tools/bench-compare.sh first" % args.bench)

    from concurrent.futures import ThreadPoolExecutor
    with tempfile.TemporaryDirectory(prefix="filigree-cg-") as folder:
        with ThreadPoolExecutor(max_workers=args.jobs) as pool:
            totals = dict(zip(lines, pool.map(lambda l: count(args.bench, l, args.seconds, folder), lines)))

    frames = frames_per_line(args.seconds)
    peer = totals[PEER_CHAIN] / frames
    print("| line | instructions per frame | ratio to the peer chain |")
    print("|---|---:|---:|")
    for line in lines:
        per_frame = totals[line] / frames
        label = line + ")" if line.count("(") > line.count(")") else line
        print("| %s | %.0f | %.2f |" % (label, per_frame, per_frame / peer))


if __name__ == "__main__":
    main()
