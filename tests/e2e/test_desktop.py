"""The program on desktop-like set-ups: under a window manager (openbox)
that frames, resizes, maximises, iconifies and closes its window; fullscreen
on 24- and 16-bit screens; a French keyboard layout; installed into a prefix
and started from / with a clean environment; an X server without core fonts,
where no message box can be shown; and a headless Wayland desktop."""

import contextlib
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from glarescope_session import (BINARY, FIRST_TITLE, ROOT, SWITCH_QUESTION, TIMEOUT,
                                GlarescopeSession, end, fullscreen, run, shot_path, start,
                                turn_light_out_of_view, xprop)
from pictures import cylinder_drawn, maze_hidden, text_column
from wayland_desktop import WaylandDesktop

BUILD = os.path.dirname(BINARY)
# How long no frame must come for a window to count as not drawn: long
# against a frame (a few ms here), short against the test.
QUIET_SECONDS = 1.0


def wmctrl(session, *args):
    run(["wmctrl"] + list(args), session.env_for_tools())


def wait_for_stillness(session, seconds):
    """Waits until no frame has been drawn for `seconds`; fails when frames go on."""
    last = [session.frames(), time.monotonic()]

    def still():
        count = session.frames()
        if count != last[0]:
            last[:] = [count, time.monotonic()]
        return time.monotonic() - last[1] >= seconds
    session.wait_until(still, "frames to stop for %.1f s" % seconds)


def drawn_right_of(shot, x):
    """Coloured pixels right of `x`: there only once the scene is laid out for
    a client area wider than `x` (glClear blacks the rest of the buffer)."""
    return sum(1 for _, _, (r, g, b) in shot.pixels(x, 0, shot.width, shot.height, 4)
               if r + g + b > 150)


def flare_in_view(shot):
    return shot.brightest_centroid(step=2) is not None


