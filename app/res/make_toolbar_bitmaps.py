#!/usr/bin/env python3
"""Draws the main frame's toolbar pictures into app/res/bitmaps: for each mode
the strip of sixteen 24 by 24 button pictures and its disabled twin (PNG,
bitmaps 147/151 book and 149/155 whiteboard, background in the mask colour
224, 223, 227), and the toolbar resources' own 16 by 15 strips (bitmaps 131
book and 130 whiteboard) as 4-bit BMP files in the standard 16 colours.
Also the main window's icons in the same style: icon 182 book and 181
whiteboard, each at 16, 32 and 48 pixels (PNG with a clear background).
Standard library only; run it again after changing a picture and commit the
files with it."""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_bitmaps import OUT, Canvas, write_png  # noqa: E402

MASK = (224, 223, 227)
BLACK = (0, 0, 0)
DARK = (64, 64, 72)
BLUE = (40, 84, 170)
LIGHT_BLUE = (120, 160, 220)
PAPER = (250, 250, 250)
YELLOW = (236, 196, 72)
DARK_YELLOW = (176, 136, 32)
RED = (200, 48, 48)
GREEN = (48, 150, 72)
GREY = (150, 150, 156)
SILVER = (200, 200, 204)

S = 24


def folder(c):
    c.rect(2, 6, 11, 9, DARK_YELLOW)
    c.rect(2, 8, 21, 20, YELLOW)
    c.frame(2, 8, 21, 20, DARK_YELLOW)
    c.rect(5, 12, 23, 20, (248, 216, 110))
    c.frame(5, 12, 23, 20, DARK_YELLOW)


def disk(c):
    c.rect(3, 3, 21, 21, BLUE)
    c.rect(7, 3, 17, 10, PAPER)
    c.rect(13, 4, 16, 9, BLUE)
    c.rect(6, 13, 18, 21, SILVER)
    c.frame(3, 3, 21, 21, DARK)


def printer(c):
    c.rect(6, 2, 18, 9, PAPER)
    c.frame(6, 2, 18, 9, DARK)
    c.rect(2, 9, 22, 18, GREY)
    c.frame(2, 9, 22, 18, DARK)
    c.rect(17, 11, 20, 13, GREEN)
    c.rect(6, 15, 18, 22, PAPER)
    c.frame(6, 15, 18, 22, DARK)
    for y in (17, 19):
        c.line(8, y, 15, y, GREY)


def scanner(c):
    c.rect(2, 12, 22, 20, GREY)
    c.frame(2, 12, 22, 20, DARK)
    c.rect(4, 14, 20, 16, LIGHT_BLUE)
    c.rect(4, 4, 20, 11, PAPER)
    c.frame(4, 4, 20, 11, DARK)
    c.line(2, 11, 22, 11, DARK)
    c.rect(17, 17, 20, 19, GREEN)


