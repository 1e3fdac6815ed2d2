"""The art files in other shapes: the same picture as another kind of BMP
(palette, RLE, 32-bit, top-down, another size), and broken or foreign files.

    picture = read_bmp("Art/Font.bmp")      # a 24-bit bottom-up file
    data = palette_bmp(picture, rle=True)    # the same picture, RLE8-compressed
"""

import random
import struct
import zlib
from collections import Counter

from bmpfile import BI_RLE8, bitmap_file, info_header, padded, row_size


class Picture:
    """Pixels as (b, g, r) tuples, rows[0] the top row."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def resized(self, width, height):
        """Nearest-pixel resampling."""
        rows = [[self.rows[y * self.height // height][x * self.width // width]
                 for x in range(width)] for y in range(height)]
        return Picture(width, height, rows)


def read_bmp(path):
    """Reads an uncompressed 24-bit bottom-up BMP, as the art files are."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24 or height <= 0:
        raise ValueError("%s: expected a 24-bit bottom-up bitmap" % path)
    stride = row_size(width, 24)
    rows = []
    for y in range(height - 1, -1, -1):
        start = offset + y * stride
        rows.append([tuple(data[start + 3 * x:start + 3 * x + 3]) for x in range(width)])
    return Picture(width, height, rows)


def _file(width, height, bits, pixels, palette=b"", compression=0, top_down=False):
    header = info_header(width, height, bits, compression, len(pixels), len(palette) // 4,
                         top_down)
    return bitmap_file(header, pixels, palette)


def direct_bmp(picture, bits=24, top_down=False):
    """An uncompressed 24- or 32-bit file of the picture."""
    order = picture.rows if top_down else picture.rows[::-1]
    extra = b"\0" if bits == 32 else b""
    pixels = b"".join(padded(b"".join(bytes(p) + extra for p in row)) for row in order)
    return _file(picture.width, picture.height, bits, pixels, top_down=top_down)


def _palette(picture):
    """The 256 most frequent colours; other colours take the nearest of them."""
    counts = Counter(p for row in picture.rows for p in row)
    colours = [c for c, _ in counts.most_common(256)]
    index = {c: i for i, c in enumerate(colours)}
    for colour in counts:
        if colour not in index:
            index[colour] = min(range(len(colours)), key=lambda i: sum(
                (a - b) ** 2 for a, b in zip(colour, colours[i])))
    table = b"".join(bytes(c) + b"\0" for c in colours)
    return table + b"\0" * (1024 - len(table)), index


def _rle8_row(indices):
    out = bytearray()
    x = 0
    while x < len(indices):
        run = 1
        while x + run < len(indices) and run < 255 and indices[x + run] == indices[x]:
            run += 1
        out += bytes((run, indices[x]))
        x += run
    return bytes(out) + b"\0\0"  # end of line


def palette_bmp(picture, rle=False):
    """An 8-bit palette file of the picture, RLE8-compressed when rle is set.
    Exact when the picture has at most 256 colours."""
    table, index = _palette(picture)
    rows = [[index[p] for p in row] for row in picture.rows[::-1]]
    if rle:
        pixels = b"".join(_rle8_row(row) for row in rows)[:-2] + b"\0\1"  # end of bitmap
        return _file(picture.width, picture.height, 8, pixels, table, compression=BI_RLE8)
    pixels = b"".join(padded(bytes(row)) for row in rows)
    return _file(picture.width, picture.height, 8, pixels, table)


def png_file(picture):
    """The picture as a PNG: a well-formed image of another format."""
    raw = b"".join(b"\0" + b"".join(bytes(p[::-1]) for p in row) for row in picture.rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", picture.width, picture.height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


def random_bytes(size=4096, seed=7):
    return bytes(random.Random(seed).randrange(256) for _ in range(size))


def huge_header():
    """A 24-bit header that claims 100000 x 100000 pixels, followed by a few."""
    return _file(100000, 100000, 24, b"\x80" * 64)
