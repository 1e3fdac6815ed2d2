"""Soft occlusion as a user sees it: the tumbling cylinder's tube swings past
the light straight ahead every nine seconds. With the mode off the flare
strobes, all there or gone; with key O it dims and brightens through levels
in between. The mode and its overlay line stay after an F1 switch."""

import math
import time
import unittest

from glarescope_session import GlarescopeSession, shot_path
from pictures import overlay_row_pixels

CENTRE = (400, 300)
# A ring of the big glow and the streaks outside anything the cylinder covers
# (its ends reach about 80 pixels from the centre).
RING = (110, 200)
CROSSING_WAIT = 30.0  # seconds; the tube lines up with the light every nine


def ring_brightness(shot):
    """Mean r + g + b over the ring around the light's image."""
    total = count = 0
    for x, y, (r, g, b) in shot.pixels(CENTRE[0] - RING[1], CENTRE[1] - RING[1],
                                       CENTRE[0] + RING[1], CENTRE[1] + RING[1], step=4):
        if RING[0] <= math.hypot(x - CENTRE[0], y - CENTRE[1]) <= RING[1]:
            total, count = total + r + g + b, count + 1
    return total / count


def watch_one_crossing(session, label):
    """Brightness of screenshots taken one after the other until the flare has
    come and gone again (or the wait ends). The shot nearest half the
    brightest is saved as glarescope-soft-<label>.png."""
    levels, shots = [], []
    seen = False
    deadline = time.monotonic() + CROSSING_WAIT
    while time.monotonic() < deadline:
        shot = session.screenshot()
        level = ring_brightness(shot)
        levels.append(level)
        shots.append(shot)
        seen = seen or level > 5
        if seen and level < 1:
            break
    half = max(levels) / 2
    nearest = min(range(len(levels)), key=lambda i: abs(levels[i] - half))
    shots[nearest].save_png(shot_path("glarescope-soft-%s.png" % label))
    return levels


def soft_line_pixels(shot):
    """White pixels in the overlay row under the frame rate (font height 140)."""
    return overlay_row_pixels(shot, 140)


class SoftOcclusion(unittest.TestCase):
    def test_the_flare_strobes_with_the_mode_off_and_dims_with_it_on(self):
        with GlarescopeSession() as s:
            s.press("5")  # maze off: the flare scene fills the window
            hard = watch_one_crossing(s, "off")
            full = max(hard)
            self.assertGreater(full, 10, "the flare never showed: %r" % hard)
            between = [level for level in hard if 0.03 * full < level < 0.97 * full]
            self.assertEqual(between, [], "one sample gives all or nothing: %r" % hard)
            self.assertLess(min(hard), 1, "the flare never went: %r" % hard)

            s.press("o")
            soft = watch_one_crossing(s, "on")
            tenths = {round(10 * level / full) for level in soft}
            self.assertGreaterEqual(len(tenths), 3, "too few levels: %r" % soft)
            self.assertTrue(any(0.1 * full < level < 0.9 * full for level in soft),
                            "no level between dark and full: %r" % soft)
            self.assertLess(max(soft), 1.03 * full)

            # F1 keeps the mode; the overlay shows its line, and O takes it away.
            s.switch_mode()
            s.press("1")
            shown = s.watch(lambda shot: soft_line_pixels(shot) > 30)
            self.assertGreater(soft_line_pixels(shown), 30, "no soft occlusion line after F1")
            s.press("o")
            gone = s.watch(lambda shot: soft_line_pixels(shot) == 0)
            self.assertEqual(soft_line_pixels(gone), 0, "the soft occlusion line stayed after key O")
            self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
