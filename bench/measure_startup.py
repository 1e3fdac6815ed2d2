"""Start-up: from the moment the process is started to its first swapped
frame. The clock is CLOCK_MONOTONIC on both sides: taken here just before the
process starts, and by bench_startup right after its first swap. It covers
loading the program and its libraries, the start-up question (answered "No"
by the test seam), the window, the context, the scene set-up with its five
bitmaps, and one frame."""

import subprocess
import time

from common import ROOT, Figure, fields


def measure(bench, runs):
    """Figure of milliseconds."""
    values = []
    for _ in bench.runs("start-up", runs):
        started = time.monotonic_ns()
        process = subprocess.run([bench.program("bench_startup")], cwd=ROOT, env=bench.env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 text=True, check=True)
        first_frame = int(fields(process.stdout)["first_frame_ns"])
        values.append((first_frame - started) / 1e6)
    return Figure(values)
