#!/usr/bin/python3
"""Mono error diffusion beside Pillow's convert('1') on the same 1920 x 1080 noise.

Rounds alternate on one core: a round of our benchmark (bench_gfx_advanced, fed the same
frame through TAVELO_BENCH_FRAME), then a round of Pillow timed here; the figures are the
medians of the rounds. Both sides start every run from the same frame: ours converts to
lightness and diffuses, Pillow converts to luma and diffuses.

Usage: gfx_halftone_peer.py BUILD_DIR|BENCH_BINARY [ROUNDS]
"""
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

try:
    from PIL import Image
except ImportError:
    print("gfx_halftone_peer: Pillow is not installed (scripts/install-deps --bench)")
    sys.exit(0)

WIDTH, HEIGHT = 1920, 1080


def pillow_round(frame, runs):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        frame.convert("1")  # Floyd-Steinberg dithering is Pillow's default here
        times.append(time.perf_counter() - t0)
    return statistics.median(times)


def ours_round(binary, env):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(
            [binary, "--benchmark_filter=^Color_Halftone_ErrorDiffusion/mono(/|$)",
             "--benchmark_repetitions=1", "--benchmark_min_time=0.3",
             "--benchmark_out_format=json", f"--benchmark_out={out.name}"],
            env=env, check=True, capture_output=True)
        runs = json.load(open(out.name))["benchmarks"]
    return runs[0]["real_time"] / 1e3  # milliseconds to seconds


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/default"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    binary = build if os.path.isfile(build) else os.path.join(build, "bench", "bench_gfx_advanced")
    if not os.access(binary, os.X_OK):
        print(f"gfx_halftone_peer: {binary} is not built")
        return 0
    # Stay on the core we were started on (or the first one allowed), children too.
    core = min(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {core})

    pixels = random.Random(42).randbytes(WIDTH * HEIGHT * 3)  # blue, green, red
    with tempfile.NamedTemporaryFile(suffix=".bgr") as raw:
        raw.write(pixels)
        raw.flush()
        env = dict(os.environ, TAVELO_BENCH_FRAME=raw.name)
        frame = Image.frombytes("RGB", (WIDTH, HEIGHT), pixels, "raw", "BGR")
        ours, theirs = [], []
        for _ in range(rounds):
            ours.append(ours_round(binary, env))
            theirs.append(pillow_round(frame, 15))
    o, t = statistics.median(ours), statistics.median(theirs)
    print(f"Color_Halftone_ErrorDiffusion/mono          {o * 1e3:8.3f} ms (median of {rounds} rounds)")
    print(f"Pillow convert('1')                         {t * 1e3:8.3f} ms")
    print(f"Color_Halftone_ErrorDiffusion/mono~convert1 {o / t:8.2f}  (core {core})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