def arc_arrow(c, clockwise):
    # Three quarters of a circle and an arrow head at its end.
    import math
    cx, cy, r = 12, 13, 7
    for t in range(0, 271, 3):
        a = math.radians(t - 90 if clockwise else -t - 90)
        for dr in (0, 1):
            c.put(round(cx + (r + dr) * math.cos(a)), round(cy + (r + dr) * math.sin(a)), BLUE)
    if clockwise:
        for i in range(5):
            c.line(3 - i // 2 + i, 9 + i, 3 + i, 9 + i, BLUE)
        c.rect(2, 8, 8, 10, BLUE)
        c.line(7, 4, 7, 10, BLUE)
    else:
        c.rect(16, 8, 22, 10, BLUE)
        c.line(16, 4, 16, 10, BLUE)
    c.rect(9, 10, 15, 16, SILVER)
    c.frame(9, 10, 15, 16, DARK)


def levels(c):
    # A sun: brightness and contrast.
    c.disc(12, 12, 6, YELLOW)
    for x0, y0, x1, y1 in ((12, 1, 12, 4), (12, 20, 12, 23), (1, 12, 4, 12), (20, 12, 23, 12),
                           (4, 4, 6, 6), (18, 18, 20, 20), (4, 20, 6, 18), (18, 6, 20, 4)):
        c.line(x0, y0, x1, y1, DARK_YELLOW)
    for y in range(7, 18):
        for x in range(12, 19):
            if (x - 12) ** 2 + (y - 12) ** 2 <= 36:
                c.put(x, y, DARK_YELLOW)


def balance(c):
    c.disc(9, 9, 5, RED)
    c.disc(15, 9, 5, GREEN)
    c.disc(12, 15, 5, BLUE)
    c.disc(12, 11, 2, PAPER)


def book(c):
    c.rect(2, 5, 12, 20, PAPER)
    c.rect(12, 5, 22, 20, PAPER)
    c.frame(2, 5, 12, 20, DARK)
    c.frame(12, 5, 22, 20, DARK)
    for y in range(8, 18, 3):
        c.line(4, y, 10, y, LIGHT_BLUE)
        c.line(14, y, 20, y, LIGHT_BLUE)
    c.rect(11, 4, 13, 21, BLUE)


def board(c):
    c.rect(2, 3, 22, 17, PAPER)
    c.frame(2, 3, 22, 17, GREY)
    c.frame(1, 2, 23, 18, DARK)
    c.line(5, 7, 14, 7, BLUE)
    c.line(5, 10, 18, 10, RED)
    c.line(5, 13, 11, 13, GREEN)
    c.line(7, 18, 4, 22, DARK)
    c.line(17, 18, 20, 22, DARK)


def fit(c):
    c.frame(6, 6, 18, 18, DARK)
    c.rect(7, 7, 17, 17, LIGHT_BLUE)
    for (x, y, dx, dy) in ((2, 2, 1, 1), (21, 2, -1, 1), (2, 21, 1, -1), (21, 21, -1, -1)):
        c.line(x, y, x + 3 * dx, y + 3 * dy, BLUE)
        c.line(x, y, x + 3 * dx, y, BLUE)
        c.line(x, y, x, y + 3 * dy, BLUE)


GLYPH_1 = ["010", "110", "010", "010", "010", "111"]
GLYPH_COLON = ["0", "1", "0", "0", "1", "0"]


def actual(c):
    c.rect(2, 4, 22, 20, PAPER)
    c.frame(2, 4, 22, 20, DARK)
    x = 5
    for glyph in (GLYPH_1, GLYPH_COLON, GLYPH_1):
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit == "1":
                    c.rect(x + gx * 2, 6 + gy * 2, x + gx * 2 + 2, 6 + gy * 2 + 2, BLUE)
        x += len(glyph[0]) * 2 + 2


def magnifier(c, plus):
    c.disc(10, 10, 7, DARK)
    c.disc(10, 10, 5, (220, 236, 250))
    for i in range(6):
        c.rect(15 + i, 15 + i, 18 + i, 18 + i, DARK)
    c.rect(6, 9, 15, 11, BLUE)
    if plus:
        c.rect(9, 6, 11, 15, BLUE)


def hand(c):
    skin = (240, 200, 160)
    for x0 in (6, 9, 12, 15):
        c.rect(x0, 4 if x0 in (9, 12) else 6, x0 + 3, 14, skin)
        c.frame(x0, 4 if x0 in (9, 12) else 6, x0 + 3, 14, DARK)
    c.rect(6, 12, 18, 21, skin)
    c.line(3, 11, 6, 15, DARK)
    c.line(4, 10, 7, 13, skin)
    c.line(6, 21, 17, 21, DARK)
    c.line(18, 8, 18, 20, DARK)
    c.line(5, 12, 5, 18, DARK)


def pointer(c):
    for y in range(3, 17):
        c.line(6, y, 6 + (y - 3) * 2 // 3, y, PAPER)
    c.line(6, 3, 6, 17, BLACK)
    c.line(6, 3, 15, 12, BLACK)
    c.line(6, 17, 10, 13, BLACK)
    c.line(11, 12, 15, 12, BLACK)
    c.rect(10, 14, 12, 21, BLACK)
    c.rect(12, 18, 14, 22, BLACK)


def help_mark(c):
    c.disc(12, 12, 10, BLUE)
    c.disc(12, 12, 8, (90, 140, 220))
    for x0, y0, x1, y1 in ((9, 6, 15, 8), (14, 7, 16, 11), (11, 11, 15, 13), (11, 12, 13, 15),
                           (11, 16, 13, 18)):
        c.rect(x0, y0, x1, y1, PAPER)


def drawings(whiteboard):
    return [folder, disk, printer, scanner,
            lambda c: arc_arrow(c, True), lambda c: arc_arrow(c, False), levels, balance,
            board if whiteboard else book, fit, actual,
            lambda c: magnifier(c, True), lambda c: magnifier(c, False), hand, pointer,
            help_mark]


def strip(whiteboard):
    pictures = drawings(whiteboard)
    c = Canvas(S * len(pictures), S, MASK)
    for i, draw in enumerate(pictures):
        one = Canvas(S, S, MASK)
        draw(one)
        for y in range(S):
            for x in range(S):
                c.put(i * S + x, y, one.pixels[y][x])
    return c


def disabled(normal):
    """Greyed and lightened, the mask colour kept."""
    c = Canvas(normal.width, normal.height, MASK)
    for y in range(normal.height):
        for x in range(normal.width):
            p = normal.pixels[y][x]
            if p == MASK:
                continue
            grey = (p[0] * 30 + p[1] * 59 + p[2] * 11) // 100
            v = 128 + grey // 3
            c.put(x, y, (v, v, v + 4))
    return c


# The standard 16 colours: what the small strips are drawn with.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def nearest(colour):
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, VGA[i])))


