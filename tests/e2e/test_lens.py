"""Flares from a lens as a user meets them: the demo started with --lens on a
preset draws its ghosts; the file saved over with another lens, a later frame
shows the other's ghosts; a broken file changes nothing and the overlay says
LENS FILE, for a lens table (.dat) as for TOML; keys [ and ] stop the lens down and open it up, the ghosts shrink
and grow back, and the overlay's LENS line reads back the f-number; on a
French keyboard, which has [ and ] on AltGr only, the keys where a US keyboard
has them do the same. A saved lens is fitted while the frames go on: they say
so on the LENS FILE line, the lens in use drawn until the new one is fitted."""

import os
import re
import shutil
import tempfile
import unittest

from glarescope_session import (ROOT, GlarescopeSession, preset_at_exposure, preset_session,
                                save_as_an_editor_does, shot_path)
from pictures import maze_hidden, overlay_row_pixels, read_overlay_row

TURN_FRAMES = 50  # key A: the light 10 degrees to the right of the line of sight
LENS_ROW, PROBLEM_ROW = 140, 100  # the LENS rows under the frame rate, a problem's under them


def ghost_pixels(shot, kind):
    """Pixels of the left half (where the light's ghosts fall when the light is
    on the right) that are grey-white (an uncoated lens's ghosts) or magenta
    (a coated one's), every other pixel; the overlay's column left out. The
    traced ghosts are large and faint: the triplet's grey ones lie about 30
    levels over the black, the double-Gauss's purple ones 40 to 255 in red and
    blue; the built-in flare gives about ten grey and no magenta ones."""
    count = 0
    for _, _, (r, g, b) in shot.pixels(0, 0, 400, 600, step=2):
        if kind == "white":
            count += r > 20 and abs(r - g) < 12 and abs(b - g) < 20
        else:
            count += r > 40 and b > 40 and g < min(r, b) - 40
    return count


def uncoated(shot):
    return ghost_pixels(shot, "white") > 1500 and ghost_pixels(shot, "magenta") < 100


def coated(shot):
    return ghost_pixels(shot, "magenta") > 1500 and ghost_pixels(shot, "white") < 300


# The exposure factors the presets are drawn at here, on the gain that needs no
# guessing, whatever look the presets are given: the double-Gauss two EV
# under it, where its coloured ghosts are distinct and none burns white, and
# the uncoated triplet a little more, its many grey ghosts faint but plain.
EXPOSURES = {"double-gauss-50": 0.25, "cooke-triplet": 0.1}


def preset(name):
    """The preset's text with its exposure factor set to EXPOSURES[name]."""
    return preset_at_exposure(name, EXPOSURES[name])


def double_gauss(**options):
    """A session of the demo with the double-Gauss lens (a copy of the preset
    at its exposure here): coated, its ghosts compact and bright enough to
    count at every stop."""
    return preset_session("double-gauss-50", EXPOSURES["double-gauss-50"], **options)


def ghosts_left_of_the_overlay(session):
    """The maze off, the light turned right of the view's middle (its ghosts
    on the left, off the overlay's rows) and the overlay on."""
    session.press("5")
    session.watch(maze_hidden)
    session.hold_frames("a", TURN_FRAMES)
    session.press("1")


def lens_line(session, fnumber):
    """Screenshots until the LENS line names `fnumber`; returns (shot, text)."""
    pattern = re.compile(r"LENS Double-Gauss 50 mm f/2 F/%s GHOSTS \d+ OF 45$" % re.escape(fnumber))
    shot = session.watch(lambda shot: pattern.match(read_overlay_row(shot, LENS_ROW)))
    return shot, read_overlay_row(shot, LENS_ROW)


