"""The lens flare as a user sees it: turning right with D swings the flare to
the left, and turning on makes it leave the view.

The camera turns 0.2 degrees per drawn frame while D is held; the test turns
in steps of a counted number of frames and looks after each one."""

import unittest

from glarescope_session import GlarescopeSession, shot_path
from pictures import maze_hidden

CENTRE_X = 400
BRIGHT = 600        # r + g + b of the flare's white core; the blue cylinder stays far below
STEP_FRAMES = 10  # 2 degrees a step
MAX_STEPS = 60


def flare_centre(shot):
    return shot.brightest_centroid(threshold=BRIGHT, step=2)


def brightest(shot):
    return max(r + g + b for _, _, (r, g, b) in shot.pixels(step=1))


class FlareTest(unittest.TestCase):
    def test_turning_right_moves_the_flare_left_until_it_leaves_the_view(self):
        with GlarescopeSession() as s:
            # Maze mode off, so that only the flare scene is on the screen.
            s.press("5")
            shot = s.watch(maze_hidden)

            sightings = []  # x of the flare's bright core after each step
            gone = None
            for step in range(MAX_STEPS):
                s.hold_frames("d", STEP_FRAMES)
                shot = s.screenshot()
                found = flare_centre(shot)
                if found:
                    sightings.append(found[0])
                    if len(sightings) == 2:
                        shot.save_png(shot_path("e2e_flare_left.png"))
                elif sightings and sightings[-1] < 150:
                    gone = shot  # past the left edge, not behind the cylinder
                    break

            self.assertGreaterEqual(len(sightings), 3, "the flare was hardly ever seen")
            # The light started straight ahead; turning right puts it left of
            # the centre and then further left with every step.
            self.assertLess(sightings[0], CENTRE_X)
            for before, after in zip(sightings, sightings[1:]):
                self.assertLessEqual(after, before + 5, "the flare moved right: %r" % sightings)
            self.assertLess(sightings[-1], sightings[0] - 100)

            self.assertIsNotNone(gone, "the flare never left the view: %r" % sightings)
            gone.save_png(shot_path("e2e_flare_gone.png"))
            self.assertLess(brightest(gone), BRIGHT, "flare pixels are left on the screen")
            self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
