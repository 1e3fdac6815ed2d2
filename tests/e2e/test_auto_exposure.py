"""A first lens written from the README alone, with no exposure: a
plano-convex singlet behind its stop draws its one ghost, plainly visible,
with the light 10 degrees off the axis: the gain that needs no guessing puts
its mean at 160 of 255."""

import os
import re
import shutil
import tempfile
import unittest

from glarescope_session import ROOT, GlarescopeSession, shot_path
from pictures import maze_hidden, read_overlay_row

TURN_FRAMES = 50  # key A: the light 10 degrees to the right of the line of sight
LENS_ROW = 140
DARKER_EV = 4

# The singlet the optics tests meter too.
SINGLET = os.path.join(ROOT, "tests", "optics", "lenses", "plano-convex-singlet.toml")


def green_levels(shot, left, top, right, bottom):
    return [g for _, _, (_, g, _) in shot.pixels(left, top, right, bottom, step=2)]


def lit_mean(shot):
    """The mean green level of the lit pixels left of the cylinder (0 when none)."""
    lit = [g for g in green_levels(shot, 230, 130, 330, 470) if g > 20]
    return sum(lit) / len(lit) if lit else 0.0


class AutoExposureTest(unittest.TestCase):
    def test_a_lens_without_exposure_draws_a_visible_ghost_at_10_degrees(self):
        with tempfile.TemporaryDirectory(prefix="glarescope-singlet-") as folder:
            path = os.path.join(folder, "singlet.toml")
            shutil.copyfile(SINGLET, path)
            with GlarescopeSession(args=["--lens", path, "--windowed"], answer=None) as s:
                s.press("5")
                s.watch(maze_hidden)
                s.hold_frames("a", TURN_FRAMES)
                # The ghost spreads over most of the frame, the overlay's
                # rows included: it is counted with the exposure four EV
                # down, where the white text stands out over it.
                for _ in range(DARKER_EV):
                    s.press("minus")
                s.press("1")
                s.watch(lambda shot: re.match(r"LENS Plano-convex singlet F/8.1 GHOSTS 1 OF 1$",
                                              read_overlay_row(shot, LENS_ROW)),
                        "the overlay to count the singlet's one ghost")
                s.press("2")
                for _ in range(DARKER_EV):
                    s.press("equal")
                # Left of the cylinder, and well away from the light's glow on
                # the right, the ghost is alone.
                s.watch(lambda shot: lit_mean(shot) > 100, "the ghost back at its own gain")
                shot = s.screenshot()
                shot.save_png(shot_path("glarescope-singlet-10deg.png"))
                levels = green_levels(shot, 230, 130, 330, 470)
                lit = [g for g in levels if g > 20]
                self.assertGreater(len(lit), 0.5 * len(levels), "the ghost covers little there")
                mean = lit_mean(shot)
                self.assertGreater(mean, 100, "the ghost is dim: mean %.1f" % mean)
                self.assertLess(mean, 230, "the ghost is burnt out: mean %.1f" % mean)
                self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
