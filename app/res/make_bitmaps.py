#!/usr/bin/env python3
"""Draws the program's bitmap resources and writes them as PNG files into
app/res/bitmaps. Each picture is a function below; run the script again after
changing one and commit the PNG files with it. Standard library only."""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "bitmaps")


class Canvas:
    def __init__(self, width, height, colour):
        self.width = width
        self.height = height
        self.pixels = [[colour] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        """Fills x0..x1-1, y0..y1-1."""
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.pixels[y][x] = colour

    def frame(self, x0, y0, x1, y1, colour):
        self.rect(x0, y0, x1, y0 + 1, colour)
        self.rect(x0, y1 - 1, x1, y1, colour)
        self.rect(x0, y0, x0 + 1, y1, colour)
        self.rect(x1 - 1, y0, x1, y1, colour)

    def vertical_gradient(self, x0, y0, x1, y1, top, bottom):
        span = max(1, y1 - y0 - 1)
        for y in range(y0, y1):
            t = (y - y0) / span
            colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
            self.rect(x0, y, x1, y + 1, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)


def write_png(path, canvas, transparent=None):
    """RGB rows; with transparent given, RGBA rows where that colour is clear."""
    if transparent is None:
        rows = canvas.pixels
    else:
        rows = [[(0, 0, 0, 0) if p == transparent else tuple(p) + (255,) for p in row]
                for row in canvas.pixels]
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = 2 if transparent is None else 6
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, colour_type, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


INK = (72, 87, 144)
PAPER = (255, 255, 255)
PANEL = (243, 243, 243)


def demo_picture():
    """A small open book: the picture of the demonstration dialog."""
    c = Canvas(32, 32, PANEL)
    c.rect(3, 7, 16, 26, PAPER)
    c.rect(16, 7, 29, 26, PAPER)
    c.frame(3, 7, 16, 26, INK)
    c.frame(16, 7, 29, 26, INK)
    for y in range(11, 24, 3):
        c.rect(6, y, 14, y + 1, (160, 170, 200))
        c.rect(18, y, 26, y + 1, (160, 170, 200))
    c.rect(15, 6, 17, 27, INK)
    return c


def demo_skin():
    """The background of the demonstration skinned dialog."""
    c = Canvas(400, 260, (0, 0, 0))
    c.vertical_gradient(0, 0, 400, 260, (92, 110, 176), (30, 40, 84))
    c.rect(0, 0, 400, 6, (200, 210, 240))
    c.rect(24, 70, 376, 236, (236, 239, 248))
    c.frame(24, 70, 376, 236, (200, 210, 240))
    for i, r in enumerate((46, 34, 22)):
        shade = 150 + i * 30
        c.disc(340, 36, r, (shade, shade, 255))
    c.line(24, 60, 300, 60, (200, 210, 240))
    return c


# A 5 by 7 pixel font for the few capitals the About pictures spell.
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    " ": ["00000"] * 7,
}


def spell(c, x, y, word, scale, colour, spacing=1):
    """Writes word in the pixel font with its top-left at x, y."""
    for letter in word:
        rows = GLYPHS[letter]
        for gy, row in enumerate(rows):
            for gx, bit in enumerate(row):
                if bit == "1":
                    c.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale,
                           colour)
        x += (5 + spacing) * scale


def spelled_width(word, scale, spacing=1):
    return len(word) * (5 + spacing) * scale - spacing * scale


ABOUT_W, ABOUT_H = 420, 260
# The text block of the language file's About descriptor lies below
# this line, on the light part of both pictures.
ABOUT_HEADER = 162


def about_frame(c, header_top, header_bottom, accent):
    """The parts both About pictures share: the header band, a rule under
    it, the light area for the text and a thin frame."""
    c.vertical_gradient(0, 0, ABOUT_W, ABOUT_HEADER, header_top, header_bottom)
    c.rect(0, ABOUT_HEADER, ABOUT_W, ABOUT_HEADER + 3, accent)
    c.vertical_gradient(0, ABOUT_HEADER + 3, ABOUT_W, ABOUT_H, (252, 250, 245), (236, 232, 222))
    c.frame(0, 0, ABOUT_W, ABOUT_H, (90, 90, 100))
    name = "PLENNIX"
    spell(c, ABOUT_W - 24 - spelled_width(name, 2), 140, name, 2, (235, 235, 240))


def about_book():
    """The About picture of the book mode: an open book and its name."""
    c = Canvas(ABOUT_W, ABOUT_H, (0, 0, 0))
    about_frame(c, (54, 72, 128), (30, 40, 84), (214, 160, 60))
    # An open book: two pages with lines of text and a spine.
    left, top, bottom = 30, 34, 128
    for x0, x1 in ((left, left + 64), (left + 66, left + 130)):
        c.rect(x0 + 3, top + 3, x1 + 3, bottom + 3, (20, 26, 60))
        c.rect(x0, top, x1, bottom, PAPER)
        c.frame(x0, top, x1, bottom, (190, 196, 214))
        for y in range(top + 12, bottom - 8, 8):
            c.rect(x0 + 8, y, x1 - 8, y + 2, (120, 130, 170))
    c.rect(left + 63, top - 2, left + 67, bottom + 2, (214, 160, 60))
    spell(c, 190, 52, "ORLENTA", 5, (255, 255, 255))
    c.rect(190, 100, 190 + spelled_width("ORLENTA", 5), 103, (214, 160, 60))
    return c


def about_board():
    """The About picture of the whiteboard mode: a board with strokes and
    its name."""
    c = Canvas(ABOUT_W, ABOUT_H, (0, 0, 0))
    about_frame(c, (30, 118, 126), (18, 70, 82), (240, 120, 80))
    # A whiteboard on its tray with a few strokes.
    x0, y0, x1, y1 = 28, 30, 162, 118
    c.rect(x0 - 4, y0 - 4, x1 + 4, y1 + 4, (170, 176, 184))
    c.rect(x0, y0, x1, y1, PAPER)
    c.rect(x0 + 10, y1 + 4, x1 - 10, y1 + 9, (120, 126, 134))
    c.line(x0 + 14, y0 + 20, x0 + 70, y0 + 20, (40, 70, 200))
    c.line(x0 + 14, y0 + 21, x0 + 70, y0 + 21, (40, 70, 200))
    c.frame(x0 + 14, y0 + 32, x0 + 56, y0 + 70, (200, 40, 40))
    c.frame(x0 + 15, y0 + 33, x0 + 55, y0 + 69, (200, 40, 40))
    for i in range(3):
        c.line(x0 + 70, y0 + 40 + 12 * i, x1 - 14, y0 + 36 + 12 * i, (30, 140, 60))
    spell(c, 190, 52, "SKIVANE", 5, (255, 255, 255))
    c.rect(190, 100, 190 + spelled_width("SKIVANE", 5), 103, (240, 120, 80))
    return c


PICTURES = {
    "demo_picture.png": demo_picture,
    "demo_skin.png": demo_skin,
    "about_book.png": about_book,
    "about_board.png": about_board,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in PICTURES.items():
        write_png(os.path.join(OUT, name), draw())
        print("wrote", name)


if __name__ == "__main__":
    main()
