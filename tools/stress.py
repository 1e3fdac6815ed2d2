"""The end-to-end tests, run several times over on a loaded machine: N busy
loops (one per CPU by default) spin while each run goes, and each run's result
is printed, then the total. The loops end on every path.

    python3 tools/stress.py --build build [--runs 10] [--loops N]
"""

import argparse
import os
import subprocess
import sys
import time

from xsession import Interrupted, end, end_on_signals, start

BUSY_LOOP = [sys.executable, "-c", "while True: pass"]


def run_once(build):
    """One full end-to-end run; (passed, seconds, the failed tests' lines)."""
    began = time.monotonic()
    result = subprocess.run(["ctest", "--test-dir", build, "-L", "e2e", "--output-on-failure"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = result.stdout.decode(errors="replace")
    failed = [line.strip() for line in output.splitlines() if "***" in line]
    if result.returncode != 0:
        log = os.path.join(build, "stress-failure-%d.log" % int(time.time()))
        with open(log, "w") as f:
            f.write(output)
        failed.append("(the run's output: %s)" % log)
    return result.returncode == 0, time.monotonic() - began, failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--loops", type=int, default=os.cpu_count())
    args = parser.parse_args()
    end_on_signals()

    loops = [start(BUSY_LOOP) for _ in range(args.loops)]
    failures = 0
    try:
        print("%d end-to-end runs with %d busy loops" % (args.runs, args.loops), flush=True)
        for number in range(1, args.runs + 1):
            passed, seconds, failed = run_once(args.build)
            failures += not passed
            print("run %d: %s in %.0f s" % (number, "passed" if passed else "FAILED", seconds),
                  flush=True)
            for line in failed:
                print("    " + line, flush=True)
    finally:
        for loop in loops:
            end(loop)
    print("stress: %d runs, %d failed" % (args.runs, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Interrupted as signal:
        print("Stopped by %s." % signal, file=sys.stderr)
        sys.exit(1)
