"""The lens flare as a user sees it: turning right with D swings the flare to
the left, and turning on makes it leave the view.

The camera turns 0.2 degrees per drawn frame while D is held, so the turn per
press follows the frame rate; the test therefore turns in short presses and
looks after each one instead of timing a hold."""

import os
import unittest

from glarescope_session import GlarescopeSession
from pictures import maze_hidden

CENTRE_X = 400
BRIGHT = 600        # r + g + b of the flare's white core; the blue cylinder stays far below
MAX_PRESSES = 80
TURN_SEEN = 1.0  # seconds to wait for a tap's turn to show; a tap can be missed


def flare_centre(shot):
    return shot.brightest_centroid(threshold=BRIGHT, step=2)


def brightest(shot):
    return max(r + g + b for _, _, (r, g, b) in shot.pixels(step=1))


class FlareTest(unittest.TestCase):
    def test_turning_right_moves_the_flare_left_until_it_leaves_the_view(self):
        dump = os.environ.get("GLARESCOPE_DUMP_DIR")
        with GlarescopeSession() as s:
            # Maze mode off, so that only the flare scene is on the screen.
            s.press("5")
            shot = s.watch(maze_hidden)

            sightings = []  # x of the flare's bright core after each press
            gone = None
            for press in range(MAX_PRESSES):
                last = flare_centre(shot)
                s.tap("d")
                shot = s.watch(lambda shot: flare_centre(shot) != last, TURN_SEEN)
                found = flare_centre(shot)
                if found:
                    sightings.append(found[0])
                    if dump and len(sightings) == 2:
                        shot.save_png(os.path.join(dump, "e2e_flare_left.png"))
                elif sightings and sightings[-1] < 150:
                    gone = shot  # past the left edge, not behind the cylinder
                    break

            self.assertGreaterEqual(len(sightings), 3, "the flare was hardly ever seen")
            # The light started straight ahead; turning right puts it left of
            # the centre and then further left with every press.
            self.assertLess(sightings[0], CENTRE_X)
            for before, after in zip(sightings, sightings[1:]):
                self.assertLessEqual(after, before + 5, "the flare moved right: %r" % sightings)
            self.assertLess(sightings[-1], sightings[0] - 100)

            self.assertIsNotNone(gone, "the flare never left the view: %r" % sightings)
            if dump:
                gone.save_png(os.path.join(dump, "e2e_flare_gone.png"))
            self.assertLess(brightest(gone), BRIGHT, "flare pixels are left on the screen")
            self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
