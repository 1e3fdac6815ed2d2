"""make bench: measures what a frame of Glarescope costs, prints one table
and writes it into docs/DEVELOPING.md's Performance section.

    python3 bench/run_bench.py --build build-bench [--runs 5] [--no-doc]
    python3 bench/run_bench.py --build build-bench --report-only

Each run keeps its figures in the build's bench-results.pickle, from which
--report-only writes the table again without measuring.

Each measurement is its own script beside this one (measure_*.py), each
driving one small program of bench/. Nothing here asserts anything: the
goals are reported as met or missed."""

import argparse
import datetime
import os
import pickle
import platform
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import display  # noqa: E402
import measure_allocations  # noqa: E402
import measure_fit  # noqa: E402
import measure_frames  # noqa: E402
import measure_instructions  # noqa: E402
import measure_memory  # noqa: E402
import measure_replay  # noqa: E402
import measure_startup  # noqa: E402
import measure_starburst  # noqa: E402
from common import ALLOCATION_FRAMES, ROOT, SCENARIOS, Bench  # noqa: E402
from report import render_table, update_doc  # noqa: E402


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-bench")
    parser.add_argument("--runs", type=int, default=5, help="runs per timed figure")
    parser.add_argument("--frames", type=int, default=2000, help="timed frames per run")
    parser.add_argument("--replay-frames", type=int, default=1000)
    parser.add_argument("--callgrind-runs", type=int, default=3)
    parser.add_argument("--callgrind-frames", type=int, default=20)
    parser.add_argument("--switches", type=int, nargs="+", default=[50, 200, 500],
                        help="the F1 switch counts at which memory is read")
    parser.add_argument("--doc", default=os.path.join(ROOT, "docs", "DEVELOPING.md"),
                        help="the file whose bench markers get the table")
    parser.add_argument("--no-doc", action="store_true", help="only print the table")
    parser.add_argument("--report-only", action="store_true",
                        help="measure nothing: the table of the last run's figures")
    return parser.parse_args()


def package_version(package):
    result = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return result.stdout.strip() or "unknown"


def machine_description():
    model = "unknown CPU"
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return "%s, %d CPUs, Linux %s; Mesa %s (llvmpipe), SDL %s, apitrace %s, valgrind %s" % (
        model, os.cpu_count(), platform.release(), package_version("libgl1-mesa-dri"),
        package_version("libsdl2-2.0-0"), package_version("apitrace"),
        package_version("valgrind"))


def main():
    args = parse_args()
    kept = os.path.join(args.build, "bench-results.pickle")
    if args.report_only:
        with open(kept, "rb") as figures:
            results = pickle.load(figures)
    else:
        results = measure(args)
        with open(kept, "wb") as figures:
            pickle.dump(results, figures)
    table = render_table(results, SCENARIOS)
    print(table)
    if not args.no_doc:
        update_doc(args.doc, table)
        print("bench: wrote the table into %s" % os.path.relpath(args.doc, ROOT), file=sys.stderr)
    return 0


def measure(args):
    """Every figure of the table, measured."""
    results = {"settings": vars(args)}
    with display.Xvfb() as display_env:
        bench = Bench(args.build, display_env)
        bench.say("frame time and floor, %d runs of %d frames per scenario"
                  % (args.runs, args.frames))
        results["frames"] = measure_frames.measure(bench, args.runs, args.frames)
        bench.say("start-up beside the minimal program, %d pairs" % (2 * args.runs))
        results["startup"] = measure_startup.measure(bench, 2 * args.runs)
        bench.say("starburst recompute, %d runs" % args.runs)
        results["starburst"] = measure_starburst.measure(bench, args.runs)
        bench.say("ghost fits of the double-Gauss, %d runs" % args.runs)
        results["fit"] = measure_fit.measure(bench, args.runs)
        bench.say("memory over %s F1 switches, %d runs"
                  % ("/".join(map(str, args.switches)), args.runs))
        results["memory"] = measure_memory.measure(bench, args.runs, args.switches)
        bench.say("apitrace record and glretrace --benchmark replay, %d frames, %d replays"
             % (args.replay_frames, args.runs))
        results["replay"] = measure_replay.measure(bench, args.runs, args.replay_frames)
        bench.say("callgrind, %d runs of %d frames per scenario"
             % (args.callgrind_runs, args.callgrind_frames))
        results["instructions"] = measure_instructions.measure(
            bench, args.callgrind_runs, args.callgrind_frames)
        bench.say("allocations per frame, %d runs of %d frames" % (args.runs, ALLOCATION_FRAMES))
        results["allocations"] = measure_allocations.measure(bench, args.runs, ALLOCATION_FRAMES)
    results["when"] = datetime.date.today().isoformat()
    results["machine"] = machine_description()
    results["display"] = display.DESCRIPTION
    return results


if __name__ == "__main__":
    sys.exit(main())
