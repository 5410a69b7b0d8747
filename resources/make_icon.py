#!/usr/bin/env python3
"""Writes resources/vitrelle.ico: a 32x32 and a 16x16 picture, 16 colours
each, of a kaleidoscope rosette. Every pixel is folded into one eighth of
the disk (mirror across both axes and the diagonal), so the picture has the
eight mirror lines a kaleidoscope shows. Standard library only.

Usage: python3 resources/make_icon.py [output.ico]
"""
import math
import struct
import sys

# The standard 16-colour palette, (r, g, b).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, PURPLE, TEAL, SILVER, RED, YELLOW, BLUE, MAGENTA, CYAN, WHITE = 0, 4, 5, 6, 7, 9, 11, 12, 13, 14, 15


def Colour(size, x, y):
    """Palette index of pixel (x, y), or None outside the disk."""
    c = (size - 1) / 2.0
    dx, dy = abs(x - c), abs(y - c)
    if dy > dx:
        dx, dy = dy, dx  # fold across the diagonal: one eighth of the disk
    r = math.hypot(dx, dy) / (size / 2.0)  # 0 at the centre, 1 at the rim
    a = math.degrees(math.atan2(dy, dx))  # 0 to 45 degrees
    if r > 1.0:
        return None
    if r > 0.9:
        return NAVY
    if r < 0.16:
        return WHITE
    if r < 0.34:
        return YELLOW if a > 22.5 - 50 * (r - 0.16) else RED
    # Petals along the axes and diagonals, with a band of jewels between.
    petal = abs(a - 22.5) > 12 + 14 * (r - 0.34)
    if r < 0.62:
        return MAGENTA if petal else BLUE
    if abs(r - 0.76) < 0.06 and a < 16:
        return CYAN
    return PURPLE if petal else TEAL


def Image(size):
    """One icon image: BITMAPINFOHEADER, palette, 4-bit colours, 1-bit mask."""
    xorStride = ((size * 4 + 31) // 32) * 4
    andStride = ((size + 31) // 32) * 4
    xorRows, andRows = [], []
    for y in range(size - 1, -1, -1):  # bottom row first
        nibbles, mask = [], []
        for x in range(size):
            index = Colour(size, x, y)
            nibbles.append(0 if index is None else index)
            mask.append(1 if index is None else 0)
        row = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        xorRows.append(row.ljust(xorStride, b"\0"))
        bits = bytearray(andStride)
        for x, m in enumerate(mask):
            if m:
                bits[x // 8] |= 0x80 >> (x % 8)
        andRows.append(bytes(bits))
    pixels = b"".join(xorRows) + b"".join(andRows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(pixels), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + pixels


def Icon(sizes):
    images = [Image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


if __name__ == "__main__":
    path = sys.argv[1] if len(sys.argv) > 1 else "resources/vitrelle.ico"
    with open(path, "wb") as f:
        f.write(Icon([32, 16]))
