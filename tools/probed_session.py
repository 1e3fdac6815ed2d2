"""The X session of tools/xsession.py with a probe preloaded into the program
(tests/e2e/preload_probe.cpp, built with the tests), which counts the frames
it draws, so that keys are held for counted frames: press(), hold_frames().
tools/snapshot.py drives the program with it, and the end-to-end tests'
session (tests/e2e/glarescope_session.py) adds the probe's other figures.

    with ProbedSession() as s:
        s.hold_frames("d", 40)          # D down for 40 whole frames
        s.press("1")                    # a press the program sees once

Environment: GLARESCOPE_PROBE, the probe library (default
build/tests/e2e/libglarescope_probe.so); the rest as tools/xsession.py.
"""

import os
import sys

import xsession
from xsession import ROOT

PROBE = os.environ.get("GLARESCOPE_PROBE",
                       os.path.join(ROOT, "build", "tests", "e2e", "libglarescope_probe.so"))
# Frames a press lasts: the second whole frame after the key went down has
# surely read it.
PRESS_FRAMES = 2
# How often a wait for frames looks at the count: a fast frame takes a millisecond.
FRAME_POLL = 0.001


class ProbedSession(xsession.GlarescopeSession):
    """The X session with the probe preloaded into the program (probe=False
    leaves it out): frames(), press() and hold_frames() work. The probe's
    files are named after `heap_file`."""

    def __init__(self, probe=True, **options):
        super().__init__(**options)
        self.probe = probe
        self.heap_file = None

    def _program_env(self):
        env = super()._program_env()
        if self.probe:
            if not os.path.exists(PROBE):
                raise FileNotFoundError("no probe library at %s: build the tests first "
                                        "(make build), or set GLARESCOPE_PROBE" % PROBE)
            self.heap_file = os.path.join(self.scratch, "heap")
            env.update(LD_PRELOAD=PROBE, GLARESCOPE_HEAP_FILE=self.heap_file)
        return env

    # ---- keys held for counted frames -------------------------------------

    def press(self, key):
        """A key press that the program sees once: held for PRESS_FRAMES frames."""
        self.hold_frames(key, PRESS_FRAMES)

    def hold_frames(self, key, count):
        """Holds `key` until the program has drawn `count` whole frames with it
        down, and returns once a frame drawn after its release is on the screen
        (keys that act on release have acted)."""
        self.key_down(key)
        try:
            self.wait_frames(count)
        finally:
            self.key_up(key)
        self.wait_frames(PRESS_FRAMES)

    # ---- the frames the probe counts --------------------------------------

    def frames(self):
        """The frames (buffer swaps) the program has drawn so far, counted live
        by the probe; 0 before its first."""
        try:
            with open(self.heap_file + ".frames", "rb") as count:
                return int.from_bytes(count.read(8), sys.byteorder)
        except FileNotFoundError:
            return 0

    def wait_frames(self, count, timeout=None):
        """Waits until the program has drawn `count` frames more than now."""
        goal = self.frames() + count
        self.wait_until(lambda: self.frames() >= goal, "%d more frames" % count, timeout,
                        poll=FRAME_POLL)


# ---- what a picture of the 800 x 600 window shows -------------------------

def cylinder_drawn(shot):
    """Whether the blue cylinder in the middle of the scene is on the picture."""
    return sum(1 for _, _, (r, g, b) in shot.pixels(step=4) if b > 150 and r + g < 100) > 50
