"""CPU instructions per frame with valgrind's callgrind, split into the
program's own code and everything below it.

bench_frames runs under callgrind with LP_NUM_THREADS=0, so that llvmpipe
rasterises on the calling thread, and callgrind collects only inside
DrawProgramFrames (--toggle-collect), the FRAMES frames after settling.
`callgrind_annotate --inclusive=no` lists each function's own instructions
with the object file it lives in: functions in the bench executable, which
links the program's code statically, are the program's own; GL, GLU, SDL,
libc, Mesa and its JIT-compiled shaders are below. The maths library's functions
and the C library's memory and string routines, leaves that call nothing
back, are the program's own where its own functions call them (sin, atan2,
exp, memcpy): their cost is read from the calls in the profile
(own_runtime_calls). The runs go side by side: instruction counts do
not depend on timing."""

import os
import re
import tempfile

from common import SCENARIOS, Figure, scenario_frames

SETTLE = 10
LINE = re.compile(r"^\s*([\d,]+) \([ \d.]+%\)\s+(.*?)(?: \[(.*)\])?$")
# The leaf functions that count as the program's own where its own functions
# call them directly: (object, function name) patterns.
RUNTIME = [(re.compile(r"/libm\.so[.\d]*$"), re.compile(r"")),
           (re.compile(r"/libc\.so[.\d]*$"), re.compile(r"^_*(mem|str|wmem)"))]
# Callgrind's name compression: which lines share a table of names.
NAME_TABLES = {"ob": "ob", "cob": "ob", "fn": "fn", "cfn": "fn",
               "fl": "fl", "fi": "fl", "fe": "fl", "cfi": "fl", "cfl": "fl"}


def callgrind_command(bench, scenario, frames, out_file):
    return ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out_file,
            "--toggle-collect=DrawProgramFrames(int)",
            bench.program("bench_frames"), scenario, str(frames),
            "--settle=%d" % scenario_frames(scenario, SETTLE)]


def own_runtime_calls(profile, own_object):
    """Instructions of the calls that functions of `own_object` make straight
    into the runtime libraries (RUNTIME), read from a callgrind profile: each
    call line's inclusive cost, with the format's compressed names resolved."""
    names = {"ob": {}, "fn": {}, "fl": {}}
    current_object = called_object = called_function = None
    in_call = False
    total = 0
    with open(profile) as lines:
        for line in lines:
            key, equals, value = line.rstrip("\n").partition("=")
            if equals and key in NAME_TABLES:
                match = re.match(r"\((\d+)\)(?: (.*))?$", value)
                table = names[NAME_TABLES[key]]
                name = value if not match else table.setdefault(match.group(1), match.group(2))
                if key == "ob":
                    current_object = name
                elif key == "cob":
                    called_object = name
                elif key == "cfn":
                    called_function = name
            elif equals and key == "calls":
                in_call = True
            elif in_call and line[:1] in "0123456789+-*":
                cost = line.split()
                callee = called_object or current_object
                leaf = any(o.search(callee or "") and f.search(called_function or "")
                           for o, f in RUNTIME)
                if current_object == own_object and leaf:
                    total += int(cost[1]) if len(cost) > 1 else 0
                in_call = False
                called_object = called_function = None
    return total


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
    counted = {scenario: scenario_frames(scenario, frames) for scenario, _ in SCENARIOS}
    with tempfile.TemporaryDirectory(prefix="glarescope-callgrind-") as directory:
        jobs = {}
        for scenario, _ in SCENARIOS:
            for run in range(runs):
                out_file = os.path.join(directory, "%s-%d.out" % (scenario, run))
                command = callgrind_command(bench, scenario, counted[scenario], out_file)
                jobs[(scenario, run)] = (bench.start(command, env), out_file)
        bench.say("callgrind: %d runs side by side" % len(jobs))
        counts = {}
        for key, (process, out_file) in jobs.items():
            bench.finish(process)
            bench.say("callgrind, %s: run %d of %d done" % (key[0], key[1] + 1, runs))
            annotated = bench.run(["callgrind_annotate", "--inclusive=no", "--threshold=100",
                                   out_file])
            own, below = split(annotated, own_object)
            runtime = own_runtime_calls(out_file, own_object)
            counts.setdefault(key[0], []).append((own + runtime, below - runtime))
    results = {}
    for scenario, pairs in counts.items():
        n = counted[scenario]
        results[scenario] = {
            "frames": n,
            "total": Figure((own + below) / n for own, below in pairs),
            "own": Figure(own / n for own, _ in pairs),
            "share": Figure(100.0 * own / (own + below) for own, below in pairs),
        }
    return results
