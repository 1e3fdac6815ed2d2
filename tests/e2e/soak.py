"""A long random session with the real program, as a restless user gives it:
keys pressed and released in random overlaps, F1 switches every few seconds,
the window minimised and restored, resized (down to 1 x 1), and only at the end
Escape. The sequence comes from a seed, so a failing run can be replayed.
Memory is compared at two checkpoints, one after the first F1 switch and one
at the end, in the same state (see Soak.checkpoint).

    python3 tests/e2e/soak.py [--seconds 60] [--seed N]

Without a window manager (Xvfb), minimising is unmapping the window and
restoring is mapping it again: what a window manager does to the program's
window when it iconifies it. X has no windows of height 0, so 800 x 1 and
1 x 1 are the flattest sizes a user can give it.
"""

import argparse
import os
import random
import time
from contextlib import contextmanager
from dataclasses import dataclass, field

from glarescope_session import (ROOT, TIMEOUT, GlarescopeSession, sanitized, sanitized_binary,
                                sanitizer_reports, shot_path)

KEYS = ["w", "s", "a", "d", "z", "c", "x", "1", "2", "5", "space", "p"]
SIZES = [(640, 480), (1, 1), (800, 1), (1, 600), (1024, 700), (320, 200), (800, 600)]
# Call stacks through these are memory the program holds itself: its own code
# (symbolized to its sources, or the binary), and SDL and GLU, which it calls.
OWN_CODE = [ROOT + os.sep, "libSDL2", "libGLU"]
# Seconds between the scheduled actions, drawn anew each time.
SWITCH_EVERY = (3.0, 6.0)
MINIMISE_EVERY = (5.0, 9.0)
RESIZE_EVERY = (2.0, 4.0)
# Frames drawn after a change before the soak goes on, so that the driver has
# met it; after the shrink to one pixel, enough to replace the full-size bins.
FRAMES_SEEN = 5
ONE_PIXEL_FRAMES = 20
# Seconds the checkpoints may turn the camera to get the light out of view.


def flare_shown(image):
    """Whether the flare's white core is in the picture."""
    white = sum(1 for _, _, (r, g, b) in image.pixels(step=2) if min(r, g, b) >= 220)
    return white >= 10


@dataclass
class SoakResult:
    seed: int
    status: int = None
    reports: list = field(default_factory=list)
    # KiB at the first checkpoint and at the last: all the heap, the part of it
    # allocated by the program's own code, SDL and GLU, and the resident size.
    heap_kib: tuple = None
    own_kib: tuple = None
    rss_kib: tuple = None
    actions: int = 0

    @staticmethod
    def growth(pair):
        return None if pair is None or None in pair else pair[1] - pair[0]

    def summary(self):
        return ("seed %d: %d actions, exit status %s, heap %s KiB, of it own code, SDL and "
                "GLU %s KiB, resident %s KiB, %d sanitizer report lines" %
                (self.seed, self.actions, self.status, self.heap_kib, self.own_kib,
                 self.rss_kib, len(self.reports)))


