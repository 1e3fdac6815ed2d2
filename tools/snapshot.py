"""Runs the demo for a few seconds on a private Xvfb display, answers the
start-up question with No, saves a screenshot and ends the demo with Escape.

    python3 tools/snapshot.py --output build/screenshot.png [--seconds 4] [--keys 1]
"""

import argparse
import sys
import time

from xsession import GlarescopeSession, Interrupted


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", default="build/screenshot.png")
    parser.add_argument("--seconds", type=float, default=4.0)
    parser.add_argument("--keys", default="", help="keys held while the screenshot is taken")
    args = parser.parse_args()

    print("No display: running the demo under Xvfb for %.0f seconds..." % args.seconds)
    with GlarescopeSession() as session:
        for key in args.keys.split():
            session.key_down(key)
        time.sleep(args.seconds)  # how long the user asked the demo to run
        session.watch(lambda shot: not shot.uniform()).save_png(args.output)
        for key in args.keys.split():
            session.key_up(key)
        status = session.quit()
    print("Saved a screenshot to %s; the demo ended with Escape (exit status %d)."
          % (args.output, status))
    return status


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Interrupted as signal:  # the session has ended everything it started
        print("Stopped by %s." % signal, file=sys.stderr)
        sys.exit(1)
