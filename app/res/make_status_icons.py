#!/usr/bin/env python3
"""Draws the status bar's file-type icons (16 by 16: GIF 157, JPEG 159, BMP
161) into app/res/bitmaps. Pure magenta is the transparent colour the status
bar leaves undrawn. Run it again after changing a picture and commit the PNG
files with it. Standard library only."""

import os

from make_bitmaps import OUT, Canvas, write_png

CLEAR = (255, 0, 255)
PAPER = (250, 250, 246)
EDGE = (96, 96, 104)
FOLD = (206, 206, 214)


def page(band, mark):
    """A sheet with a folded top-right corner, a coloured band across its
    lower half and the type's small mark drawn on the band."""
    c = Canvas(16, 16, CLEAR)
    c.rect(2, 0, 11, 16, PAPER)
    c.rect(11, 4, 14, 16, PAPER)
    # The folded corner.
    for i in range(4):
        c.rect(11, i, 11 + i + 1, i + 1, FOLD)
    c.line(10, 0, 14, 4, EDGE)
    c.rect(2, 0, 11, 1, EDGE)
    c.rect(2, 0, 3, 16, EDGE)
    c.rect(2, 15, 14, 16, EDGE)
    c.rect(13, 4, 14, 16, EDGE)
    c.rect(10, 1, 11, 4, EDGE)
    c.rect(11, 4, 14, 5, EDGE)
    # Lines of text above the band.
    for y in (3, 5):
        c.rect(4, y, 9, y + 1, FOLD)
    c.rect(0, 8, 16, 14, band)
    mark(c)
    return c


WHITE = (255, 255, 255)


def jpeg_mark(c):
    # A hill and the sun: a photograph.
    c.put(12, 9, (255, 230, 90))
    c.rect(11, 9, 14, 10, (255, 230, 90))
    for x in range(2, 11):
        top = 12 - min(x - 2, 10 - x) // 2
        c.rect(x, top, x + 1, 14, (52, 120, 60))


def bmp_mark(c):
    # A grid of pixels.
    for y in range(9, 13, 2):
        for x in range(2, 14, 2):
            c.put(x + (y // 2) % 2, y, WHITE)


def gif_mark(c):
    # Three frames of an animation.
    for x in (2, 7, 12):
        c.rect(x, 9, x + 3, 13, WHITE)
        c.rect(x + 1, 10, x + 2, 12, (150, 40, 130))


ICONS = {
    "status_jpeg.png": lambda: page((46, 110, 186), jpeg_mark),
    "status_bmp.png": lambda: page((40, 150, 110), bmp_mark),
    "status_gif.png": lambda: page((196, 82, 170), gif_mark),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in ICONS.items():
        write_png(os.path.join(OUT, name), draw())
        print("wrote", name)


if __name__ == "__main__":
    main()
