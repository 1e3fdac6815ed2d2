"""The replay limit: the same frames recorded with apitrace and replayed with
`glretrace --benchmark`, which issues the recorded GL calls and nothing else.

A replay also creates the context, uploads the textures and compiles the
driver's shaders once. So each scenario is recorded twice, with SETTLE and
with SETTLE + FRAMES program frames, and the replay's cost per frame is the
difference of the two replay times divided by FRAMES (a lens scenario
records a tenth of both, scenario_frames)."""

import os
import re
import tempfile

from common import SCENARIOS, Figure, scenario_frames

SETTLE = 100


def record(bench, scenario, frames, directory):
    trace = os.path.join(directory, "%s-%d.trace" % (scenario, frames))
    bench.run(["apitrace", "trace", "--api", "gl", "--output", trace,
               bench.program("bench_frames"), scenario, str(frames),
               "--settle=%d" % scenario_frames(scenario, SETTLE)])
    return trace


def replay_seconds(bench, trace):
    output = bench.run(["glretrace", "--benchmark", trace])
    return float(re.search(r"Rendered \d+ frames in ([0-9.]+) secs", output).group(1))


def measure(bench, runs, frames):
    """{scenario: Figure of replay milliseconds per frame}."""
    results = {}
    with tempfile.TemporaryDirectory(prefix="glarescope-traces-") as directory:
        for scenario, _ in SCENARIOS:
            counted = scenario_frames(scenario, frames)
            bench.say("replay, %s: recording" % scenario)
            short = record(bench, scenario, 1, directory)
            long = record(bench, scenario, 1 + counted, directory)
            per_frame = []
            for _ in bench.runs("replay, %s" % scenario, runs):
                extra = replay_seconds(bench, long) - replay_seconds(bench, short)
                per_frame.append(extra * 1000.0 / counted)
            results[scenario] = Figure(per_frame)
            os.remove(long)
    return results
