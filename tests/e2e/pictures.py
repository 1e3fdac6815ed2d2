"""What the end-to-end tests read from a screenshot of the 800 x 600 window."""

import functools
import math
import os
import struct

from probed_session import cylinder_drawn  # noqa: F401  (tools/snapshot.py reads it too)

# Screenshot rectangles (left, top, right, bottom) of the maze's four quarters.
FLAT, SPHERE, SQUARE, CYLINDER = (0, 0, 400, 300), (400, 0, 800, 300), (400, 300, 800, 600), \
    (0, 300, 400, 600)
QUARTERS = (FLAT, SPHERE, SQUARE, CYLINDER)

# The flare (about 150 pixels across its streaks) and the tumbling cylinder
# stay within this distance of the middle of the window; beyond it every
# coloured pixel is the maze.
FLARE_REACH = 200


def maze_pixels(image, quarter):
    """Coloured pixels of a quarter away from the flare, every other pixel."""
    left, top, right, bottom = quarter
    return sum(1 for x, y, (r, g, b) in image.pixels(left, top, right, bottom, 2)
               if r + g + b > 150 and (x - 400) ** 2 + (y - 300) ** 2 > FLARE_REACH ** 2)


def maze_hidden(image):
    """Whether no quarter shows any maze."""
    return all(maze_pixels(image, quarter) == 0 for quarter in QUARTERS)


def white_pixels(image, left, top, right, bottom, step=2):
    return sum(1 for _, _, (r, g, b) in image.pixels(left, top, right, bottom, step)
               if min(r, g, b) > 200)


def text_column(image):
    """White pixels in the overlay's column of text on the left."""
    return white_pixels(image, 0, 15, 380, 490)


# The overlay's 1024 x 768 screen on the 800 x 600 window.
OVERLAY_UNIT = 600 / 768


def overlay_row_pixels(shot, font_y):
    """White pixels in the overlay's row at font height `font_y` (the soft
    occlusion line and a flare file's line are at 140), left part of the window."""
    top, bottom = int(600 - (font_y + 16) * OVERLAY_UNIT), int(600 - font_y * OVERLAY_UNIT) + 1
    return sum(1 for _, _, (r, g, b) in shot.pixels(0, top, 300, bottom) if min(r, g, b) > 200)


# ---- reading the overlay's text -------------------------------------------

FONT_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Art", "Font.bmp")
GLYPH = 16   # a glyph's square, in the overlay's units and in texels
PITCH = 10   # the pen's advance
LINE_X = 10  # every row's left edge
TEXT_SET = 96  # the glyph of character c in the overlay's set is c + 96


@functools.lru_cache(maxsize=None)
def _font_texels():
    """The font image's grey levels, rows from the top, as the bitmap holds them."""
    with open(FONT_FILE, "rb") as f:
        data = f.read()
    offset, width, height = (struct.unpack_from("<I", data, 10)[0],
                             *struct.unpack_from("<ii", data, 18))
    bits = struct.unpack_from("<H", data, 28)[0] // 8
    row = (width * bits + 3) // 4 * 4
    return width, [[data[offset + (height - 1 - y) * row + x * bits] for x in range(width)]
                   for y in range(height)]


@functools.lru_cache(maxsize=None)
def _glyph_picture(code, phase, top, columns, rows, y0):
    """What the program draws of character `code` (white on black) at the
    screen pixels of a box `columns` wide from row `top`, with the pen at font
    height y0 and `phase` pixels right of the box's left edge (the pens of a
    row fall on 16 phases, so a row's pictures are made once and kept): the
    texture sampled linearly, as GL does, and blended with itself."""
    _, texels = _font_texels()
    glyph = code + TEXT_SET
    cell_x, cell_y = glyph % 16 * GLYPH, glyph // 16 * GLYPH

    def texel(x, y):
        x = min(max(x, cell_x), cell_x + GLYPH - 1)
        y = min(max(y, cell_y), cell_y + GLYPH - 1)
        return texels[y][x] / 255.0

    picture = []
    for py in range(top, top + rows):
        for column in range(columns):
            u = (column + 0.5 - phase) / OVERLAY_UNIT
            v = GLYPH - ((600 - py - 0.5) / OVERLAY_UNIT - y0)
            if not (0 <= u < GLYPH and 0 <= v < GLYPH):
                picture.append(0.0)
                continue
            sx, sy = cell_x + u - 0.5, cell_y + v - 0.5
            ix, iy = int(math.floor(sx)), int(math.floor(sy))
            fx, fy = sx - ix, sy - iy
            t = ((texel(ix, iy) * (1 - fx) + texel(ix + 1, iy) * fx) * (1 - fy) +
                 (texel(ix, iy + 1) * (1 - fx) + texel(ix + 1, iy + 1) * fx) * fy)
            picture.append(t * t)
    return tuple(picture)


def _distance(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b))


def read_overlay_row(shot, font_y, length=63,
                     characters=" ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                "0123456789./-_:=,()\"'+"):
    """The text of the overlay's row at font height `font_y`, read back from
    the screenshot: each character cell matched against every character as
    the program draws it; trailing blanks stripped."""
    top = int(600 - (font_y + GLYPH) * OVERLAY_UNIT)
    rows = int(GLYPH * OVERLAY_UNIT) + 2
    text = ""
    for i in range(length):
        x0 = LINE_X + PITCH * i
        left, columns = int(x0 * OVERLAY_UNIT), int(PITCH * OVERLAY_UNIT) + 1
        phase = round(x0 * OVERLAY_UNIT - left, 6)
        seen = [min(shot.pixel(x, y)) / 255.0
                for y in range(top, top + rows) for x in range(left, left + columns)]
        best = min(characters, key=lambda c: _distance(
            seen, _glyph_picture(ord(c), phase, top, columns, rows, font_y)))
        text += best
    return text.rstrip()
