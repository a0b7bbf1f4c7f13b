#!/usr/bin/env python3
"""Draws UEscape's icon (a "\\u" in white on a blue tile) and writes it as
one .ico file of 32-bit images at 16, 32 and 48 pixels (for Windows), as
one PNG file per size from 16 to 256 pixels (for Qt and a Linux desktop's
icon theme; the same pixels as the .ico's at its sizes), and as an SVG
drawing of the same shapes, for desktops that scale icons.

Usage: make_icon.py OUTPUT.ico [PNG_FOLDER]
       (the PNG files are PNG_FOLDER/uescape-16.png, -32.png, -48.png,
       -64.png, -128.png and -256.png; the drawing PNG_FOLDER/uescape.svg)
"""
import struct
import sys
import zlib

SIZES = (16, 32, 48)                  # the .ico's
THEME_SIZES = (16, 32, 48, 64, 128, 256)  # the PNG files'
STROKE_HALF_WIDTH = 2.6  # design pixels
CORNER = 0.18            # the tile's corner radius, of its size
TILE = (0x2B, 0x6C, 0xD6)      # RGB
TILE_EDGE = (0x1A, 0x4A, 0x9C)
INK = (0xFF, 0xFF, 0xFF)


def coverage(x, y, size):
    """How much of the glyph covers the unit-square pixel centre (x, y),
    in 0..1, with coordinates scaled to a 48-pixel design."""
    s = 48.0 / size
    px, py = (x + 0.5) * s, (y + 0.5) * s
    best = 0.0
    half = STROKE_HALF_WIDTH

    def segment(ax, ay, bx, by):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        cx, cy = ax + t * dx, ay + t * dy
        d = ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5
        if s < 1:  # above the design size, the stroke's edge is smoothed over one pixel
            return max(0.0, min(1.0, (half - d) / s + 0.5))
        return max(0.0, min(1.0, half - d + 0.5 * s))

    # the backslash
    best = max(best, segment(8, 11, 20, 37))
    # the u: two stems and a bowl
    best = max(best, segment(25, 20, 25, 30))
    best = max(best, segment(39, 20, 39, 37))
    for i in range(12):
        import math
        a0 = math.pi * i / 12
        a1 = math.pi * (i + 1) / 12
        best = max(best, segment(32 - 7 * math.cos(a0), 30 + 7 * math.sin(a0),
                                 32 - 7 * math.cos(a1), 30 + 7 * math.sin(a1)))
    return best


def pixel(x, y, size):
    r = size * CORNER
    # rounded tile: outside the corners is transparent
    cx = min(max(x + 0.5, r), size - r)
    cy = min(max(y + 0.5, r), size - r)
    d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
    alpha = max(0.0, min(1.0, r - d + 0.5))
    if size <= 48:
        edge = d > r - 1.2 or x == 0 or y == 0 or x == size - 1 or y == size - 1
    else:  # the same edge as at the design size, scaled
        width = 1.2 * size / 48
        edge = d > r - width or min(x, y, size - 1 - x, size - 1 - y) < width - 0.2
    base = TILE_EDGE if edge else TILE
    c = coverage(x, y, size)
    rgb = tuple(round(b * (1 - c) + i * c) for b, i in zip(base, INK))
    return rgb + (round(alpha * 255),)


def image(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up
        row = b""
        for x in range(size):
            r, g, b, a = pixel(x, y, size)
            row += bytes((b, g, r, a))
        rows.append(row)
    mask_row = ((size + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + b"\0" * (mask_row * size)


def png(size):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b""
    for y in range(size):  # top-down
        raw += b"\0" + b"".join(bytes(pixel(x, y, size)) for x in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def svg():
    """The same tile and strokes as the pixels, on the 48-unit design grid."""
    r = 48 * CORNER
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
<rect x="0.6" y="0.6" width="46.8" height="46.8" rx="{r - 0.6:.2f}" fill="{hex_colour(TILE)}" stroke="{hex_colour(TILE_EDGE)}" stroke-width="1.2"/>
<path d="M8 11 L20 37 M25 20 L25 30 A7 7 0 0 0 39 30 M39 20 L39 37" fill="none" stroke="{hex_colour(INK)}" stroke-width="{2 * STROKE_HALF_WIDTH}" stroke-linecap="round" stroke-linejoin="round"/>
</svg>
"""


def main(argv):
    if len(argv) not in (2, 3):
        raise SystemExit(__doc__)
    if len(argv) == 3:
        for size in THEME_SIZES:
            with open("%s/uescape-%d.png" % (argv[2], size), "wb") as f:
                f.write(png(size))
        with open("%s/uescape.svg" % argv[2], "w", encoding="ascii", newline="\n") as f:
            f.write(svg())
    images = [image(s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(SIZES))
    offset = 6 + 16 * len(SIZES)
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(argv[1], "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv)
