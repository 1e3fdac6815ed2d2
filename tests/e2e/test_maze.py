"""The maze as a user sees it: the four quarters fill with colour, key 5 hides
and freezes the maze and brings it back, Space starts an empty one, and
switching between windowed and fullscreen keeps the memory flat."""

import unittest

from glarescope_session import GlarescopeSession, sanitized_binary, shot_path
from pictures import FLAT, QUARTERS, maze_hidden, maze_pixels


def wait_for_maze(session, quarter, at_least):
    """Screenshots until the quarter shows `at_least` maze pixels; that one."""
    return session.watch(lambda shot: maze_pixels(shot, quarter) >= at_least,
                         "%d maze pixels in a quarter" % at_least)


class MazeQuarters(unittest.TestCase):
    def test_quarters_fill_with_colour_over_time(self):
        with GlarescopeSession() as s:
            first = maze_pixels(s.screenshot(), FLAT)
            seen = set()

            def all_seen(shot):
                seen.update(i for i, q in enumerate(QUARTERS) if maze_pixels(shot, q) > 20)
                return len(seen) == 4
            s.watch(all_seen, "the maze in all four quarters").save_png(shot_path("glarescope-maze.png"))
            self.assertEqual(seen, {0, 1, 2, 3}, "quarters that showed the maze")
            self.assertGreaterEqual(maze_pixels(wait_for_maze(s, FLAT, first + 300), FLAT),
                                    first + 300)
            self.assertEqual(s.quit(), 0)

    def test_key_5_hides_and_freezes_the_maze_and_brings_it_back(self):
        with GlarescopeSession() as s:
            grown = maze_pixels(wait_for_maze(s, FLAT, 600), FLAT)
            self.assertGreaterEqual(grown, 600)
            s.press("5")
            hidden = s.watch(maze_hidden)
            hidden.save_png(shot_path("glarescope-maze-off.png"))
            self.assertEqual([maze_pixels(hidden, q) for q in QUARTERS], [0, 0, 0, 0])
            # Frames go on meanwhile (the cylinder tumbles); the maze must come
            # back as it was, not grown and not anew.
            s.watch(lambda shot: shot.data != hidden.data, "frames going on with the maze off")
            s.press("5")
            back = maze_pixels(wait_for_maze(s, FLAT, 1), FLAT)
            self.assertGreaterEqual(back, grown * 0.9)
            self.assertEqual(s.quit(), 0)

    def test_space_starts_an_empty_maze(self):
        with GlarescopeSession() as s:
            grown = maze_pixels(wait_for_maze(s, FLAT, 1000), FLAT)
            self.assertGreaterEqual(grown, 1000)
            s.press("space")
            emptied = s.watch(lambda shot: maze_pixels(shot, FLAT) < grown / 2)
            emptied.save_png(shot_path("glarescope-maze-space.png"))
            self.assertLess(maze_pixels(emptied, FLAT), grown / 2)
            self.assertEqual(s.quit(), 0)


class WindowSwitches(unittest.TestCase):
    def switch(self, s):
        """One round: the maze off, F1, and the maze on again in the new window,
        which was made with the mode off and so must find its own texture."""
        s.press("5")
        self.assertTrue(maze_hidden(s.watch(maze_hidden)), "key 5 left the maze on")
        # The display has no 800 x 600 mode: after the question it stays windowed.
        s.switch_mode()
        s.press("5")
        self.assertGreater(maze_pixels(wait_for_maze(s, FLAT, 1), FLAT), 0,
                           "no maze in the new window")

    def test_switches_keep_memory_flat_and_the_maze_running(self):
        if sanitized_binary():
            self.skipTest("the sanitizer's quarantine keeps freed memory resident")
        with GlarescopeSession() as s:
            wait_for_maze(s, FLAT, 1)
            for _ in range(3):  # the driver's caches fill during the first ones
                self.switch(s)
            settled = s.rss_kib()
            for _ in range(5):
                self.switch(s)
            grown = s.rss_kib() - settled
            # A leaked context with its buffers costs megabytes per switch.
            self.assertLess(grown, 3 * 1024, "kB gained over five switches")
            shot = wait_for_maze(s, FLAT, 50)
            shot.save_png(shot_path("glarescope-maze-switched.png"))
            self.assertGreater(maze_pixels(shot, FLAT), 0, "the maze runs in the last window")
            self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