class LensTest(unittest.TestCase):
    def test_a_saved_lens_changes_the_flare_and_a_broken_one_keeps_it(self):
        with tempfile.TemporaryDirectory(prefix="glarescope-lens-") as folder:
            path = os.path.join(folder, "my-lens.toml")
            save_as_an_editor_does(path, preset("cooke-triplet"))
            with GlarescopeSession(args=["--lens", path, "--windowed"], answer=None) as s:
                s.press("5")  # the maze off: only the flare scene
                s.watch(maze_hidden)
                s.hold_frames("a", TURN_FRAMES)
                shot = s.watch(uncoated)
                shot.save_png(shot_path("glarescope-lens-cooke.png"))
                self.assertTrue(uncoated(shot), "the Cooke triplet's white ghosts were not drawn")

                save_as_an_editor_does(path, preset("double-gauss-50"))
                shot = s.watch(coated)
                shot.save_png(shot_path("glarescope-lens-double-gauss.png"))
                self.assertTrue(coated(shot), "the saved lens did not replace the flare")

                broken = preset("double-gauss-50").replace("radius = ", "radius = \"flat\" #", 1)
                save_as_an_editor_does(path, broken)
                line = "my-lens.toml:%d:" % (broken.split("\n").index(
                    next(l for l in broken.split("\n") if "\"flat\"" in l)) + 1)
                s.press("1")
                shot = s.watch(lambda shot: read_overlay_row(shot, PROBLEM_ROW)
                               .startswith("LENS FILE " + line))
                shot.save_png(shot_path("glarescope-lens-broken.png"))
                self.assertTrue(read_overlay_row(shot, PROBLEM_ROW).startswith(
                    "LENS FILE " + line), read_overlay_row(shot, PROBLEM_ROW))
                self.assertTrue(read_overlay_row(shot, LENS_ROW).startswith(
                    "LENS Double-Gauss 50 mm f/2"), "the lens in use changed")
                # The overlay's white text is on the left now: the magenta ghosts alone tell.
                self.assertGreater(ghost_pixels(s.screenshot(), "magenta"), 1500,
                                   "a broken file changed the flare")
                s.wait_until(lambda: line in s.stderr(), "the message on standard error")
                self.assertEqual(s.stderr().count(line), 1)
                self.assertEqual(s.quit(), 0)

    def test_a_saved_lens_is_fitted_while_the_frames_go_on_with_the_lens_in_use(self):
        with tempfile.TemporaryDirectory(prefix="glarescope-lens-") as folder:
            path = os.path.join(folder, "my-lens.toml")
            save_as_an_editor_does(path, preset("double-gauss-50"))
            with GlarescopeSession(args=["--lens", path, "--windowed"], answer=None) as s:
                s.press("1")
                s.watch(lambda shot: read_overlay_row(shot, LENS_ROW).startswith(
                    "LENS Double-Gauss 50 mm f/2"), "the LENS line to name the double-Gauss")
                # The wide angle, the preset slowest to fit: frames drawn meanwhile
                # say so, with the double-Gauss still in use.
                save_as_an_editor_does(path, preset_at_exposure("nakamura-wide-22", 1.0))
                shot = s.watch(lambda shot: read_overlay_row(shot, PROBLEM_ROW).startswith(
                    "LENS FILE my-lens.toml: fitting"), "a frame drawn while the lens fits")
                shot.save_png(shot_path("glarescope-lens-fitting.png"))
                self.assertTrue(read_overlay_row(shot, LENS_ROW).startswith(
                    "LENS Double-Gauss 50 mm f/2"), read_overlay_row(shot, LENS_ROW))
                s.wait_until(lambda: s.stderr().count("loaded %s" % path) == 2,
                             "the fitted lens in use")
                s.watch(lambda shot: re.search(r"GHOSTS \d+ OF 66$",
                                               read_overlay_row(shot, LENS_ROW)),
                        "the LENS line to count the wide angle's 66 ghosts")
                self.assertIn("%s: fitting its ghosts" % path, s.stderr())
                self.assertEqual(s.quit(), 0)

    def test_a_lens_table_is_watched_like_a_lens_file(self):
        table = os.path.join(ROOT, "tests", "optics", "lens_formats", "double-gauss-50.dat")
        singlet = "# a singlet\n0 5 0 10\n50 4 1.5 20\n-50 0 1 20\n"
        with tempfile.TemporaryDirectory(prefix="glarescope-lens-") as folder:
            path = os.path.join(folder, "my-lens.dat")
            shutil.copy(table, path)
            with GlarescopeSession(args=["--lens", path, "--windowed", "--blades", "6",
                                         "--coating", "quarter-wave"], answer=None) as s:
                s.press("1")
                shot = s.watch(lambda shot: re.match(r"LENS my-lens F/2\.0 GHOSTS \d+ OF 45$",
                                                     read_overlay_row(shot, LENS_ROW)))
                with open(table) as file:
                    rows = file.read().split("\n")
                rows[7] = "12.75 5.705 1.0"  # line 8: three numbers
                save_as_an_editor_does(path, "\n".join(rows))
                shot = s.watch(lambda shot: read_overlay_row(shot, PROBLEM_ROW)
                               .startswith("LENS FILE my-lens.dat:8: a row of a lens table"))
                self.assertTrue(read_overlay_row(shot, LENS_ROW).startswith("LENS my-lens F/2.0"))
                save_as_an_editor_does(path, singlet)
                s.watch(lambda shot: re.match(r"LENS my-lens F/\S+ GHOSTS \d+ OF 1$",
                                              read_overlay_row(shot, LENS_ROW)))
                s.wait_until(lambda: "my-lens.dat:8: a row of a lens table" in s.stderr(),
                             "the message on standard error")
                self.assertEqual(s.quit(), 0)

    def test_f_stops_change_the_ghosts_and_the_overlay_reads_them_back(self):
        with double_gauss() as s:
            ghosts_left_of_the_overlay(s)
            s.press("e")  # FIXED: each ghost keeps its brightness per area as it shrinks
            wide, text = lens_line(s, "2.0")  # f/2.03 wide open, shown as its own value
            wide_ghosts = ghost_pixels(wide, "magenta")
            self.assertGreater(wide_ghosts, 1500, "no ghosts wide open")

            s.press("bracketleft")
            s.press("bracketleft")
            stopped, text = lens_line(s, "4")
            stopped.save_png(shot_path("glarescope-lens-f4.png"))
            stopped_ghosts = ghost_pixels(stopped, "magenta")
            # Two stops quarter the ghosts' areas: far fewer pixels, yet some.
            self.assertLess(stopped_ghosts, wide_ghosts * 0.6, text)
            self.assertGreater(stopped_ghosts, 0, text)

            for _ in range(3):  # past the widest step: it stays there
                s.press("bracketright")
            opened, text = lens_line(s, "2.0")
            self.assertGreater(ghost_pixels(opened, "magenta"), wide_ghosts * 0.8, text)
            self.assertEqual(s.quit(), 0)

    def test_on_a_french_keyboard_the_keys_at_the_us_places_of_the_brackets_step(self):
        # There those keys give a dead circumflex and $ without Shift.
        with double_gauss(keyboard_layout="fr") as s:
            ghosts_left_of_the_overlay(s)
            lens_line(s, "2.0")
            s.press("dead_circumflex")
            s.press("dead_circumflex")
            lens_line(s, "4")
            s.press("dollar")
            shot, text = lens_line(s, "2.8")
            shot.save_png(shot_path("glarescope-lens-french-f2.8.png"))
            self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
