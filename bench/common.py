"""What every measurement script shares: where the programs are, how one is
run, and how several runs become one figure."""

import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
import xsession
# Frames counted by the allocation measurement, after its settling frames.
ALLOCATION_FRAMES = 500


class Bench:
    """The bench programs of one build, run from the repository root (the
    program reads Art/ from its working directory) on one display."""

    def __init__(self, build_dir, display_env):
        self.bin_dir = os.path.join(os.path.abspath(build_dir), "bench")
        self.env = dict(os.environ, **display_env)
        self.started = time.monotonic()

    def say(self, text):
        """Prints what the bench is doing, with the time since it began."""
        minutes, seconds = divmod(int(time.monotonic() - self.started), 60)
        print("bench [%d:%02d]: %s" % (minutes, seconds, text), file=sys.stderr, flush=True)

    def runs(self, what, count):
        """range(count), saying "what, run k of n" before each run."""
        for run in range(count):
            self.say("%s, run %d of %d" % (what, run + 1, count))
            yield run

    def program(self, name):
        return os.path.join(self.bin_dir, name)

    def run(self, args, extra_env=None, timeout=1800):
        """Runs a command and returns its standard output; fails loudly."""
        env = dict(self.env, **(extra_env or {}))
        result = subprocess.run(args, cwd=ROOT, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, timeout=timeout)
        if result.returncode != 0:
            raise RuntimeError("%s failed (%d):\n%s" % (" ".join(args), result.returncode,
                                                        result.stderr[-2000:]))
        return result.stdout

    def start(self, args, extra_env=None):
        """Starts a command without waiting; finish it with finish(). It ends
        when this process does."""
        env = dict(self.env, **(extra_env or {}))
        return xsession.start(args, cwd=ROOT, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)

    @staticmethod
    def finish(process):
        out, err = process.communicate()
        if process.returncode != 0:
            raise RuntimeError("%s failed (%d):\n%s" % (" ".join(process.args),
                                                        process.returncode, err[-2000:]))
        return out


def fields(line):
    """'a=1 b=x' -> {'a': '1', 'b': 'x'}; the last line of a program's output."""
    return dict(item.split("=", 1) for item in line.strip().splitlines()[-1].split())


class Figure:
    """The median of several runs, with their minimum and maximum."""

    def __init__(self, values):
        self.values = list(values)
        self.median = statistics.median(self.values)
        self.min = min(self.values)
        self.max = max(self.values)

    def format(self, digits=2):
        low, middle, high = ("%.*f" % (digits, v) for v in (self.min, self.median, self.max))
        return middle if low == high else "%s [%s–%s]" % (middle, low, high)

    def format_int(self):
        if self.min == self.max:
            return "{:,}".format(round(self.median))
        return "{:,} [{:,}–{:,}]".format(round(self.median), round(self.min), round(self.max))


SCENARIOS = [
    ("maze", "flare visible, maze on (start-up state)"),
    ("flare", "flare visible, maze off"),
    ("overlay", "flare visible, maze and overlay on"),
    ("occluded", "light occluded by the cylinder"),
    ("outside", "light outside the frustum"),
    ("soft", "soft occlusion on, light visible (start-up state)"),
    ("soft-half", "soft occlusion on, light half covered"),
    ("watched", "flare file watched (the built-in preset), maze on"),
    ("lens", "double-Gauss 50 mm f/2 (its file watched), ghosts as meshes, light on the axis, "
             "maze on"),
    ("lens-10", "the same, light 10° off the axis"),
    ("lens-sprites", "its sprite approximation (the chain --print-flare prints, watched as "
                     "--flare), light on the axis, maze on"),
    ("lens-sprites-10", "the same, light 10° off the axis"),
    ("lens-moving", "the meshes again, the light moving (10° to 10.63° off the axis, 0.01° "
                    "a frame): every frame's meshes built anew"),
]

# The lens's scenarios and their sprite approximations: each mesh scenario
# beside the one that draws the printed chain in the same view.
LENS_SCENARIOS = ["lens", "lens-10", "lens-sprites", "lens-sprites-10", "lens-moving"]
MESH_AGAINST_SPRITES = [("lens", "lens-sprites"), ("lens-10", "lens-sprites-10")]
# The meshes with the light moving: each frame builds them anew, where a
# still light's frames draw the last frame's again.
MOVING_MESHES = ["lens-moving"]
# A lens frame costs tens of times a plain one (under callgrind, minutes): its
# scenarios count this share of the frames every other scenario counts, and
# settle as much shorter. Frame costs are steady with the clock frozen.
LENS_FRAME_SHARE = 10


def scenario_frames(scenario, frames):
    """The frames a measurement counts (or settles) for `scenario`, out of the
    `frames` every other scenario counts: a tenth for a lens scenario, at least 2."""
    if scenario in LENS_SCENARIOS:
        return max(2, frames // LENS_FRAME_SHARE)
    return frames
