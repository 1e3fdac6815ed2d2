"""Start-up beside a minimal SDL2 + GL program: from the moment each process
is started to its first swapped frame. The two are `glarescope --windowed`
(the program as a user starts it, without the start-up question) and
bench_minimal_sdl (SDL's video, one 800 x 600 window with a 16-bit depth
buffer, a context, one clear, one swap). Both are measured the same way: the
preloaded libbench_first_swap.so lets the first swap happen, prints the
monotonic clock, the CPU time of all the process's threads and the peak
resident size, and ends the process; it also notes both clocks at the first
glClear, where each program's first frame begins, which splits the start-up
into the part up to the first frame and the first frame itself. They run in
turn, A B A B ..., after one pair that is not counted and that each ends as
a user would (page cache, the X server's first client, and Mesa's shader
cache: llvmpipe compiles the first frame's shaders with LLVM, some 250 ms on
an empty cache; the bench keeps the cache in a folder of its own, so that
what other programs left in the user's cache counts for nothing, and
measures the warm start every start after the first one is).

Run alone:  PYTHONPATH=tools python3 bench/measure_startup.py --build build-bench [--pairs 15]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

from common import ROOT, Figure, fields

PROGRAMS = ("minimal", "program")
# Each run's figures, in this order: the whole start-up (wall, CPU, peak
# resident size), then the part up to the first frame's clear and the first
# frame from its clear to its swap (wall and CPU each).
KINDS = ("wall", "cpu", "peak", "setup_wall", "setup_cpu", "frame_wall", "frame_cpu")


def command(bench, which):
    if which == "minimal":
        return [bench.program("bench_minimal_sdl")]
    return [os.path.join(os.path.dirname(bench.bin_dir), "glarescope"), "--windowed"]


def run_once(bench, which, cache, then="exit"):
    """One start to the first swap: its figures in the order of KINDS (ms, KiB)."""
    env = dict(bench.env, LD_PRELOAD=bench.program("libbench_first_swap.so"),
               MESA_SHADER_CACHE_DIR=cache, BENCH_FIRST_SWAP=then)
    started = time.monotonic_ns()
    process = subprocess.run(command(bench, which), cwd=ROOT, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True, check=True, timeout=60)
    swap = {key: int(value) for key, value in fields(process.stdout).items()}
    if swap["clear_ns"] == 0:
        raise RuntimeError("%s swapped a frame without a glClear" % which)
    wall, cpu = swap["first_frame_ns"] - started, swap["cpu_ns"]
    setup_wall, setup_cpu = swap["clear_ns"] - started, swap["clear_cpu_ns"]
    return tuple(ns / 1e6 for ns in (wall, cpu)) + (swap["peak_kib"],) + tuple(
        ns / 1e6 for ns in (setup_wall, setup_cpu, wall - setup_wall, cpu - setup_cpu))


def measure(bench, pairs):
    """{'minimal'|'program': {kind: Figure} for each of KINDS (ms; 'peak' KiB),
    'wall_ratio', 'cpu_ratio', 'setup_wall_ratio', 'setup_cpu_ratio': program
    median / minimal median, 'load': the 1-minute load average at each pair}."""
    values = {which: [] for which in PROGRAMS}
    load = []
    with tempfile.TemporaryDirectory(prefix="bench-shader-cache-") as cache:
        for which in PROGRAMS:
            run_once(bench, which, cache, then="quit")
        for _ in bench.runs("start-up beside the minimal program, pair", pairs):
            load.append(os.getloadavg()[0])
            for which in PROGRAMS:
                values[which].append(run_once(bench, which, cache))
    result = {which: {kind: Figure(run[i] for run in values[which])
                      for i, kind in enumerate(KINDS)}
              for which in PROGRAMS}
    for kind in ("wall", "cpu", "setup_wall", "setup_cpu"):
        result[kind + "_ratio"] = (result["program"][kind].median /
                                   result["minimal"][kind].median)
    result["load"] = Figure(load)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-bench")
    parser.add_argument("--pairs", type=int, default=15)
    args = parser.parse_args()
    import display
    from common import Bench
    with display.Xvfb() as display_env:
        result = measure(Bench(args.build, display_env), args.pairs)
    from report import startup_line, startup_rows
    print("\n".join(startup_rows(result) + [startup_line(result)]))
    return 0


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    sys.exit(main())
