"""The diagnostic overlay as a user meets it: key 1 shows the column of white
text on the left, key 2 takes it away again."""

import unittest

from glarescope_session import GlarescopeSession, shot_path, turn_light_out_of_view
from pictures import maze_hidden, text_column, white_pixels

UNIT = 600 / 768  # the overlay's 1024 x 768 screen on the 800 x 600 window
TEXT_PIXELS = 400  # white pixels the text adds to the left column, at least


def row_band(y):
    """The pixel rows (top origin) of the text line printed at font height y."""
    return int(600 - (y + 16) * UNIT), int(600 - y * UNIT) + 1


def no_flare(image):
    return image.brightest_centroid(step=2) is None


class Overlay(unittest.TestCase):
    def test_key_1_shows_the_text_and_key_2_hides_it(self):
        with GlarescopeSession(answer="No") as s:
            # Only the flare scene beneath, with the light turned out of view,
            # so that no white flare comes and goes in the column. Frames are
            # counted: a light hidden behind the tumbling cylinder also shows no flare.
            s.press("5")
            self.assertTrue(maze_hidden(s.watch(maze_hidden)), "key 5 left the maze on")
            turn_light_out_of_view(s)
            turned = s.watch(no_flare)
            self.assertTrue(no_flare(turned), "the light is still in view")
            before = text_column(turned)

            s.press("1")
            shown = s.watch(lambda shot: text_column(shot) > before + TEXT_PIXELS)
            shown.save_png(shot_path("glarescope-overlay.png"))
            self.assertGreater(text_column(shown), before + TEXT_PIXELS,
                               "no text in the left column")
            for y in (720, 580, 320, 160):  # first row, two titles, the frame rate
                top, bottom = row_band(y)
                self.assertGreater(white_pixels(shown, 0, top, 200, bottom, step=1), 20,
                                   "no text in the row at %d" % y)
            self.assertLess(white_pixels(shown, 560, 0, 800, 600), 50, "text right of the column")

            s.press("2")
            hidden = s.watch(lambda shot: text_column(shot) < before + 100)
            hidden.save_png(shot_path("glarescope-overlay-hidden.png"))
            self.assertLess(text_column(hidden), before + 100, "the text stayed after key 2")
            self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
