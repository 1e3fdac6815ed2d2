"""Each of the five art files replaced by a hostile or unusual file, in the
sanitizer build of the real program: a kind that can be converted loads (the
font's text then reads as with the original art); anything else shows the
file's own message, after which a missing font leaves the program running
without text, and a missing flare bitmap ends it with "Initialization Failed."
and status 1. Never a crash, a hang or a sanitizer report."""

import os
import unittest
from contextlib import contextmanager

from bitmap_variants import (direct_bmp, huge_header, palette_bmp, png_file, random_bytes,
                             read_bmp)
from glarescope_session import (FIRST_TITLE, ROOT, GlarescopeSession, art_folder, sanitized,
                                sanitizer_reports)

FLARE_FILES = ["HardGlow2.bmp", "BigGlow3.bmp", "Halo3.bmp", "Streaks4.bmp"]
FONT_FILE = "Font.bmp"

# (case, what the file becomes: bytes, or None for a missing file, loads?)
CASES = [
    ("missing", lambda art, p: None, False),
    ("empty", lambda art, p: b"", False),
    ("header cut short", lambda art, p: art[:30], False),
    ("pixels cut short", lambda art, p: art[:len(art) // 2], False),
    ("random bytes", lambda art, p: random_bytes(), False),
    ("a PNG", lambda art, p: png_file(p), False),
    ("8-bit palette", lambda art, p: palette_bmp(p), True),
    ("32-bit", lambda art, p: direct_bmp(p, bits=32), True),
    ("RLE8-compressed", lambda art, p: palette_bmp(p, rle=True), True),
    ("top-down", lambda art, p: direct_bmp(p, top_down=True), True),
    ("1 x 1", lambda art, p: direct_bmp(p.resized(1, 1)), True),
    ("100 x 60", lambda art, p: direct_bmp(p.resized(100, 60)), True),
    ("header claiming 100000 x 100000", lambda art, p: huge_header(), False),
]
# Converted without loss, so the text must match the original's pixel for pixel.
EXACT_FONT_CASES = {"8-bit palette", "32-bit", "RLE8-compressed", "top-down"}

TEXT_COLUMN = dict(left=0, top=0, right=330, bottom=600)
FPS_ROW = (585, 600)  # the frame rate changes from frame to frame
LIGHT, LIGHT_RADIUS = (400, 300), 110  # the flare on the light, when the cylinder lets it show


def text_mask(image):
    """The bright pixels of the text column, the frame-rate line and the
    light's surroundings left out. The text is white; the flare is dim this
    far from the light."""
    def counted(x, y):
        near_light = (x - LIGHT[0]) ** 2 + (y - LIGHT[1]) ** 2 < LIGHT_RADIUS ** 2
        return not near_light and not FPS_ROW[0] <= y < FPS_ROW[1]
    return {(x, y) for x, y, (r, g, b) in image.pixels(**TEXT_COLUMN)
            if min(r, g, b) >= 160 and counted(x, y)}


@contextmanager
def started(name, data):
    """The sanitizer build started in a copy of Art/ with one file changed
    (None: removed); the session, its start-up question answered."""
    binary, env = sanitized()
    art = dict(remove=[name]) if data is None else dict(replace={name: data})
    with art_folder(binary=binary, **art) as (directory, copy), \
            GlarescopeSession(answer="No", cwd=directory, binary=copy, env=env,
                              wait_for_title=None) as session:
        yield session


def shown_text(session):
    """Hides the maze, shows the overlay and returns its text mask."""
    session.use_window(FIRST_TITLE)
    session.press("5")
    session.press("1")
    return text_mask(session.screenshot())


class HostileArt(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.art = {}
        for name in FLARE_FILES + [FONT_FILE]:
            with open(os.path.join(ROOT, "Art", name), "rb") as f:
                cls.art[name] = f.read()
        cls.pictures = {name: read_bmp(os.path.join(ROOT, "Art", name)) for name in cls.art}
        with started(FONT_FILE, cls.art[FONT_FILE]) as s:
            cls.original_text = shown_text(s)
            s.quit()

    def variant(self, name, make):
        return make(self.art[name], self.pictures[name])

    def assert_clean_end(self, s, status, expected=0):
        self.assertEqual(status, expected)
        self.assertEqual(sanitizer_reports(s.stderr()), [])

    def test_original_font_gives_text(self):
        self.assertGreater(len(self.original_text), 500, "no text with the original font")

    def test_flare_bitmaps(self):
        for name in FLARE_FILES:
            for case, make, loads in CASES:
                with self.subTest(file=name, case=case), started(name, self.variant(name, make)) as s:
                    if loads:
                        s.use_window(FIRST_TITLE)
                        s.screenshot()
                        self.assert_clean_end(s, s.quit())
                    else:
                        s.answer_box("Error", "Return")
                        s.answer_box("ERROR", "Return")
                        self.assert_clean_end(s, s.wait_exit(), expected=1)

    def test_font(self):
        for case, make, loads in CASES:
            with self.subTest(case=case), started(FONT_FILE, self.variant(FONT_FILE, make)) as s:
                if not loads:
                    s.answer_box("Error", "Return")
                text = shown_text(s)
                if case in EXACT_FONT_CASES:
                    differing = len(text ^ self.original_text)
                    self.assertLessEqual(differing, len(self.original_text) // 100,
                                         "the text differs from the original font's")
                elif not loads:
                    self.assertEqual(len(text), 0, "text without a font")
                self.assert_clean_end(s, s.quit())


if __name__ == "__main__":
    unittest.main()
