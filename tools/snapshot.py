"""Runs the demo for a few seconds on a private Xvfb display, answers the
start-up question with No, turns the view until the flare shows beside the
cylinder (key D held for counted frames), saves a screenshot and ends the
demo with Escape.

    python3 tools/snapshot.py --output build/screenshot.png [--seconds 4] [--keys 1]

The light starts straight ahead, where the tumbling cylinder often hides it;
a few degrees of turn put it beside the cylinder, where nothing can.
"""

import argparse
import sys
import time

from probed_session import ProbedSession, cylinder_drawn
from xsession import Interrupted

# The camera turns 0.2 degrees a frame: 40 frames put the light 8 degrees
# aside, past the cylinder's ends; each step after that 2 degrees more, up to
# 24 degrees (it leaves the view at about 22).
FIRST_TURN_FRAMES = 40
TURN_STEP_FRAMES = 10
MOST_TURN_FRAMES = 120
CENTRE = (400, 300)


def flare_shows(shot):
    """Whether the light's white core, with its glow, is in the picture away
    from the middle, where the cylinder is."""
    core = shot.brightest_centroid(threshold=3 * 235, step=2)
    if core is None:
        return False
    x, y, pixels = core
    return pixels >= 100 and abs(x - CENTRE[0]) >= 80


def turn_until_flare(session):
    """Holds D for counted frames until the flare shows; the shot that shows it."""
    turned = FIRST_TURN_FRAMES
    session.hold_frames("d", FIRST_TURN_FRAMES)
    shot = session.screenshot()
    while not flare_shows(shot):
        if turned >= MOST_TURN_FRAMES:
            raise RuntimeError("no flare in the picture after %d frames of turning" % turned)
        session.hold_frames("d", TURN_STEP_FRAMES)
        turned += TURN_STEP_FRAMES
        shot = session.screenshot()
    return shot


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", default="build/screenshot.png")
    parser.add_argument("--seconds", type=float, default=4.0)
    parser.add_argument("--keys", default="", help="keys held while the screenshot is taken")
    args = parser.parse_args()

    print("No display: running the demo under Xvfb for %.0f seconds..." % args.seconds)
    with ProbedSession() as session:
        started = time.monotonic()
        turn_until_flare(session)
        for key in args.keys.split():
            session.key_down(key)
        # however long the user asked the demo to run, the turn included
        time.sleep(max(0.0, args.seconds - (time.monotonic() - started)))
        # the cylinder turns end-on now and then, a thin line or a dot
        shot = session.watch(lambda shot: flare_shows(shot) and cylinder_drawn(shot))
        shot.save_png(args.output)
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
