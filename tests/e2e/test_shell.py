"""The application shell as a user meets it: the start-up question, the
window, the tumbling cylinder, the F1 switch, Escape, and broken art."""

import unittest

from glarescope_session import FIRST_TITLE, SWITCH_TITLE, GlarescopeSession, art_folder, shot_path

CYLINDER_PIXELS = 40


def blue_pixels(image, half=80):
    """Pixels near the centre where blue clearly dominates."""
    cx, cy = image.width // 2, image.height // 2
    return sum(1 for _, _, (r, g, b) in image.pixels(cx - half, cy - half, cx + half, cy + half, 2)
               if b > 50 and b > r + 40 and b > g + 40)


class WindowedRun(unittest.TestCase):
    def test_window_cylinder_switch_and_escape(self):
        with GlarescopeSession(answer="No") as s:
            self.assertEqual(s.title(), FIRST_TITLE)
            self.assertEqual(s.client_size(), (800, 600))
            s.watch(lambda shot: not shot.uniform(), "a drawn frame").save_png(
                shot_path("glarescope-start.png"))

            s.press("5")  # the maze quarters go, the flare scene stays
            shot = s.watch(lambda shot: blue_pixels(shot) > CYLINDER_PIXELS, "the blue cylinder")
            shot.save_png(shot_path("glarescope-cylinder.png"))
            self.assertGreater(blue_pixels(shot), CYLINDER_PIXELS, "no blue cylinder in the middle")

            # F1 asks for fullscreen; the display has no 800 x 600 mode, so
            # the program offers windowed mode, which Yes accepts.
            s.switch_mode("Yes")
            self.assertEqual(s.title(), SWITCH_TITLE)
            self.assertEqual(s.client_size(), (800, 600))
            self.assertFalse(s.has_window(FIRST_TITLE))
            self.assertEqual(s.quit(), 0)


class BrokenArt(unittest.TestCase):
    def run_with_art(self, boxes, **art):
        """Starts in a copy of Art/ changed by `art` (see art_folder), answers
        each expected box with Return and returns the exit status."""
        with art_folder(**art) as (directory, binary), \
                GlarescopeSession(answer="No", cwd=directory, binary=binary,
                                  wait_for_title=None) as s:
            for caption in boxes:
                s.answer_box(caption, "Return")
            return s.wait_exit()

    def test_broken_flare_bitmap_shows_two_boxes_and_fails(self):
        cases = [("missing", dict(remove=["Halo3.bmp"])),
                 ("corrupt", dict(replace={"Streaks4.bmp": b"BM" + b"\xff" * 60}))]
        for case, art in cases:
            with self.subTest(case):
                self.assertEqual(self.run_with_art(["Error", "ERROR"], **art), 1)

    def test_missing_font_still_starts(self):
        with art_folder(remove=["Font.bmp"]) as (directory, binary), \
                GlarescopeSession(answer="No", cwd=directory, binary=binary,
                                  wait_for_title=None) as s:
            s.answer_box("Error", "Return")
            s.use_window(FIRST_TITLE)
            self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
