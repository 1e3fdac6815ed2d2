"""The maze as a user sees it: the four quarters fill with colour, key 5 hides
and freezes the maze and brings it back, Space starts an empty one, and
switching between windowed and fullscreen keeps the memory flat."""

import os
import time
import unittest

from glarescope_session import SWITCH_TITLE, GlarescopeSession, sanitized_binary

SHOTS = os.environ.get("GLARESCOPE_SHOTS", "/tmp")

# Screenshot rectangles (left, top, right, bottom) of the four quarters.
FLAT, SPHERE, SQUARE, CYLINDER = (0, 0, 400, 300), (400, 0, 800, 300), (400, 300, 800, 600), \
    (0, 300, 400, 600)
QUARTERS = (FLAT, SPHERE, SQUARE, CYLINDER)

# The flare (about 150 pixels across its streaks) and the tumbling cylinder
# stay within this distance of the middle of the window; beyond it every
# coloured pixel is the maze.
FLARE_REACH = 200


def maze_pixels(image, quarter):
    """Coloured pixels of a quarter away from the flare, every other pixel."""
    left, top, right, bottom = quarter
    return sum(1 for x, y, (r, g, b) in image.pixels(left, top, right, bottom, 2)
               if r + g + b > 150 and (x - 400) ** 2 + (y - 300) ** 2 > FLARE_REACH ** 2)


def wait_for_maze(session, quarter, at_least, timeout=20.0):
    """Screenshots until the quarter shows `at_least` maze pixels; the last one."""
    deadline = time.time() + timeout
    while True:
        shot = session.screenshot()
        if maze_pixels(shot, quarter) >= at_least or time.time() > deadline:
            return shot
        time.sleep(0.3)


class MazeQuarters(unittest.TestCase):
    def test_quarters_fill_with_colour_over_time(self):
        with GlarescopeSession() as s:
            first = maze_pixels(s.screenshot(), FLAT)
            seen = set()
            deadline = time.time() + 20.0
            while len(seen) < 4 and time.time() < deadline:
                shot = s.screenshot()
                seen.update(i for i, q in enumerate(QUARTERS) if maze_pixels(shot, q) > 20)
                time.sleep(0.3)
            shot.save_png(os.path.join(SHOTS, "glarescope-maze.png"))
            self.assertEqual(seen, {0, 1, 2, 3}, "quarters that showed the maze")
            self.assertGreaterEqual(maze_pixels(wait_for_maze(s, FLAT, first + 300), FLAT),
                                    first + 300)
            self.assertEqual(s.quit(), 0)

    def test_key_5_hides_and_freezes_the_maze_and_brings_it_back(self):
        with GlarescopeSession() as s:
            grown = maze_pixels(wait_for_maze(s, FLAT, 600), FLAT)
            self.assertGreaterEqual(grown, 600)
            s.press("5")
            time.sleep(0.5)
            hidden = s.screenshot(os.path.join(SHOTS, "glarescope-maze-off.png"))
            self.assertEqual([maze_pixels(hidden, q) for q in QUARTERS], [0, 0, 0, 0])
            time.sleep(1.0)  # frozen meanwhile: it comes back as it was, not anew
            s.press("5")
            time.sleep(0.3)
            back = maze_pixels(s.screenshot(), FLAT)
            self.assertGreaterEqual(back, grown * 0.9)
            self.assertEqual(s.quit(), 0)

    def test_space_starts_an_empty_maze(self):
        with GlarescopeSession() as s:
            grown = maze_pixels(wait_for_maze(s, FLAT, 1000), FLAT)
            self.assertGreaterEqual(grown, 1000)
            s.press("space")
            time.sleep(0.2)
            emptied = maze_pixels(s.screenshot(os.path.join(SHOTS, "glarescope-maze-space.png")),
                                  FLAT)
            self.assertLess(emptied, grown / 2)
            self.assertEqual(s.quit(), 0)


class WindowSwitches(unittest.TestCase):
    def switch(self, s):
        """One round: the maze off, F1, and the maze on again in the new window,
        which was made with the mode off and so must find its own texture."""
        s.press("5")
        time.sleep(0.5)
        # The display has no 800 x 600 mode: after the box it stays windowed.
        s.press("F1")
        s.answer_box("Korvel GL", "Return")
        s.use_window(SWITCH_TITLE)
        s.press("5")
        time.sleep(1.0)

    def test_switches_keep_memory_flat_and_the_maze_running(self):
        if sanitized_binary():
            self.skipTest("the sanitizer's quarantine keeps freed memory resident")
        with GlarescopeSession() as s:
            time.sleep(1.0)
            for _ in range(3):  # the driver's caches fill during the first ones
                self.switch(s)
            settled = s.rss_kib()
            for _ in range(5):
                self.switch(s)
            grown = s.rss_kib() - settled
            # A leaked context with its buffers costs megabytes per switch.
            self.assertLess(grown, 3 * 1024, "kB gained over five switches")
            shot = wait_for_maze(s, FLAT, 50)
            shot.save_png(os.path.join(SHOTS, "glarescope-maze-switched.png"))
            self.assertGreater(maze_pixels(shot, FLAT), 0, "the maze runs in the last window")
            self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
