"""CPU instructions per frame with valgrind's callgrind, split into the
program's own code and everything below it.

bench_frames runs under callgrind with LP_NUM_THREADS=0, so that llvmpipe
rasterises on the calling thread, and callgrind collects only inside
DrawProgramFrames (--toggle-collect), the FRAMES frames after settling.
`callgrind_annotate --inclusive=no` lists each function's own instructions
with the object file it lives in: functions in the bench executable, which
links the program's code statically, are the program's own; GL, GLU, SDL,
libc, Mesa and its JIT-compiled shaders are below. The runs go side by side:
instruction counts do not depend on timing."""

import os
import re
import tempfile

from common import SCENARIOS, Figure

SETTLE = 10
LINE = re.compile(r"^\s*([\d,]+) \([ \d.]+%\)\s+(.*?)(?: \[(.*)\])?$")


def callgrind_command(bench, scenario, frames, out_file):
    return ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out_file,
            "--toggle-collect=DrawProgramFrames(int)",
            bench.program("bench_frames"), scenario, str(frames), "--settle=%d" % SETTLE]


def split(annotated, own_object):
    """(own, below) instructions from callgrind_annotate's function list."""
    own = below = 0
    for line in annotated.splitlines():
        match = LINE.match(line)
        if not match or match.group(2) == "PROGRAM TOTALS":
            continue
        count = int(match.group(1).replace(",", ""))
        if match.group(3) == own_object:
            own += count
        else:
            below += count
    return own, below


def measure(bench, runs, frames):
    """{scenario: {'total', 'own', 'share'}}: Figures of instructions per frame
    and the own share in percent."""
    own_object = bench.program("bench_frames")
    env = {"LP_NUM_THREADS": "0"}
    with tempfile.TemporaryDirectory(prefix="glarescope-callgrind-") as directory:
        jobs = {}
        for scenario, _ in SCENARIOS:
            for run in range(runs):
                out_file = os.path.join(directory, "%s-%d.out" % (scenario, run))
                command = callgrind_command(bench, scenario, frames, out_file)
                jobs[(scenario, run)] = (bench.start(command, env), out_file)
        bench.say("callgrind: %d runs side by side" % len(jobs))
        counts = {}
        for key, (process, out_file) in jobs.items():
            bench.finish(process)
            bench.say("callgrind, %s: run %d of %d done" % (key[0], key[1] + 1, runs))
            annotated = bench.run(["callgrind_annotate", "--inclusive=no", "--threshold=100",
                                   out_file])
            counts.setdefault(key[0], []).append(split(annotated, own_object))
    results = {}
    for scenario, pairs in counts.items():
        results[scenario] = {
            "total": Figure((own + below) / frames for own, below in pairs),
            "own": Figure(own / frames for own, _ in pairs),
            "share": Figure(100.0 * own / (own + below) for own, below in pairs),
        }
    return results
