"""A long random session with the real program, as a restless user gives it:
keys pressed and released in random overlaps, F1 switches every few seconds,
the window minimised and restored, resized (down to 1 x 1), and only at the end
Escape. The sequence comes from a seed, so a failing run can be replayed.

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
from dataclasses import dataclass, field

from glarescope_session import (SWITCH_TITLE, GlarescopeSession, _run, sanitized,
                                sanitizer_reports)

KEYS = ["w", "s", "a", "d", "z", "c", "x", "1", "2", "5", "space"]
SIZES = [(640, 480), (1, 1), (800, 1), (1, 600), (1024, 700), (320, 200), (800, 600)]
# Seconds between the scheduled actions, drawn anew each time.
SWITCH_EVERY = (3.0, 6.0)
MINIMISE_EVERY = (5.0, 9.0)
RESIZE_EVERY = (2.0, 4.0)


@dataclass
class SoakResult:
    seed: int
    status: int = None
    reports: list = field(default_factory=list)
    heap_kib: tuple = None  # (after the first F1 switch, at the end)
    rss_kib: tuple = None
    actions: int = 0

    @property
    def heap_growth_kib(self):
        return self.heap_kib[1] - self.heap_kib[0]

    def summary(self):
        return ("seed %d: %d actions, exit status %s, heap %s KiB, resident %s KiB, "
                "%d sanitizer report lines" % (self.seed, self.actions, self.status,
                                               self.heap_kib, self.rss_kib, len(self.reports)))


class Soak:
    def __init__(self, session, rng):
        self.s = session
        self.rng = rng
        self.actions = 0

    def after(self, interval):
        return time.time() + self.rng.uniform(*interval)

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
        time.sleep(self.rng.uniform(0.02, 0.4))
        self.rng.shuffle(held)
        for key in held:
            self.s.key_up(key)
            time.sleep(self.rng.uniform(0.0, 0.1))

    def switch(self):
        """F1, then Yes to the offer of windowed mode: a new window."""
        self.s.press("F1")
        self.s.answer_box("Korvel GL", "Return")
        self.s.use_window(SWITCH_TITLE)

    def minimise(self, seconds=None):
        _run(["xdotool", "windowunmap", "--sync", self.s.window], self.s.env)
        time.sleep(self.rng.uniform(0.2, 1.0) if seconds is None else seconds)
        _run(["xdotool", "windowmap", "--sync", self.s.window], self.s.env)
        self.s.focus(self.s.window)

    def resize(self):
        width, height = self.rng.choice(SIZES)
        _run(["xdotool", "windowsize", self.s.window, str(width), str(height)], self.s.env)
        time.sleep(0.2)

    def at_rest(self):
        """(heap KiB, resident KiB) while minimised, when no frame is drawn."""
        _run(["xdotool", "windowunmap", "--sync", self.s.window], self.s.env)
        time.sleep(0.8)  # the last frame ends and the probe writes anew
        figures = self.s.heap_kib(), self.s.rss_kib()
        _run(["xdotool", "windowmap", "--sync", self.s.window], self.s.env)
        self.s.focus(self.s.window)
        time.sleep(0.3)
        return figures

    # ---- the session --------------------------------------------------------

    def run(self, seconds):
        """The random session; returns ((heap, rss) after the first switch,
        (heap, rss) at the end)."""
        self.switch()
        first = self.at_rest()
        deadline = time.time() + seconds
        next_switch, next_minimise, next_resize = (
            self.after(SWITCH_EVERY), self.after(MINIMISE_EVERY), self.after(RESIZE_EVERY))
        while time.time() < deadline:
            self.alive()
            now = time.time()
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
        return first, self.at_rest()


def run_soak(seconds, seed):
    """Runs the sanitizer build (the plain one when none is given) for
    `seconds` of random input; returns a SoakResult."""
    result = SoakResult(seed=seed)
    binary, env = sanitized()
    with GlarescopeSession(answer="No", binary=binary, env=env, probe=True) as session:
        soak = Soak(session, random.Random(seed))
        first, end = soak.run(seconds)
        result.actions = soak.actions
        result.heap_kib = (first[0], end[0])
        result.rss_kib = (first[1], end[1])
        result.status = session.quit(timeout=60)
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
