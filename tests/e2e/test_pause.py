"""Key P as a user meets it: the scene stands still while frames go on being
drawn and the turning keys still act; P again lets the cylinder go on from
where it stood, not from where the clock has got to."""

import time
import unittest

from glarescope_session import GlarescopeSession, shot_path
from pictures import overlay_row_pixels

DEGREES_PER_SECOND = 20.0  # the cylinder's tumble: the clock's milliseconds / 50
PAUSED_SECONDS = 3.0       # long enough that a jump (60 degrees) cannot pass for motion
# The angle is a float of the machine's uptime, coarse after weeks of it.
ANGLE_SLACK = 2.0


class PauseTest(unittest.TestCase):
    def test_p_stops_the_scene_and_resumes_it_without_a_jump(self):
        with GlarescopeSession() as s:
            s.wait_frames(5)
            moving = s.tumble()
            s.wait_frames(10)
            self.assertNotEqual(s.tumble(), moving, "the cylinder does not tumble at all")

            s.press("p")
            paused_at = time.monotonic()
            angle = s.tumble()
            first = s.screenshot(shot_path("glarescope-paused-1.png"))
            frames = s.frames()
            s.wait_until(lambda: time.monotonic() - paused_at >= 1.0 and s.frames() >= frames + 10,
                         "a second of frames")
            second = s.screenshot(shot_path("glarescope-paused-2.png"))
            self.assertEqual(s.tumble(), angle, "the cylinder turned while paused")
            self.assertTrue(first.data == second.data, "the paused scene changed")

            # Turning still acts on the paused scene.
            s.hold_frames("d", 60)
            turned = s.screenshot(shot_path("glarescope-paused-turned.png"))
            self.assertFalse(turned.data == second.data, "D did nothing while paused")
            self.assertEqual(s.tumble(), angle)

            s.wait_until(lambda: time.monotonic() - paused_at >= PAUSED_SECONDS, "the pause")
            pressed = time.monotonic()
            s.press("p")
            s.wait_frames(2)
            advance = s.tumble() - angle
            since = time.monotonic() - pressed
            self.assertGreater(advance, 0.0, "the cylinder did not resume")
            self.assertLessEqual(advance, since * DEGREES_PER_SECOND + ANGLE_SLACK,
                                 "the cylinder jumped by the paused time")
            self.assertEqual(s.quit(), 0)

    def test_the_overlay_says_paused(self):
        with GlarescopeSession() as s:
            s.press("1")
            s.wait_frames(2)
            self.assertLess(overlay_row_pixels(s.screenshot(), 140), 10)
            s.press("p")
            shot = s.watch(lambda shot: overlay_row_pixels(shot, 140) > 30)
            shot.save_png(shot_path("glarescope-paused-overlay.png"))
            self.assertGreater(overlay_row_pixels(shot, 140), 30, "no PAUSED line")
            s.press("p")
            s.wait_frames(2)
            self.assertLess(overlay_row_pixels(s.screenshot(), 140), 10, "PAUSED stayed")
            self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
