"""Writing Windows bitmap files, for the scripts that make test input (the
fuzzer's seeds, the hostile-art variants). The art generator writes its own
in C++.

    header = info_header(7, 3, 24)
    data = bitmap_file(header, b"".join(padded(row) for row in rows))
"""

import struct

BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS = 0, 1, 2, 3
FILE_HEADER_SIZE = 14
INFO_HEADER_SIZE = 40
PIXELS_PER_METRE = 2835  # 72 dots per inch


def row_size(width, bits):
    """Bytes of one stored pixel row: whole 32-bit words."""
    return (width * bits + 31) // 32 * 4


def padded(row):
    """A row of bytes with the zero bytes that make it a stored row."""
    return row.ljust(row_size(len(row), 8), b"\0")


def info_header(width, height, bits, compression=BI_RGB, image_size=0, colours=0,
                top_down=False, size=INFO_HEADER_SIZE):
    """The fields of a BITMAPINFOHEADER; `size` larger than 40 starts a longer
    header whose extra fields the caller appends."""
    return struct.pack("<IiiHHIIiiII", size, width, -height if top_down else height, 1, bits,
                       compression, image_size, PIXELS_PER_METRE, PIXELS_PER_METRE, colours, 0)


def bitmap_file(header, pixels, between=b""):
    """A whole file: the file header, `header`, what comes between it and the
    pixels (a palette or colour masks), and the pixels."""
    offset = FILE_HEADER_SIZE + len(header) + len(between)
    return (b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + between +
            pixels)
