"""Key F12 as a user meets it: the frame on the screen lands as a PNG in the
pictures folder, beside older pictures and never over one; a folder that
cannot be written, or a PNG writer (SDL2_image, loaded at the first F12) that
cannot be loaded, is said so, and the demo goes on."""

import datetime
import os
import re
import subprocess
import tempfile
import unittest

from glarescope_session import TIMEOUT, GlarescopeSession, Image, shot_path
from pictures import overlay_row_pixels

SAVED = re.compile(r"glarescope: screenshot saved to (\S+)\n")
NOT_SAVED = re.compile(r"glarescope: no screenshot: cannot write (\S+) \((.+)\)\n")
# Names taken in advance for this long from the test's start: the program's
# F12 falls within it even on a slow machine.
TAKEN_SECONDS = 2 * 60


def read_png(path):
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                         check=True, timeout=TIMEOUT).stdout
    return Image(ppm)


def home_env(home):
    """A home of its own, with no configured user folders: xdg-user-dir then
    answers the home itself, and the program takes home/Pictures."""
    return {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")}


def take_names(pictures, start):
    """Files under every plain name the program could choose from `start` on."""
    taken = {}
    for second in range(TAKEN_SECONDS):
        moment = start + datetime.timedelta(seconds=second)
        path = os.path.join(pictures, moment.strftime("glarescope-%Y%m%d-%H%M%S.png"))
        with open(path, "w") as picture:
            picture.write("an older picture\n")
        taken[path] = "an older picture\n"
    return taken


class ScreenshotKeyTest(unittest.TestCase):
    def test_f12_saves_the_frame_as_shown_without_overwriting(self):
        with tempfile.TemporaryDirectory(prefix="glarescope-home-") as home:
            pictures = os.path.join(home, "Pictures")
            os.mkdir(pictures)
            taken = take_names(pictures, datetime.datetime.now().replace(microsecond=0))
            with GlarescopeSession(env=home_env(home)) as s:
                s.press("p")  # a still frame, so the window shows what was saved
                s.wait_frames(2)
                s.press("F12")
                s.wait_until(lambda: SAVED.search(s.stderr()), "the saved path")
                path = SAVED.search(s.stderr()).group(1)
                shown = s.screenshot(shot_path("glarescope-f12-window.png"))
                self.assertEqual(os.path.dirname(path), pictures)
                self.assertRegex(os.path.basename(path),
                                 r"^glarescope-\d{8}-\d{6}-2\.png$")
                saved = read_png(path)
                read_png(path).save_png(shot_path("glarescope-f12-saved.png"))
                self.assertEqual((saved.width, saved.height), (shown.width, shown.height))
                self.assertTrue(saved.data == shown.data, "the PNG is not the frame shown")
                self.assertFalse(shown.uniform())
                self.assertEqual(s.quit(), 0)
            for older, text in taken.items():
                with open(older) as picture:
                    self.assertEqual(picture.read(), text, older)

    def test_an_unwritable_folder_is_reported_and_the_demo_goes_on(self):
        with tempfile.TemporaryDirectory(prefix="glarescope-home-") as home:
            pictures = os.path.join(home, "Pictures")
            if os.geteuid() == 0:  # root writes anywhere a mode allows: take a folder of the kernel's
                os.symlink("/sys/kernel", pictures)
            else:
                os.mkdir(pictures, 0o555)
            with GlarescopeSession(env=home_env(home)) as s:
                s.press("1")
                s.press("F12")
                s.wait_until(lambda: NOT_SAVED.search(s.stderr()), "the failure on standard error")
                path, reason = NOT_SAVED.search(s.stderr()).groups()
                self.assertEqual(os.path.dirname(path), pictures)
                self.assertEqual(reason, "Permission denied")
                shot = s.watch(lambda shot: overlay_row_pixels(shot, 140) > 30)
                shot.save_png(shot_path("glarescope-f12-unwritable.png"))
                self.assertGreater(overlay_row_pixels(shot, 140), 30, "no SCREENSHOT line")
                s.wait_frames(20)  # the demo goes on
                self.assertEqual(s.quit(), 0)

    def test_a_png_writer_that_cannot_be_loaded_is_reported_and_the_demo_goes_on(self):
        with tempfile.TemporaryDirectory(prefix="glarescope-home-") as home:
            pictures = os.path.join(home, "Pictures")
            libraries = os.path.join(home, "lib")
            os.mkdir(pictures)
            os.mkdir(libraries)
            # Found before the system's SDL2_image, and no library at all.
            with open(os.path.join(libraries, "libSDL2_image-2.0.so.0"), "w") as fake:
                fake.write("not a library\n")
            env = dict(home_env(home), LD_LIBRARY_PATH=libraries)
            with GlarescopeSession(env=env) as s:
                s.wait_frames(2)  # started without it
                s.press("F12")
                s.wait_until(lambda: NOT_SAVED.search(s.stderr()), "the failure on standard error")
                path, reason = NOT_SAVED.search(s.stderr()).groups()
                self.assertEqual(os.path.dirname(path), pictures)
                self.assertRegex(reason, r"^the PNG writer, SDL2_image, cannot be loaded: "
                                         r".*libSDL2_image-2\.0\.so\.0")
                self.assertEqual(os.listdir(pictures), [])
                s.wait_frames(20)  # the demo goes on
                self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
