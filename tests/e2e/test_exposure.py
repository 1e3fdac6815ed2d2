"""The exposure of a lens's flare as a user meets it: the double-Gauss
stopped down to f/8 draws its ghosts brighter with the exposure following the
stop (AUTO, at start) than at the full aperture's gain (FIXED, key E); keys =
and - add and take away an EV, and the overlay's EXPOSURE row reads each back;
the file row under it gives the lens's numbers.
On a French keyboard the keys at the US places of - and = (which print ) and
=) do the same."""

import re
import unittest

from glarescope_session import preset_session, shot_path
from pictures import maze_hidden, read_overlay_row

TURN_FRAMES = 50  # key A: the light 10 degrees to the right of the line of sight
LENS_ROW, EXPOSURE_ROW, FILE_ROW = 140, 120, 100


# The preset's own gain, whatever its file's factor, two EV down: its
# ghosts at f/2 then leave the overlay's white rows readable over them.
EXPOSURE_FACTOR = 0.25


def double_gauss(**options):
    """The double-Gauss preset under its own file name, at EXPOSURE_FACTOR."""
    return preset_session("double-gauss-50", EXPOSURE_FACTOR, **options)


def ghost_light(shot):
    """The summed level of the left part, where the ghosts of a light on the
    right fall, short of the cylinder in the middle: the overlay hidden, so
    every lit pixel there is flare (the ghosts and the glow's faint edge)."""
    return sum(r + g + b for _, _, (r, g, b) in shot.pixels(0, 0, 350, 600, step=2))


class Exposure:
    """Reads the overlay's rows and the ghosts' light in turn."""

    def __init__(self, session):
        self.s = session
        session.press("5")  # the maze off: only the flare scene
        session.watch(maze_hidden)
        session.hold_frames("a", TURN_FRAMES)

    def rows(self, fnumber, exposure):
        """The overlay on until its rows read F/`fnumber` and `exposure`; then
        off (key 2 acts while held: the next frame on the screen has none)."""
        self.s.press("1")
        lens = re.compile(r"LENS Double-Gauss 50 mm f/2 F/%s GHOSTS \d+ OF 45$" % re.escape(fnumber))
        row = "EXPOSURE %s EFL 50.36 MM" % exposure
        shot = self.s.watch(lambda shot: lens.match(read_overlay_row(shot, LENS_ROW)) and
                            read_overlay_row(shot, EXPOSURE_ROW) == row,
                            "the rows to read F/%s and %s" % (fnumber, row))
        self.s.press("2")
        return shot

    def light(self, name):
        shot = self.s.screenshot()
        shot.save_png(shot_path("glarescope-exposure-%s.png" % name))
        return ghost_light(shot)


class ExposureTest(unittest.TestCase):
    def test_auto_fixed_and_the_steps_change_the_ghosts_and_the_overlay(self):
        with double_gauss() as s:
            e = Exposure(s)
            shot = e.rows("2.0", "AUTO +0 EV")
            # Under the rows, the file row with the lens's numbers (broken onto a
            # second row after a comma, the BFD with its unit on the next).
            file_row = read_overlay_row(shot, FILE_ROW)
            self.assertTrue(file_row.startswith(
                "LENS FILE loaded double-gauss-50.toml: EFL 50.36 mm,"), file_row)
            self.assertNotIn("BFD", file_row)
            for _ in range(4):
                s.press("bracketleft")
            e.rows("8", "AUTO +0 EV")
            auto = e.light("f8-auto")
            s.press("e")
            e.rows("8", "FIXED +0 EV")
            fixed = e.light("f8-fixed")
            # 16 times the gain: far more light, though the brightest ghosts clip.
            self.assertGreater(auto, 2.0 * fixed, "AUTO %d, FIXED %d" % (auto, fixed))
            s.press("equal")
            e.rows("8", "FIXED +1 EV")
            brighter = e.light("f8-fixed-plus1")
            self.assertGreater(brighter, 1.5 * fixed)
            s.press("minus")
            s.press("minus")
            e.rows("8", "FIXED -1 EV")
            darker = e.light("f8-fixed-minus1")
            self.assertLess(darker, 0.85 * fixed)
            s.press("e")
            e.rows("8", "AUTO -1 EV")
            self.assertEqual(s.quit(), 0)

    def test_on_a_french_keyboard_the_keys_at_the_us_places_of_minus_and_equals_step(self):
        with double_gauss(keyboard_layout="fr") as s:
            e = Exposure(s)
            e.rows("2.0", "AUTO +0 EV")
            s.press("parenright")
            e.rows("2.0", "AUTO -1 EV")
            s.press("equal")
            s.press("equal")
            e.rows("2.0", "AUTO +1 EV")
            s.press("minus")  # the digit row's 6 there: not an exposure key
            e.rows("2.0", "AUTO +1 EV")
            self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
