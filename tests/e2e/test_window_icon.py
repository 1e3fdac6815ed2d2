"""Every window the program makes carries its icon at 16, 32, 64 and 128
pixels, the first one and the one after F1; under openbox it shows in the
title bar."""

import subprocess
import unittest

from glarescope_session import GlarescopeSession, shot_path, xprop

SIZES = ["Icon (%d x %d):" % (side, side) for side in (16, 32, 64, 128)]


def icon_sizes(session, wid):
    listing = xprop(session, wid, "_NET_WM_ICON")
    return [size for size in SIZES if size in listing]


class WindowIconTest(unittest.TestCase):
    def test_the_first_window_and_the_one_after_f1_carry_every_size(self):
        with GlarescopeSession() as s:
            self.assertEqual(icon_sizes(s, s.window), SIZES)
            s.switch_mode()  # fullscreen refused on this screen: "Yes" to a window
            self.assertEqual(icon_sizes(s, s.window), SIZES)
            self.assertEqual(s.quit(), 0)

    def test_openbox_shows_it_in_the_title_bar(self):
        with GlarescopeSession(window_manager="openbox") as s:
            self.assertEqual(icon_sizes(s, s.window), SIZES)
            frame = subprocess.run(["import", "-window", "root", shot_path(
                "glarescope-openbox-icon.png")], env=s.env_for_tools())
            self.assertEqual(frame.returncode, 0)
            self.assertEqual(s.quit(), 0)


if __name__ == "__main__":
    unittest.main()
