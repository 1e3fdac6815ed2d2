"""The mouse as a user meets it: dragging with the left button carries the
light's image with the pointer, across the frame and to its edge; a notch of
the wheel steps a lens by a full stop, and the overlay's LENS line reads it
back. The pointer is moved by xdotool (XTEST) on the program's own display."""

import os
import re
import unittest

from glarescope_session import ROOT, GlarescopeSession
from pictures import maze_hidden, read_overlay_row

LENS_ROW = 140
SETTLE_FRAMES = 3  # the drag acts at the end of a frame, shown by the next
TOLERANCE = 10     # pixels


def light_image(shot, near):
    """The centre of the light's white core within 80 pixels of `near`
    (x, y from the top left), or None: the glow's saturated pixels, which
    the streaks surround evenly."""
    x, y = near
    found = shot.brightest_centroid(threshold=760, left=max(0, x - 80), top=max(0, y - 80),
                                    right=min(800, x + 80), bottom=min(600, y + 80))
    return found and found[2] > 20 and found[:2]


class MouseTest(unittest.TestCase):
    def light_near(self, session, pointer):
        """Screenshots until the light's image shows near `pointer`; its centre."""
        shot = session.watch(lambda shot: light_image(shot, pointer),
                             "the light's image near the pointer at %s" % (pointer,))
        return light_image(shot, pointer)

    def test_a_drag_moves_the_light_by_the_pointers_motion(self):
        with GlarescopeSession(args=["--windowed"], answer=None) as s:
            s.press("5")  # the maze off: only the flare scene
            s.watch(maze_hidden)
            s.xdo("mousemove", "--window", s.window, "400", "300")
            s.wait_frames(SETTLE_FRAMES)
            s.xdo("mousedown", "1")
            try:
                # Off the cylinder, which stays in the middle whatever the view.
                path = [(250, 180), (560, 430), (700, 120), (790, 590)]
                s.xdo("mousemove", "--window", s.window, *map(str, path[0]))
                before = self.light_near(s, path[0])
                # Each step is one jump of the pointer, farther than the
                # search reaches: a light found near its end has followed it.
                for start, end in zip(path, path[1:]):
                    s.xdo("mousemove", "--window", s.window, *map(str, end))
                    after = self.light_near(s, end)
                    moved = (after[0] - before[0], after[1] - before[1])
                    pointer = (end[0] - start[0], end[1] - start[1])
                    self.assertLess(abs(moved[0] - pointer[0]), TOLERANCE, (start, end, moved))
                    self.assertLess(abs(moved[1] - pointer[1]), TOLERANCE, (start, end, moved))
                    before = after
            finally:
                s.xdo("mouseup", "1")
            # Let go, the pointer moves alone and the light stays.
            s.xdo("mousemove", "--window", s.window, "100", "100")
            s.wait_frames(SETTLE_FRAMES)
            stays = light_image(s.screenshot(), path[-1])
            self.assertTrue(stays and abs(stays[0] - before[0]) < 2 and abs(stays[1] - before[1]) < 2)

    def test_a_wheel_notch_steps_the_lens(self):
        lens = os.path.join(ROOT, "lenses", "double-gauss-50.toml")
        with GlarescopeSession(args=["--lens", lens, "--windowed"], answer=None) as s:
            s.press("1")
            s.xdo("mousemove", "--window", s.window, "600", "450")

            def reads(fnumber):
                pattern = re.compile(r"LENS Double-Gauss 50 mm f/2 F/%s " % re.escape(fnumber))
                s.watch(lambda shot: pattern.match(read_overlay_row(shot, LENS_ROW)),
                        "the LENS line to read F/%s" % fnumber)

            reads("2.0")
            s.xdo("click", "5")  # a notch towards the user: stopped down
            reads("2.8")
            s.xdo("click", "5")
            reads("4")
            s.xdo("click", "4")  # away from the user: opened up
            reads("2.8")


if __name__ == "__main__":
    unittest.main()