class Soak:
    def __init__(self, session, rng, profiled=False):
        """profiled: the program is the sanitizer build, whose live
        allocations can be listed with their call stacks."""
        self.s = session
        self.profiled = profiled
        self.rng = rng
        self.actions = 0
        self.maze_hidden = False  # key 5 flips the maze mode at each release

    def after(self, interval):
        return time.monotonic() + self.rng.uniform(*interval)

    def alive(self):
        if self.s.process.poll() is not None:
            raise RuntimeError("glarescope ended (status %s) during the soak: %s" %
                               (self.s.process.returncode, self.s.stderr()[-3000:]))

    # ---- the actions --------------------------------------------------------

    def keys(self):
        """One to three keys held in overlap, released in another order."""
        held = self.rng.sample(KEYS, self.rng.randint(1, 3))
        for key in held:
            self.s.key_down(key)
            time.sleep(self.rng.uniform(0.0, 0.15))
        time.sleep(self.rng.uniform(0.05, 0.4))
        self.rng.shuffle(held)
        for key in held:
            self.s.key_up(key)
            time.sleep(self.rng.uniform(0.0, 0.1))
        if "5" in held:
            self.maze_hidden = not self.maze_hidden

    def switch(self):
        """F1, then Yes to the offer of windowed mode: a new window."""
        self.s.switch_mode("Yes")

    @contextmanager
    def minimised(self):
        self.s.xdo("windowunmap", "--sync", self.s.window)
        try:
            yield
        finally:
            self.s.xdo("windowmap", "--sync", self.s.window)
            self.s.focus(self.s.window)

    def minimise(self):
        with self.minimised():
            time.sleep(self.rng.uniform(0.2, 1.0))

    def resize(self):
        width, height = self.rng.choice(SIZES)
        self.s.xdo("windowsize", self.s.window, str(width), str(height))
        self.s.wait_frames(FRAMES_SEEN)

    def own_kib(self):
        """KiB of live allocations made by the program's own code, SDL or GLU;
        None unless profiled."""
        if not self.profiled:
            return None
        return sum(size for size, stack in self.s.heap_profile()
                   if any(mark in stack for mark in OWN_CODE)) // 1024

    def at_rest(self):
        """(heap, own, resident) in KiB while minimised, when no frame is drawn."""
        with self.minimised():
            self.s.wait_idle()
            figures = self.s.heap_kib(), self.own_kib(), self.s.rss_kib()
        self.s.wait_frames(FRAMES_SEEN)
        return figures

    def checkpoint(self):
        """at_rest() in a state that two checkpoints share. The GL
        driver's working memory follows what the last frames drew (the overlay
        alone holds ~35 MB of it, the maze ~1.5 MB), so each checkpoint makes a
        new window (F1), hides the maze, shows the overlay once and hides it,
        turns the camera until the light is out of view, shows the maze, and
        measures while minimised after frames in one pixel. The maze is hidden
        during the turn: its lines can be as white as the flare's core."""
        self.switch()
        self.show_maze(False)
        self.s.press("1")
        self.s.wait_frames(FRAMES_SEEN)
        self.s.press("2")
        deadline = time.monotonic() + TIMEOUT
        while flare_shown(self.s.screenshot()):
            if time.monotonic() > deadline:
                path = shot_path("glarescope-soak-light-in-view.png")
                self.s.screenshot(path)
                raise RuntimeError("the light stayed in view (%s)" % path)
            self.s.press("a")  # a press of its own each time: one that is missed costs one turn
        self.show_maze(True)
        return self.at_rest_in_one_pixel()

    def show_maze(self, shown):
        """Key 5 when the maze mode is not as wanted."""
        if self.maze_hidden == shown:
            self.s.press("5")
            self.maze_hidden = not shown
            self.s.wait_frames(FRAMES_SEEN)

    def at_rest_in_one_pixel(self):
        """at_rest() after frames in a 1 x 1 window: the driver keeps the
        blocks it bins the last frames' triangles in (1.5 MB and more at full
        size), and in one pixel there are hardly any."""
        self.s.xdo("windowsize", self.s.window, "1", "1")
        self.s.wait_frames(ONE_PIXEL_FRAMES)
        figures = self.at_rest()
        self.s.xdo("windowsize", self.s.window, "800", "600")
        return figures

    # ---- the session --------------------------------------------------------

    def warm_up(self):
        """Every key once, so that the GL driver has met each kind of frame
        (and made what it keeps for it) before the first checkpoint."""
        for key in KEYS + ["5"]:
            self.s.press(key)
            self.s.wait_frames(FRAMES_SEEN)

    def run(self, seconds):
        """The random session between two checkpoints; returns both."""
        self.warm_up()
        first = self.checkpoint()
        deadline = time.monotonic() + seconds
        next_switch, next_minimise, next_resize = (
            self.after(SWITCH_EVERY), self.after(MINIMISE_EVERY), self.after(RESIZE_EVERY))
        while time.monotonic() < deadline:
            self.alive()
            now = time.monotonic()
            if now >= next_switch:
                self.switch()
                next_switch = self.after(SWITCH_EVERY)
            elif now >= next_minimise:
                self.minimise()
                next_minimise = self.after(MINIMISE_EVERY)
            elif now >= next_resize:
                self.resize()
                next_resize = self.after(RESIZE_EVERY)
            else:
                self.keys()
            self.actions += 1
        self.alive()
        return first, self.checkpoint()


def run_soak(seconds, seed):
    """Runs the sanitizer build (the plain one when none is given) for
    `seconds` of random input; returns a SoakResult."""
    result = SoakResult(seed=seed)
    binary, env = sanitized()
    with GlarescopeSession(answer="No", binary=binary, env=env) as session:
        soak = Soak(session, random.Random(seed), profiled=sanitized_binary(binary))
        first, end = soak.run(seconds)
        result.actions = soak.actions
        result.heap_kib, result.own_kib, result.rss_kib = zip(first, end)
        result.status = session.quit()
        result.reports = sanitizer_reports(session.stderr())
    return result


def new_seed():
    return int(os.environ.get("GLARESCOPE_SOAK_SEED") or random.SystemRandom().randrange(2 ** 31))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    seed = new_seed() if args.seed is None else args.seed
    print("soak seed %d (replay with --seed %d)" % (seed, seed), flush=True)
    print(run_soak(args.seconds, seed).summary())


if __name__ == "__main__":
    main()