def small_strip(large, count):
    """The 16 by 15 strip: each picture sampled down, the background light grey
    (the button face after the remap)."""
    w, h = 16, 15
    indices = []
    for y in range(h):
        row = []
        for x in range(w * count):
            i, px = divmod(x, w)
            p = large.pixels[y * S // h][i * S + px * S // w]
            row.append(7 if p == MASK else nearest(p))
        indices.append(row)
    return indices


def write_bmp4(path, indices):
    height = len(indices)
    width = len(indices[0])
    stride = ((width * 4 + 31) // 32) * 4
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in VGA)
    offset = 14 + 40 + len(table)
    pixels = b""
    for row in reversed(indices):
        packed = bytearray(stride)
        for x, v in enumerate(row):
            packed[x // 2] |= v << (4 if x % 2 == 0 else 0)
        pixels += bytes(packed)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    with open(path, "wb") as f:
        f.write(header + info + table + pixels)


# The window icons: drawn on a 48-unit grid and scaled to each size, with
# strokes at least a pixel wide.
ICON_SIZES = (16, 32, 48)
ICON_GRID = 48


def scaled(s):
    def u(v):
        return round(v * s / ICON_GRID)
    return u


def thick_line(c, x0, y0, x1, y1, width, colour):
    for d in range(width):
        c.line(x0, y0 + d, x1, y1 + d, colour)


def book_icon(s):
    """An open book: two pages of text over a blue cover, the spine between."""
    c = Canvas(s, s, MASK)
    u = scaled(s)
    c.rect(u(2), u(12), u(46), u(43), BLUE)
    c.rect(u(5), u(8), u(24), u(40), PAPER)
    c.rect(u(24), u(8), u(43), u(40), PAPER)
    c.frame(u(5), u(8), u(24) + 1, u(40), DARK)
    c.frame(u(24), u(8), u(43), u(40), DARK)
    for y in range(14, 36, 5 if s > 16 else 7):
        c.rect(u(9), u(y), u(21), u(y) + max(1, u(2)), LIGHT_BLUE)
        c.rect(u(27), u(y), u(40), u(y) + max(1, u(2)), LIGHT_BLUE)
    c.rect(u(23), u(6), u(25) + (1 if s < 32 else 0), u(42), BLUE)
    return c


def board_icon(s):
    """A whiteboard on its stand with three coloured strokes; its frame and
    legs are grey within a dark edge, so that it shows on light and dark
    panels alike."""
    c = Canvas(s, s, MASK)
    u = scaled(s)
    width = max(1, u(2))
    for dx in (-1, width):
        thick_line(c, u(15) + dx, u(33), u(8) + dx, u(46), 1, DARK)
        thick_line(c, u(33) + dx, u(33), u(40) + dx, u(46), 1, DARK)
    thick_line(c, u(15), u(33), u(8), u(46), 1, GREY)
    thick_line(c, u(33), u(33), u(40), u(46), 1, GREY)
    for d in range(1, width):
        thick_line(c, u(15) + d, u(33), u(8) + d, u(46), 1, GREY)
        thick_line(c, u(33) + d, u(33), u(40) + d, u(46), 1, GREY)
    c.rect(u(2), u(4), u(46), u(35), DARK)
    c.rect(u(2) + 1, u(4) + 1, u(46) - 1, u(35) - 1, GREY)
    inset = 1 + width
    c.rect(u(2) + inset, u(4) + inset, u(46) - inset, u(35) - inset, PAPER)
    thick_line(c, u(9), u(12), u(30), u(12), width, BLUE)
    thick_line(c, u(9), u(19), u(38), u(19), width, RED)
    thick_line(c, u(9), u(26), u(22), u(26), width, GREEN)
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, number, draw in (("book", 182, book_icon), ("board", 181, board_icon)):
        for size in ICON_SIZES:
            write_png(os.path.join(OUT, "icon_%s_%d.png" % (name, size)), draw(size), MASK)
        print("wrote the %s icon (resource %d)" % (name, number))
    for whiteboard, name, number in ((False, "book", 131), (True, "board", 130)):
        normal = strip(whiteboard)
        write_png(os.path.join(OUT, "toolbar_%s.png" % name), normal)
        write_png(os.path.join(OUT, "toolbar_%s_disabled.png" % name), disabled(normal))
        write_bmp4(os.path.join(OUT, "toolbar_%s_small.bmp" % name), small_strip(normal, 16))
        print("wrote the %s toolbar (resource %d)" % (name, number))


if __name__ == "__main__":
    main()
