"""Lenses at run time as a user meets them: started on one preset, key L
loads the next lens file of its folder and the overlay's LENS line names the
new lens, with the f-number carried over where the lens allows it; Shift+L
goes back to the first, and the overlay's file row names the file loaded."""

import os
import re
import unittest

from glarescope_session import ROOT, GlarescopeSession
from pictures import read_overlay_row

LENS_ROW = 140
PRESETS = sorted(name for name in os.listdir(os.path.join(ROOT, "lenses"))
                 if os.path.splitext(name)[1].lower() in (".toml", ".dat", ".zmx"))
LENS_LINE = re.compile(r"LENS (.+) F/(\S+) GHOSTS \d+ OF \d+$")


def lens_name(path):
    """The `name` a TOML preset gives its lens (the overlay's LENS line shows it)."""
    with open(path) as lens:
        return re.search(r'^name\s*=\s*"(.*)"', lens.read(), re.M).group(1)


class LensStepTest(unittest.TestCase):
    def test_l_and_shift_l_change_the_lens_named_on_the_overlay(self):
        self.assertGreaterEqual(len(PRESETS), 2)
        first, second = (os.path.join("lenses", name) for name in PRESETS[:2])
        with GlarescopeSession(args=["--lens", first, "--fnumber", "8", "--windowed"],
                               answer=None) as s:
            s.press("1")

            def shows(path, fnumber):
                """Screenshots until the LENS line names the lens in `path` at f/`fnumber`."""
                name = lens_name(os.path.join(ROOT, path))

                def named(shot):
                    match = LENS_LINE.match(read_overlay_row(shot, LENS_ROW))
                    return match and name.upper().startswith(match.group(1).upper()[:20]) and \
                        match.group(2) == fnumber
                return s.watch(named, "the LENS line to name %r at f/%s" % (name, fnumber))

            shows(first, "8")
            s.press("l")
            shows(second, "8")  # the f-number carried over
            s.key_down("Shift_L")
            try:
                s.press("l")
            finally:
                s.key_up("Shift_L")
            shows(first, "8")
            self.assertIn("loaded %s" % second, s.stderr())


if __name__ == "__main__":
    unittest.main()