class UnderAWindowManager(unittest.TestCase):
    def session(self, **options):
        return GlarescopeSession(window_manager="openbox", **options)

    def test_the_window_is_framed_and_can_be_resized_and_maximised(self):
        with self.session() as s:
            extents = xprop(s, s.window, "_NET_FRAME_EXTENTS")
            self.assertRegex(extents, r"= \d+, \d+, [1-9]\d*, \d+", "no frame drawn around it")
            actions = xprop(s, s.window, "_NET_WM_ALLOWED_ACTIONS")
            for action in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ"):
                self.assertIn(action, actions)

            s.xdo("windowsize", s.window, "1000", "700")
            s.wait_until(lambda: s.client_size() == (1000, 700), "the client to be 1000 x 700")
            resized = s.watch(lambda shot: drawn_right_of(shot, 820) > 50)
            resized.save_png(shot_path("glarescope-resized.png"))
            self.assertEqual((resized.width, resized.height), (1000, 700))
            self.assertGreater(drawn_right_of(resized, 820), 50, "nothing drawn right of 800")

            wmctrl(s, "-i", "-r", s.window, "-b", "add,maximized_vert,maximized_horz")
            s.wait_until(lambda: s.client_size()[0] > 1000, "the maximised client")
            maximised = s.watch(lambda shot: drawn_right_of(shot, 1004) > 20)
            maximised.save_png(shot_path("glarescope-maximised.png"))
            self.assertGreater(drawn_right_of(maximised, 1004), 20, "nothing drawn right of 1000")
            self.assertEqual(s.quit(), 0)

    def test_iconified_it_draws_nothing_and_restored_it_draws_again(self):
        with self.session() as s:
            s.wait_frames(10)
            s.xdo("windowminimize", "--sync", s.window)
            s.wait_until(lambda: "Iconic" in xprop(s, s.window, "WM_STATE"), "the iconic state")
            wait_for_stillness(s, QUIET_SECONDS)

            wmctrl(s, "-i", "-a", s.window)
            s.wait_until(lambda: "Normal" in xprop(s, s.window, "WM_STATE"), "the normal state")
            s.wait_frames(10)
            self.assertEqual(s.client_size(), (800, 600))
            self.assertEqual(s.quit(), 0)

    def test_it_keeps_drawing_and_reading_keys_when_focus_goes_and_comes_back(self):
        with self.session() as s, contextlib.ExitStack() as stack:
            clock = start(["xclock"], env=s.env_for_tools(), stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
            stack.callback(end, clock)
            other = s.find_window("xclock")
            s.xdo("windowactivate", "--sync", other)
            s.wait_frames(10)
            s.xdo("windowactivate", "--sync", s.window)
            s.press("5")
            hidden = s.watch(maze_hidden)
            self.assertTrue(maze_hidden(hidden), "key 5 did nothing after the focus came back")
            self.assertEqual(s.quit(), 0)

    def test_the_close_button_ends_it_with_status_0(self):
        with self.session() as s:
            wmctrl(s, "-i", "-c", s.window)
            self.assertEqual(s.wait_exit(), 0)


class Fullscreen(unittest.TestCase):
    def test_granted_on_a_24_bit_screen_at_start_and_after_two_switches(self):
        with GlarescopeSession(answer="Yes", screen="800x600x24",
                               window_manager="openbox") as s:
            s.wait_until(lambda: fullscreen(s), "the fullscreen state")
            self.assertEqual(s.geometry(), (0, 0, 800, 600))
            s.switch_mode(answer=None)
            s.wait_until(lambda: not fullscreen(s), "a plain window after F1")
            s.switch_mode(answer=None)  # no "Korvel GL" question: the mode exists
            s.wait_until(lambda: fullscreen(s), "fullscreen after the second F1")
            self.assertEqual(s.geometry(), (0, 0, 800, 600))
            shot = s.watch(cylinder_drawn)
            shot.save_png(shot_path("glarescope-fullscreen-after-f1.png"))
            self.assertTrue(cylinder_drawn(shot), "no scene in fullscreen")
            self.assertEqual(s.quit(), 0)

    def test_granted_on_a_16_bit_screen(self):
        with GlarescopeSession(answer="Yes", screen="800x600x16",
                               window_manager="openbox") as s:
            s.wait_until(lambda: fullscreen(s), "the fullscreen state")
            self.assertEqual(s.geometry(), (0, 0, 800, 600))
            self.assertEqual(s.quit(), 0)

    def test_refused_without_an_800_by_600_mode_and_the_demo_goes_on_in_a_window(self):
        with GlarescopeSession(answer="Yes", wait_for_title=None, screen="1024x768x24",
                               window_manager="openbox") as s:
            s.answer_box(SWITCH_QUESTION, "Return")
            s.use_window(FIRST_TITLE)
            self.assertFalse(fullscreen(s))
            self.assertEqual(s.client_size(), (800, 600))
            self.assertEqual(s.quit(), 0)


class FrenchLayout(unittest.TestCase):
    def test_the_keys_where_1_2_and_5_are_work(self):
        # On a French keyboard those keys give &, e-acute and ( without Shift.
        with GlarescopeSession(keyboard_layout="fr") as s:
            s.press("parenleft")
            self.assertTrue(maze_hidden(s.watch(maze_hidden)), "the key of 5 kept the maze")
            turn_light_out_of_view(s)  # so that the text column is all text
            turned = s.watch(lambda shot: not flare_in_view(shot))
            self.assertFalse(flare_in_view(turned), "the light is still in view")
            before = text_column(turned)
            s.press("ampersand")
            shown = s.watch(lambda shot: text_column(shot) > before + 400)
            self.assertGreater(text_column(shown), before + 400, "the key of 1 showed no text")
            s.press("eacute")
            hidden = s.watch(lambda shot: text_column(shot) < before + 100)
            self.assertLess(text_column(hidden), before + 100, "the key of 2 kept the text")
            self.assertEqual(s.quit(), 0)


class Installed(unittest.TestCase):
    def test_started_from_the_root_folder_with_a_clean_environment(self):
        with tempfile.TemporaryDirectory(prefix="glarescope-prefix-") as prefix:
            subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                           stdout=subprocess.DEVNULL, timeout=TIMEOUT)
            entry = os.path.join(prefix, "share", "applications", "glarescope.desktop")
            validation = subprocess.run(["desktop-file-validate", entry], stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, timeout=TIMEOUT)
            self.assertEqual(validation.returncode, 0, validation.stdout.decode())
            self.assertTrue(os.path.isfile(os.path.join(
                prefix, "share", "icons", "hicolor", "64x64", "apps", "glarescope.png")))
            with GlarescopeSession(binary=os.path.join(prefix, "bin", "glarescope"), cwd="/",
                                   clean_env=True) as s:
                self.assertTrue(cylinder_drawn(s.watch(cylinder_drawn)), "no scene drawn")
                self.assertEqual(s.quit(), 0)


class NoMessageBoxes(unittest.TestCase):
    """Without core fonts SDL can show no message box; the text goes to
    standard error and the answer that keeps the demo in a window is taken."""

    def test_the_demo_opens_its_window_and_quits_with_status_0(self):
        with GlarescopeSession(answer=None, xvfb_args=["-fp", "built-ins"]) as s:
            self.assertIn("Start FullScreen?", s.stderr())
            self.assertEqual(s.client_size(), (800, 600))
            self.assertEqual(s.quit(), 0)

    def test_without_its_art_it_ends_with_status_1(self):
        with tempfile.TemporaryDirectory(prefix="glarescope-no-art-") as folder:
            os.mkdir(os.path.join(folder, "bin"))
            binary = os.path.join(folder, "bin", "glarescope")
            shutil.copy(BINARY, binary)
            with GlarescopeSession(answer=None, wait_for_title=None, binary=binary, cwd=folder,
                                   xvfb_args=["-fp", "built-ins"]) as s:
                self.assertEqual(s.wait_exit(), 1)
                self.assertIn("Initialization Failed.", s.stderr())


class Wayland(unittest.TestCase):
    def test_it_draws_and_closes_with_status_0(self):
        with WaylandDesktop() as desktop:
            program = desktop.start([BINARY], cwd=ROOT,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            desktop.wait_for_screenshot(cylinder_drawn, TIMEOUT, "the scene on the Wayland desktop")
            desktop.close_focused_window()
            self.assertEqual(program.wait(timeout=TIMEOUT), 0)


if __name__ == "__main__":
    unittest.main()
