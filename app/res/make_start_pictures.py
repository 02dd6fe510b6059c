#!/usr/bin/env python3
"""Draws the two 800 x 600 start pictures of the program, an open book and a
whiteboard, and writes them in the raw start-picture format: a 16-byte header
of four little-endian 32-bit integers (width, height, channels 3, pixel
format 1) followed by the rows, top to bottom, pixels blue, green, red.

Run from anywhere: python3 app/res/make_start_pictures.py
It writes start_book.raw and start_board.raw beside itself."""

import math
import os
import struct

W, H = 800, 600


def header():
    return struct.pack("<4I", W, H, 3, 1)


def noise(x, y):
    h = (x * 73856093) ^ (y * 19349663)
    h ^= h >> 13
    return h % 7


def book_pixel(x, y):
    # Table: warm wood with slow grain.
    grain = 10 * math.sin(y * 0.045 + math.sin(x * 0.01) * 2.0)
    r, g, b = 120 + grain + noise(x, y), 82 + grain * 0.8, 52 + grain * 0.5
    # Book: two pages from (130, 90) to (670, 520), spine at x = 400.
    left, top, right, bottom, spine = 130, 90, 670, 520, 400
    # Page edges bow a little towards the spine.
    bow = 10 * (1 - ((x - spine) / (spine - left)) ** 2) if left <= x <= right else 0
    if left <= x <= right and top - bow <= y <= bottom - bow * 0.3:
        r = g = b = 244
        b = 236
        page_x = x - left if x < spine else x - spine
        inner_left = 34 if x < spine else 30
        line = (y - top + bow - 48) % 22
        if (inner_left < page_x < 270 - 26 and top + 40 < y + bow < bottom - 40
                and line < 5 and not (y > bottom - 110 and page_x > 170)):
            # Words: gaps every so often.
            if (page_x * 7 + (y // 22) * 13) % 53 > 6:
                r = g = b = 48
        # Spine shadow.
        d = abs(x - spine)
        if d < 40:
            shade = 110 * math.exp(-(d * d) / 260.0)
            r, g, b = r - shade, g - shade, b - shade * 0.9
    # Soft shadow of the book on the table.
    elif left + 8 <= x <= right + 8 and bottom < y <= bottom + 9:
        r, g, b = r * 0.6, g * 0.6, b * 0.6
    return r, g, b


def board_pixel(x, y):
    # Wall.
    r, g, b = 196 + noise(x, y), 190, 176
    left, top, right, bottom = 70, 60, 730, 520
    frame = 12
    if left <= x <= right and top <= y <= bottom:
        if x < left + frame or x > right - frame or y < top + frame or y > bottom - frame:
            r, g, b = 168, 170, 172  # aluminium frame
        else:
            # Board: white with a light falling from the top left.
            light = 20 * ((x - left) / (right - left) + (y - top) / (bottom - top)) / 2
            r = g = b = 246 - light
            # Strokes: a title, a box, an arrow and a few lines of writing.
            ink = None
            if 110 < y < 118 and 120 < x < 460:
                ink = (40, 60, 200)
            if (abs(x - 140) < 3 or abs(x - 360) < 3) and 170 < y < 330:
                ink = (30, 30, 40)
            if (abs(y - 170) < 3 or abs(y - 330) < 3) and 140 <= x <= 360:
                ink = (30, 30, 40)
            if 420 < x < 640 and abs(y - (250 - (x - 420) * 0.2)) < 3:
                ink = (200, 40, 40)
            for k in range(4):
                yy = 380 + 30 * k
                if abs(y - yy) < 3 and 120 < x < 620 - 60 * k and (x // 23) % 5 != 0:
                    ink = (40, 120, 60) if k % 2 else (30, 30, 40)
            if ink:
                r, g, b = ink
    # Tray under the board.
    if left + 40 <= x <= right - 40 and bottom < y <= bottom + 10:
        r, g, b = 150, 152, 156
    return r, g, b


def write(path, pixel):
    out = bytearray(header())
    for y in range(H):
        for x in range(W):
            r, g, b = pixel(x, y)
            out += bytes((max(0, min(255, int(b))), max(0, min(255, int(g))),
                          max(0, min(255, int(r)))))
    with open(path, "wb") as f:
        f.write(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(here, "start_book.raw"), book_pixel)
    write(os.path.join(here, "start_board.raw"), board_pixel)


if __name__ == "__main__":
    main()
