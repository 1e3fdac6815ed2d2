#!/usr/bin/env python3
"""Writes the fuzzer's seed bitmaps: one small valid file of each kind SDL reads.

Every seed holds the same 7 x 3 picture: colour index (x // 2 + 3 * y) % n of
the eight corners of the RGB cube (n = 2 for the 1-bit file), so the replay
test can check each kind's conversion against one formula. Palettes are stored
in reverse order, so that a reader ignoring the palette gets wrong colours.

    PYTHONPATH=tools python3 tests/fuzz/make_seeds.py [output directory]
"""
import os
import struct
import sys

from bmpfile import BI_BITFIELDS, BI_RGB, BI_RLE4, BI_RLE8, bitmap_file, padded
import bmpfile

WIDTH, HEIGHT = 7, 3


def colour_index(x, y, count):
    return (x // 2 + 3 * y) % count


def corner(index):
    """0xRRGGBB of a corner of the RGB cube."""
    return (0xFF0000 if index & 4 else 0) | (0x00FF00 if index & 2 else 0) | (0xFF if index & 1 else 0)


def rgb(x, y):
    value = corner(colour_index(x, y, 8))
    return value >> 16, (value >> 8) & 0xFF, value & 0xFF


def stored_rows(top_down=False):
    """Picture rows in file order: bottom row first unless top-down."""
    rows = range(HEIGHT) if top_down else reversed(range(HEIGHT))
    return list(rows)


def palette_index(x, y, count):
    return count - 1 - colour_index(x, y, count)


def palette(count, entry_bytes=4, entries=None):
    """The picture's count colours in reverse order, then black up to entries."""
    out = b""
    for stored in range(entries or count):
        value = corner(count - 1 - stored) if stored < count else 0
        out += bytes([value & 0xFF, (value >> 8) & 0xFF, value >> 16])
        out += b"\0" * (entry_bytes - 3)
    return out


def pack_indices(indices, bits):
    per_byte = 8 // bits
    out = bytearray()
    for start in range(0, len(indices), per_byte):
        byte = 0
        for slot, index in enumerate(indices[start:start + per_byte]):
            byte |= index << (8 - bits * (slot + 1))
        out.append(byte)
    return bytes(out)


def palette_pixels(bits, count):
    return b"".join(
        padded(pack_indices([palette_index(x, y, count) for x in range(WIDTH)], bits))
        for y in stored_rows())


def runs(values):
    """[(value, length)] of equal neighbours."""
    out = []
    for value in values:
        if out and out[-1][0] == value:
            out[-1] = (value, out[-1][1] + 1)
        else:
            out.append((value, 1))
    return out


def rle_pixels(bits):
    """Each row: its runs of two as encoded runs, the rest in absolute mode."""
    data = bytearray()
    for number, y in enumerate(stored_rows()):
        row_runs = runs([palette_index(x, y, 8) for x in range(WIDTH)])
        for value, length in row_runs[:2]:
            data += bytes([length, value * 0x11 if bits == 4 else value])
        literal = [value for value, length in row_runs[2:] for _ in range(length)]
        packed = pack_indices(literal, bits) if bits == 4 else bytes(literal)
        data += bytes([0, len(literal)]) + packed + b"\0" * (len(packed) % 2)
        data += b"\0\1" if number == HEIGHT - 1 else b"\0\0"  # end of bitmap / of line
    return bytes(data)


def direct_pixels(bits, pack, top_down=False):
    return b"".join(
        padded(b"".join(pack(*rgb(x, y)) for x in range(WIDTH))) for y in stored_rows(top_down))


def bgr24(r, g, b):
    return bytes([b, g, r])


def xrgb32(r, g, b):
    return bytes([b, g, r, 0])


def abgr32(r, g, b):  # red in the lowest byte, half alpha in the highest
    return bytes([r, g, b, 0x80])


def rgb555(r, g, b):
    return struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | b >> 3)


def rgb565(r, g, b):
    return struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)


def info_header(bits, compression=BI_RGB, colours=0, image_size=0, top_down=False):
    return bmpfile.info_header(WIDTH, HEIGHT, bits, compression, image_size, colours, top_down)


def v4_header(bits, masks, image_size):
    """The 108-byte header: masks for red, green, blue and alpha, sRGB."""
    fields = bmpfile.info_header(WIDTH, HEIGHT, bits, BI_BITFIELDS, image_size, size=108)
    return fields + struct.pack("<4I", *masks) + b"BGRs" + b"\0" * 48


def core_header(bits):
    """The 12-byte OS/2 header with 16-bit sides."""
    return struct.pack("<IHHHH", 12, WIDTH, HEIGHT, 1, bits)


def masks(*values):
    return struct.pack("<%dI" % len(values), *values)


def seeds():
    pal1, pal4, pal8 = palette_pixels(1, 2), palette_pixels(4, 8), palette_pixels(8, 8)
    rle4, rle8 = rle_pixels(4), rle_pixels(8)
    rgb16 = direct_pixels(16, rgb555)
    rgb16_565 = direct_pixels(16, rgb565)
    rgb24 = direct_pixels(24, bgr24)
    rgb24_top = direct_pixels(24, bgr24, top_down=True)
    rgb32 = direct_pixels(32, xrgb32)
    abgr = direct_pixels(32, abgr32)
    return {
        "palette1.bmp": bitmap_file(info_header(1, colours=2), pal1, palette(2)),
        "palette4.bmp": bitmap_file(info_header(4, colours=8), pal4, palette(8)),
        "palette8.bmp": bitmap_file(info_header(8, colours=8), pal8, palette(8)),
        "rle4.bmp": bitmap_file(info_header(4, BI_RLE4, 8, len(rle4)), rle4, palette(8)),
        "rle8.bmp": bitmap_file(info_header(8, BI_RLE8, 8, len(rle8)), rle8, palette(8)),
        "rgb555.bmp": bitmap_file(info_header(16), rgb16),
        "rgb565-bitfields.bmp": bitmap_file(
            info_header(16, BI_BITFIELDS, image_size=len(rgb16_565)), rgb16_565,
            masks(0xF800, 0x07E0, 0x001F)),
        "rgb24.bmp": bitmap_file(info_header(24), rgb24),
        "rgb24-top-down.bmp": bitmap_file(info_header(24, top_down=True), rgb24_top),
        "rgb32.bmp": bitmap_file(info_header(32), rgb32),
        "rgb32-bitfields.bmp": bitmap_file(
            info_header(32, BI_BITFIELDS, image_size=len(rgb32)), rgb32,
            masks(0x00FF0000, 0x0000FF00, 0x000000FF)),
        "abgr32-v4.bmp": bitmap_file(
            v4_header(32, (0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000), len(abgr)), abgr),
        # This header has no colour count: the palette has all 16 entries, 3 bytes each.
        "os2-palette4.bmp": bitmap_file(core_header(4), pal4, palette(8, 3, 16)),
    }


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "seeds")
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(seeds().items()):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
        print("%-22s %4d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()
