"""The application shell as a user meets it: the start-up question, the
window, the tumbling cylinder, the F1 switch, Escape, and broken art."""

import os
import shutil
import time
import unittest

from glarescope_session import (FIRST_TITLE, SWITCH_TITLE, GlarescopeSession, art_copy)

SHOTS = os.environ.get("GLARESCOPE_SHOTS", "/tmp")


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
            time.sleep(1.0)
            s.screenshot(os.path.join(SHOTS, "glarescope-start.png"))

            s.press("5")  # the maze quarters go, the flare scene stays
            time.sleep(1.0)
            shot = s.screenshot(os.path.join(SHOTS, "glarescope-cylinder.png"))
            self.assertGreater(blue_pixels(shot), 40, "no blue cylinder in the middle")

            # F1 asks for fullscreen; the display has no 800 x 600 mode, so
            # the program offers windowed mode, which Return accepts.
            s.press("F1")
            s.answer_box("Korvel GL", "Return")
            s.use_window(SWITCH_TITLE)
            self.assertEqual(s.client_size(), (800, 600))
            self.assertFalse(s.has_window(FIRST_TITLE))
            self.assertEqual(s.quit(), 0)


class BrokenArt(unittest.TestCase):
    def run_with_art(self, directory, boxes):
        """Starts in `directory`, answers each expected box with Return and
        returns the exit status."""
        try:
            with GlarescopeSession(answer="No", cwd=directory, wait_for_title=None) as s:
                for caption in boxes:
                    s.answer_box(caption, "Return")
                return s.wait_exit()
        finally:
            shutil.rmtree(directory)

    def test_missing_flare_bitmap_shows_two_boxes_and_exits_cleanly(self):
        directory = art_copy(remove=["Halo3.bmp"])
        self.assertEqual(self.run_with_art(directory, ["Error", "ERROR"]), 0)

    def test_corrupt_flare_bitmap_shows_two_boxes_and_exits_cleanly(self):
        directory = art_copy(replace={"Streaks4.bmp": b"BM" + b"\xff" * 60})
        self.assertEqual(self.run_with_art(directory, ["Error", "ERROR"]), 0)

    def test_missing_font_still_starts(self):
        directory = art_copy(remove=["Font.bmp"])
        try:
            with GlarescopeSession(answer="No", cwd=directory, wait_for_title=None) as s:
                s.answer_box("Error", "Return")
                s.use_window(FIRST_TITLE)
                self.assertEqual(s.quit(), 0)
        finally:
            shutil.rmtree(directory)


if __name__ == "__main__":
    unittest.main()
