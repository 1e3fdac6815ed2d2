"""A lens's flare printed as a flare file keeps its iris, as a user meets it:
each preset in lenses/, stopped down to f/16 and with its ghosts turned down
out of sight, printed with --print-flare and shown with --flare, draws a star
with the lens's blades: 2n spikes for n odd, n for n even."""

import cmath
import glob
import math
import os
import re
import subprocess
import tempfile
import unittest

from glarescope_session import BINARY, ROOT, TIMEOUT, GlarescopeSession, shot_path
from pictures import maze_hidden

TURN_FRAMES = 50  # key A: the light 10 degrees to the right, clear of the cylinder
RADII = range(40, 101, 4)  # the ring around the light where the spikes are counted, px


def stopped_down(text):
    """The lens file at f/16, its ghosts' gain a millionth so that none is drawn."""
    text = re.sub(r"(?m)^exposure\s*=.*$", "", text)
    text = re.sub(r"(?m)^fnumber\s*=.*$", "fnumber = 16.0", text)
    return "exposure = 0.000001\n" + text


def blades_of(text):
    found = re.search(r"(?m)^blades\s*=\s*(\d+)", text)
    return int(found.group(1)) if found else 0


def angular_profile(shot, centre):
    """Red and green summed over RADII at each whole degree around `centre`:
    the tumbling cylinder, which may cross the ring, is blue alone."""
    cx, cy = centre
    profile = []
    for degree in range(360):
        a = math.radians(degree)
        level = 0
        for r in RADII:
            x, y = int(round(cx + r * math.cos(a))), int(round(cy - r * math.sin(a)))
            red, green, _ = shot.pixel(x, y)
            level += red + green
        profile.append(level)
    return profile


def strongest_harmonic(profile, lowest=3, highest=40):
    """The number of repeats around the circle that the profile has most of."""
    mean = sum(profile) / len(profile)

    def amplitude(k):
        return abs(sum((p - mean) * cmath.exp(-2j * math.pi * k * i / len(profile))
                       for i, p in enumerate(profile)))
    return max(range(lowest, highest + 1), key=amplitude)


class FlareIrisTest(unittest.TestCase):
    def test_every_presets_printed_flare_shows_its_blades_in_its_star(self):
        presets = sorted(glob.glob(os.path.join(ROOT, "lenses", "*.toml")))
        self.assertGreaterEqual(len(presets), 2)
        for preset in presets:
            name = os.path.splitext(os.path.basename(preset))[0]
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="glarescope-iris-") as d:
                with open(preset) as source:
                    text = source.read()
                blades = blades_of(text)
                lens, flare = os.path.join(d, "lens.toml"), os.path.join(d, "flare.toml")
                with open(lens, "w") as out:
                    out.write(stopped_down(text))
                printed = subprocess.run([BINARY, "--lens", lens, "--print-flare"],
                                         stdout=subprocess.PIPE, timeout=TIMEOUT, check=True)
                with open(flare, "wb") as out:
                    out.write(printed.stdout)
                self.assertIn("[aperture]\nblades = %d\n" % blades, printed.stdout.decode())
                self.assertIn("opening = ", printed.stdout.decode())
                if blades == 0:
                    continue  # round: no spikes to count
                with GlarescopeSession(args=["--flare", flare, "--windowed"], answer=None) as s:
                    s.press("5")
                    s.watch(maze_hidden)
                    s.hold_frames("a", TURN_FRAMES)
                    shot = s.screenshot()
                    shot.save_png(shot_path("glarescope-iris-%s-f16.png" % name))
                    centre = shot.brightest_centroid(threshold=600, left=420, step=1)
                    self.assertIsNotNone(centre, "no light on the right")
                    spikes = strongest_harmonic(angular_profile(shot, centre[:2]))
                    self.assertEqual(spikes, 2 * blades if blades % 2 else blades,
                                     "%d blades" % blades)
                    self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
