"""The flare designer as a user meets it: the demo started with --flare on a
preset draws that preset; the file overwritten with another, a later frame
shows the new one; a broken file leaves the flare as it was and the overlay
says what is wrong."""

import math
import os
import shutil
import tempfile
import unittest

from glarescope_session import (ROOT, GlarescopeSession, preset_text, save_as_an_editor_does,
                                shot_path)
from pictures import maze_hidden, overlay_row_pixels

CENTRE = (400, 300)
RING = (100, 190)  # around the light, beyond the cylinder's ends (about 80 pixels)


def ring_pixels(shot, kind):
    """Pixels of the ring around the light that are orange (the warm halo) or
    cold blue (the cold streaks)."""
    count = 0
    for x, y, (r, g, b) in shot.pixels(CENTRE[0] - RING[1], CENTRE[1] - RING[1],
                                       CENTRE[0] + RING[1], CENTRE[1] + RING[1], step=3):
        if RING[0] <= math.hypot(x - CENTRE[0], y - CENTRE[1]) <= RING[1]:
            if kind == "orange":
                count += r > 120 and r > b + 60 and g > b + 20
            else:
                count += b > 80 and b > r + 30
    return count


def warm(shot):
    return ring_pixels(shot, "orange") > 40 and ring_pixels(shot, "blue") < 10


def cold(shot):
    return ring_pixels(shot, "blue") > 40 and ring_pixels(shot, "orange") < 10


def preset(name):
    return preset_text("flares", name)


class FlareDesignerTest(unittest.TestCase):
    def test_a_saved_file_changes_the_flare_and_a_broken_one_keeps_it(self):
        with tempfile.TemporaryDirectory(prefix="glarescope-designer-") as folder:
            path = os.path.join(folder, "my-flare.toml")
            shutil.copy(os.path.join(ROOT, "flares", "warm-halo.toml"), path)
            with GlarescopeSession(args=["--flare", path, "--windowed"], answer=None) as s:
                s.press("5")  # the maze off: only the flare scene
                s.watch(maze_hidden)
                shot = s.watch(warm)
                shot.save_png(shot_path("glarescope-designer-warm.png"))
                self.assertTrue(warm(shot), "the warm halo preset was not drawn")

                save_as_an_editor_does(path, preset("cold-streaks"))
                shot = s.watch(cold)
                shot.save_png(shot_path("glarescope-designer-cold.png"))
                self.assertTrue(cold(shot), "the new preset did not replace the flare")

                save_as_an_editor_does(path, '[[element]]\ntexture = "moon"\n')
                s.press("1")
                shot = s.watch(lambda shot: overlay_row_pixels(shot, 140) > 30)
                shot.save_png(shot_path("glarescope-designer-broken.png"))
                self.assertGreater(overlay_row_pixels(shot, 140), 30, "no FLARE FILE line")
                self.assertTrue(cold(s.watch(cold)), "a broken file changed the flare")
                message = "my-flare.toml:2: unknown texture \"moon\""
                s.wait_until(lambda: message in s.stderr(), "the message on standard error")
                self.assertEqual(s.stderr().count(message), 1)
                self.assertEqual(s.quit(), 0)



if __name__ == "__main__":
    unittest.main()
