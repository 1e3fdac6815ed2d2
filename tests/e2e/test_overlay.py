"""The diagnostic overlay as a user meets it: key 1 shows the column of white
text on the left, key 2 takes it away again."""

import os
import time
import unittest

from glarescope_session import GlarescopeSession

SHOTS = os.environ.get("GLARESCOPE_SHOTS", "/tmp")
UNIT = 600 / 768  # the overlay's 1024 x 768 screen on the 800 x 600 window


def white_pixels(image, left, top, right, bottom, step=2):
    return sum(1 for _, _, (r, g, b) in image.pixels(left, top, right, bottom, step)
               if min(r, g, b) > 200)


def row_band(y):
    """The pixel rows (top origin) of the text line printed at font height y."""
    return int(600 - (y + 16) * UNIT), int(600 - y * UNIT) + 1


def left_column(image):
    return white_pixels(image, 0, 15, 380, 490)


class Overlay(unittest.TestCase):
    def test_key_1_shows_the_text_and_key_2_hides_it(self):
        with GlarescopeSession(answer="No") as s:
            s.hold("5", 0.3)  # the maze quarters go, so only the flare scene is beneath
            s.hold("d", 1.0)  # and the light leaves the view, so no white flare comes and goes
            time.sleep(0.5)
            before = left_column(s.screenshot())

            s.hold("1", 0.3)
            time.sleep(0.5)
            shown = s.screenshot(os.path.join(SHOTS, "glarescope-overlay.png"))
            self.assertGreater(left_column(shown), before + 400, "no text in the left column")
            for y in (720, 580, 320, 160):  # first row, two titles, the frame rate
                top, bottom = row_band(y)
                self.assertGreater(white_pixels(shown, 0, top, 200, bottom, step=1), 20,
                                   "no text in the row at %d" % y)
            self.assertLess(white_pixels(shown, 560, 0, 800, 600), 50, "text right of the column")

            s.hold("2", 0.3)
            time.sleep(0.5)
            hidden = s.screenshot(os.path.join(SHOTS, "glarescope-overlay-hidden.png"))
            self.assertLess(left_column(hidden), before + 100, "the text stayed after key 2")
            self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
