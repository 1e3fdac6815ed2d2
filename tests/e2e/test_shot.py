"""Repeatable pictures as a user makes them: --shot draws its frames on the
frame clock (every clock from 0, 1/60 s a frame, the maze's seed fixed), saves
the last as a PNG and exits 0; two runs give the same file, byte for byte,
and another view gives another picture. A shot replaces a file of its name."""

import os
import struct
import subprocess
import tempfile
import unittest

from glarescope_session import BINARY, ROOT, TIMEOUT
from xsession import Xvfb, end, start, tool_env

LENS = os.path.join(ROOT, "lenses", "double-gauss-50.toml")


def png_size(path):
    """(width, height) from a PNG file's header."""
    with open(path, "rb") as png:
        head = png.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", head[16:24])


class ShotTest(unittest.TestCase):
    def shot(self, display, path, *args):
        """Runs glarescope --shot PATH ARGS on `display`; (status, standard error)."""
        process = start([BINARY, "--shot", path] + list(args), cwd=ROOT,
                        env=tool_env(display), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            _, err = process.communicate(timeout=TIMEOUT)
        finally:
            end(process)
        return process.returncode, err.decode(errors="replace")

    def test_two_shots_of_a_view_are_the_same_file(self):
        view = ["--lens", LENS, "--heading", "8", "--pitch", "-5", "--fnumber", "3.2",
                "--frames", "40"]
        with tempfile.TemporaryDirectory(prefix="glarescope-shot-") as folder, Xvfb() as x:
            paths = [os.path.join(folder, name) for name in ("a.png", "b.png", "c.png")]
            for path in paths[:2]:
                status, err = self.shot(x.display, path, *view)
                self.assertEqual(status, 0, err)
                self.assertIn("saved %s" % path, err)
                self.assertEqual(png_size(path), (800, 600))
            with open(paths[0], "rb") as a, open(paths[1], "rb") as b:
                self.assertEqual(a.read(), b.read(), "two shots of one view differ")

            # Another heading is another picture; the same name is replaced.
            status, err = self.shot(x.display, paths[1], *view[:2], "--heading", "-8",
                                    "--frames", "40")
            self.assertEqual(status, 0, err)
            with open(paths[0], "rb") as a, open(paths[1], "rb") as b:
                self.assertNotEqual(a.read(), b.read())
            self.assertEqual(sorted(os.listdir(folder)), ["a.png", "b.png"])

    def test_a_shot_that_cannot_be_written_says_why(self):
        with Xvfb() as x:
            status, err = self.shot(x.display, "/nowhere/at/all.png", "--frames", "2")
        self.assertEqual(status, 1)
        self.assertIn("glarescope: cannot save /nowhere/at/all.png: ", err)


if __name__ == "__main__":
    unittest.main()
