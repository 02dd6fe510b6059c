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


def write_png(path, canvas):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in canvas.pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 2, 0, 0, 0)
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


PICTURES = {
    "demo_picture.png": demo_picture,
    "demo_skin.png": demo_skin,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in PICTURES.items():
        write_png(os.path.join(OUT, name), draw())
        print("wrote", name)


if __name__ == "__main__":
    main()
