#!/usr/bin/env python3
"""Draws the operation panels' pictures and writes them as PNG files into
app/res/bitmaps: each step's background, the three book-style pictures and
the enabled and disabled forms of the de-skew, crop and auto resize pictures.
Run it again after changing a picture and commit the PNG files with it.
Standard library only; shapes are drawn at three times the size and averaged
down, which smooths their edges.

The pictures carry no text: every text of the panels is a control with its
language text. Positions are pixels of the unscrolled panel (the panel lays
its controls out at the base units of "Verdana" 8, 7 by 13 pixels); each
picture is drawn in panel coordinates and cut out at its place, so that the
click regions of the panels fall on the cards drawn here:
  book step 1: styles at y 215..250, 272..307, 330..365, x 40..245;
  book step 2: shadow reduction y 65..95, de-skew 200..230, crop 255..287,
               auto resize y 297..327 from x 50;
  whiteboard step 2: Thicker Strokes y 402..434.
"""

import math
import os

from make_bitmaps import OUT, write_png

SCALE = 3

PANEL = (243, 243, 243)
INK = (72, 87, 144)
PAPER = (255, 255, 255)
CARD = (251, 251, 252)
CARD_EDGE = (208, 212, 224)
SELECTED = (228, 234, 250)
SELECTED_EDGE = (104, 120, 184)
ROW_TINT = (236, 239, 249)
LINE = (96, 104, 128)
SOFT = (150, 164, 212)
FOLD = (210, 118, 52)
SHADOW = (112, 112, 124)
ETCH_DARK = (214, 217, 226)
ETCH_LIGHT = (252, 252, 252)

BOOK_SIZE = (250, 528)
BOARD_SIZE = (250, 609)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


class Art:
    """A picture of the panel region (x0, y0, width, height), drawn in panel
    pixels with supersampling."""

    def __init__(self, x0, y0, width, height, colour=PANEL):
        self.x0, self.y0 = x0, y0
        self.width, self.height = width, height
        self.w, self.h = width * SCALE, height * SCALE
        row = bytes(colour) * self.w
        self.rows = [bytearray(row) for _ in range(self.h)]

    # -- spans in high-resolution pixels
    def _span(self, y, xa, xb, colour, alpha=1.0):
        if y < 0 or y >= self.h:
            return
        xa, xb = max(0, xa), min(self.w, xb)
        if xb <= xa:
            return
        row = self.rows[y]
        if alpha >= 1.0:
            row[xa * 3:xb * 3] = bytes(colour) * (xb - xa)
            return
        for x in range(xa, xb):
            i = x * 3
            for c in range(3):
                row[i + c] = round(row[i + c] + (colour[c] - row[i + c]) * alpha)

    def _rows(self, top, bottom):
        """High-resolution rows whose centres lie in panel y top..bottom, with
        their panel y."""
        a = max(0, math.ceil((top - self.y0) * SCALE - 0.5))
        b = min(self.h, math.ceil((bottom - self.y0) * SCALE - 0.5))
        for y in range(a, b):
            yield y, self.y0 + (y + 0.5) / SCALE

    def _x(self, x):
        return math.ceil((x - self.x0) * SCALE - 0.5)

    # -- shapes in panel pixels
    def rect(self, left, top, right, bottom, colour, alpha=1.0):
        for y, _ in self._rows(top, bottom):
            self._span(y, self._x(left), self._x(right), colour, alpha)

    def round_rect(self, left, top, right, bottom, radius, colour, alpha=1.0):
        """colour may be a function of the panel y (a gradient)."""
        for y, py in self._rows(top, bottom):
            inset = 0.0
            if py < top + radius:
                d = top + radius - py
                inset = radius - math.sqrt(max(0.0, radius * radius - d * d))
            elif py > bottom - radius:
                d = py - (bottom - radius)
                inset = radius - math.sqrt(max(0.0, radius * radius - d * d))
            fill = colour(py) if callable(colour) else colour
            self._span(y, self._x(left + inset), self._x(right - inset), fill, alpha)

    def card(self, left, top, right, bottom, fill, edge, radius=6, width=1.0):
        self.round_rect(left, top, right, bottom, radius, edge)
        self.round_rect(left + width, top + width, right - width, bottom - width,
                        max(0.0, radius - width), fill)

    def polygon(self, points, colour, alpha=1.0):
        top = min(p[1] for p in points)
        bottom = max(p[1] for p in points)
        n = len(points)
        for y, py in self._rows(top, bottom):
            xs = []
            for i in range(n):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
                if (ay <= py < by) or (by <= py < ay):
                    xs.append(ax + (py - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                self._span(y, self._x(xs[i]), self._x(xs[i + 1]), colour, alpha)

    def line(self, ax, ay, bx, by, width, colour, alpha=1.0):
        dx, dy = bx - ax, by - ay
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny),
                      (ax - nx, ay - ny)], colour, alpha)

    def polyline(self, points, width, colour, closed=False):
        pairs = list(zip(points, points[1:] + (points[:1] if closed else [])))
        for (ax, ay), (bx, by) in pairs:
            self.line(ax, ay, bx, by, width, colour)
        for x, y in points:
            self.disc(x, y, width / 2, colour)

    def dashed(self, ax, ay, bx, by, width, colour, dash=4.0, gap=3.0):
        length = math.hypot(bx - ax, by - ay)
        t = 0.0
        while t < length:
            e = min(length, t + dash)
            self.line(ax + (bx - ax) * t / length, ay + (by - ay) * t / length,
                      ax + (bx - ax) * e / length, ay + (by - ay) * e / length, width, colour)
            t += dash + gap

    def disc(self, cx, cy, r, colour, alpha=1.0):
        for y, py in self._rows(cy - r, cy + r):
            d = py - cy
            half = math.sqrt(max(0.0, r * r - d * d))
            self._span(y, self._x(cx - half), self._x(cx + half), colour, alpha)

    def ring(self, cx, cy, r, width, colour, fill):
        self.disc(cx, cy, r, colour)
        self.disc(cx, cy, r - width, fill)

    def vertical_gradient(self, left, top, right, bottom, a, b):
        for y, py in self._rows(top, bottom):
            t = (py - top) / max(1e-6, bottom - top)
            self._span(y, self._x(left), self._x(right), mix(a, b, t))

    def horizontal_gradient(self, left, top, right, bottom, a, b):
        for y, _ in self._rows(top, bottom):
            xa, xb = max(0, self._x(left)), min(self.w, self._x(right))
            for x in range(xa, xb):
                t = (x - xa) / max(1, xb - xa - 1)
                self._span(y, x, x + 1, mix(a, b, t))

    def etch(self, left, right, y):
        """A groove line across the panel, as Win32 draws an etched frame."""
        self.rect(left, y, right, y + 1, ETCH_DARK)
        self.rect(left, y + 1, right, y + 2, ETCH_LIGHT)

    def greyed(self):
        """The disabled form: grey and faded into the panel colour."""
        for row in self.rows:
            for i in range(0, len(row), 3):
                g = (row[i] * 30 + row[i + 1] * 59 + row[i + 2] * 11) // 100
                for c in range(3):
                    row[i + c] = round(g + (PANEL[c] - g) * 0.55)
        return self

    def canvas(self):
        """Averages the high-resolution rows down to the picture's pixels."""
        out = []
        n = SCALE * SCALE
        for y in range(self.height):
            rows = self.rows[y * SCALE:(y + 1) * SCALE]
            channels = []
            for c in range(3):
                sums = [sum(t) for t in zip(*(r[c::3] for r in rows))]
                channels.append([sum(sums[x * SCALE:(x + 1) * SCALE]) // n
                                 for x in range(self.width)])
            out.append(list(zip(*channels)))
        return Picture(self.width, self.height, out)


class Picture:
    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels


# ---------------------------------------------------------------------------
# Pieces shared by several pictures

def header_band(art):
    """The band under the header text, across the pane (the pane is 258
    pixels wide, the panel's controls take 250 of them)."""
    art.round_rect(4, -8, 254, 33, 6, (140, 152, 200))
    art.round_rect(4, -8, 254, 31, 6, lambda py: mix((251, 252, 255), (222, 228, 243), py / 31))
    # A small mark at the right end of the band, in the header colour.
    art.disc(236, 15, 7, SOFT)
    art.disc(236, 15, 4, INK)


def page(art, points, colour=PAPER, edge=LINE, width=1.0):
    art.polygon(points, edge)
    # The page inside its outline: the outline's corners moved inward.
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    inner = []
    for x, y in points:
        d = math.hypot(x - cx, y - cy) or 1.0
        inner.append((x + (cx - x) / d * width * 1.4, y + (cy - y) / d * width * 1.4))
    art.polygon(inner, colour)


def text_lines(art, left, right, top, bottom, step, colour, seed=0):
    y = top
    i = seed
    while y < bottom:
        end = right - (i * 7 % 5) * (right - left) / 9
        art.line(left, y, end, y, 1.0, colour)
        y += step
        i += 1


def control_point(art, x, y, colour):
    art.ring(x, y, 3.4, 1.3, colour, PAPER)


def open_book(art, cx, cy, w, h, lines=True):
    """An open book seen from above: two pages meeting at the fold, with the
    fold's shadow."""
    half = w / 2
    left = [(cx - half, cy - h / 2 + 4), (cx, cy - h / 2), (cx, cy + h / 2),
            (cx - half, cy + h / 2 + 4)]
    right = [(cx, cy - h / 2), (cx + half, cy - h / 2 + 4), (cx + half, cy + h / 2 + 4),
             (cx, cy + h / 2)]
    art.polygon([(p[0] + 2, p[1] + 3) for p in left + right[1:3]], (200, 202, 210))
    page(art, left)
    page(art, right)
    shade = max(3.0, w / 14)
    art.horizontal_gradient(cx - shade, cy - h / 2 + 1.5, cx, cy + h / 2 - 0.5, PAPER, SHADOW)
    art.horizontal_gradient(cx, cy - h / 2 + 1.5, cx + shade, cy + h / 2 - 0.5, SHADOW, PAPER)
    if lines:
        text_lines(art, cx - half + 6, cx - shade - 3, cy - h / 2 + 10, cy + h / 2 - 4,
                   max(4.0, h / 12), (188, 192, 206))
        text_lines(art, cx + shade + 3, cx + half - 6, cy - h / 2 + 10, cy + h / 2 - 4,
                   max(4.0, h / 12), (188, 192, 206), seed=3)
    return left, right


def closed_book(art, cx, cy, w, h, lines=True):
    pts = [(cx - w / 2 + 3, cy - h / 2), (cx + w / 2, cy - h / 2 + 2),
           (cx + w / 2 - 3, cy + h / 2), (cx - w / 2, cy + h / 2 - 2)]
    art.polygon([(x + 2, y + 3) for x, y in pts], (200, 202, 210))
    page(art, pts)
    if lines:
        text_lines(art, cx - w / 2 + 8, cx + w / 2 - 8, cy - h / 2 + 10, cy + h / 2 - 6,
                   max(4.0, h / 12), (188, 192, 206), seed=1)
    return pts


def outline(art, pts, colour, width=1.2, dots=True):
    art.polyline(list(pts), width, colour, closed=True)
    if dots:
        for x, y in pts:
            control_point(art, x, y, colour)


def fold_band(art, cx, top, bottom, half, colour, dots=True):
    band = [(cx - half, top), (cx + half, top), (cx + half, bottom), (cx - half, bottom)]
    art.dashed(cx - half, top, cx - half, bottom, 1.2, colour)
    art.dashed(cx + half, top, cx + half, bottom, 1.2, colour)
    art.line(cx - half, top, cx + half, top, 1.2, colour)
    art.line(cx - half, bottom, cx + half, bottom, 1.2, colour)
    if dots:
        for x, y in band:
            control_point(art, x, y, colour)


def style_drawing(art, style, cx, cy, w, h, small=False):
    """The picture of a book style: the book with the control points the
    style edits (the page outline, the fold band, or both)."""
    if style == "closed":
        pts = closed_book(art, cx, cy, w * 0.62, h, lines=not small)
        outline(art, pts, INK, 1.0 if small else 1.3, dots=not small)
        return
    left, right = open_book(art, cx, cy, w, h, lines=not small)
    if style == "open":
        outline(art, [left[0], right[1], right[2], left[3]], INK, 1.0 if small else 1.3,
                dots=not small)
    fold_band(art, cx, cy - h / 2 - (2 if small else 5), cy + h / 2 + (2 if small else 5),
              max(3.0, w / 10), FOLD, dots=not small)


# ---------------------------------------------------------------------------
# Book panel

STYLE_BANDS = {"open": (215, 250), "closed": (272, 307), "fold": (330, 365)}
STYLE_PICTURE = (31, 36, 217, 334)


def book_step1():
    art = Art(4, 0, 254, 528)
    header_band(art)
    art.etch(12, 246, 428)
    art.etch(12, 246, 478)
    return art.canvas()


def book_style(selected):
    x0, y0, w, h = STYLE_PICTURE
    art = Art(x0, y0, w, h)
    # The stage: the chosen style, large.
    art.card(40, 62, 245, 184, CARD, CARD_EDGE)
    style_drawing(art, selected, 142, 124, 150, 84)
    for name, (top, bottom) in STYLE_BANDS.items():
        if name == selected:
            art.card(40, top, 245, bottom, SELECTED, SELECTED_EDGE, width=1.5)
        else:
            art.card(40, top, 245, bottom, CARD, CARD_EDGE)
        style_drawing(art, name, 222, (top + bottom) / 2, 32, 20, small=True)
    return art.canvas()


def book_step2():
    art = Art(4, 0, 254, 528)
    header_band(art)
    # Shadow reduction: its row answers a click, the strength lies below it.
    art.card(36, 62, 246, 192, CARD, CARD_EDGE)
    art.round_rect(37, 63, 245, 96, 5, ROW_TINT)
    art.rect(37, 90, 245, 96, ROW_TINT)
    art.rect(37, 96, 245, 97, CARD_EDGE)
    open_book(art, 224, 80, 26, 17, lines=False)
    art.etch(12, 246, 374)
    art.etch(12, 246, 480)
    return art.canvas()


def option_card(x0, y0, w, h, icon):
    art = Art(x0, y0, w, h)
    art.card(x0, y0, x0 + w, y0 + h, CARD, CARD_EDGE)
    icon(art, y0 + h / 2)
    return art


def deskew_icon(art, cy):
    # A tilted page turned upright.
    a = math.radians(14)
    cx0, hw, hh = 210, 6, 9
    pts = []
    for dx, dy in ((-hw, -hh), (hw, -hh), (hw, hh), (-hw, hh)):
        pts.append((cx0 + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a)))
    page(art, pts, edge=(150, 154, 170))
    art.line(220, cy, 227, cy, 1.4, INK)
    art.polygon([(227, cy - 3), (231, cy), (227, cy + 3)], INK)
    page(art, [(233, cy - 9), (245 - 4, cy - 9), (245 - 4, cy + 9), (233, cy + 9)], edge=INK)


def crop_icon(art, cy):
    # A page with its cut line and corner marks.
    page(art, [(212, cy - 10), (236, cy - 10), (236, cy + 10), (212, cy + 10)],
         edge=(150, 154, 170))
    for x0, y0, sx, sy in ((216, cy - 6, 1, 1), (232, cy - 6, -1, 1), (216, cy + 6, 1, -1),
                           (232, cy + 6, -1, -1)):
        art.line(x0, y0, x0 + 5 * sx, y0, 1.4, INK)
        art.line(x0, y0, x0, y0 + 5 * sy, 1.4, INK)
    art.dashed(216, cy - 6, 232, cy - 6, 0.8, SOFT, 2, 2)
    art.dashed(216, cy + 6, 232, cy + 6, 0.8, SOFT, 2, 2)


def auto_resize_icon(art, cy):
    # A page with arrows pointing out of its corners.
    page(art, [(218, cy - 6), (232, cy - 6), (232, cy + 6), (218, cy + 6)], edge=INK)
    for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        bx, by = 225 + sx * 11, cy + sy * 10
        ax, ay = 225 + sx * 8, cy + sy * 7.5
        art.line(ax, ay, bx, by, 1.3, INK)
        art.polygon([(bx, by), (bx - sx * 4, by), (bx, by - sy * 4)], INK)


def deskew(enabled):
    art = option_card(50, 201, 196, 30, deskew_icon)
    return (art if enabled else art.greyed()).canvas()


def crop(enabled):
    art = option_card(50, 257, 196, 30, crop_icon)
    return (art if enabled else art.greyed()).canvas()


def auto_resize(enabled):
    art = option_card(78, 297, 168, 30, auto_resize_icon)
    return (art if enabled else art.greyed()).canvas()


# ---------------------------------------------------------------------------
# Whiteboard panel

def whiteboard(art, corners):
    """A whiteboard seen at an angle with the four control points on its
    corners."""
    frame = (186, 190, 200)
    cx = sum(p[0] for p in corners) / 4
    cy = sum(p[1] for p in corners) / 4
    outer = [(x + (x - cx) * 0.06, y + (y - cy) * 0.09) for x, y in corners]
    art.polygon([(x + 2, y + 3) for x, y in outer], (206, 208, 214))
    art.polygon(outer, frame)
    art.polygon(corners, PAPER)

    def at(u, v):
        (ax, ay), (bx, by), (qx, qy), (dx, dy) = corners
        top = (ax + (bx - ax) * u, ay + (by - ay) * u)
        bottom = (dx + (qx - dx) * u, dy + (qy - dy) * u)
        return top[0] + (bottom[0] - top[0]) * v, top[1] + (bottom[1] - top[1]) * v

    blue, red, green = (52, 92, 196), (200, 64, 60), (48, 150, 92)
    # Marker writing: a few strokes, a box and a little chart.
    for i, v in enumerate((0.18, 0.3, 0.42)):
        art.polyline([at(0.08, v), at(0.46 - i * 0.08, v + 0.01)], 1.6, blue)
    art.polyline([at(0.1, 0.6), at(0.42, 0.6), at(0.42, 0.86), at(0.1, 0.86)], 1.4, red,
                 closed=True)
    art.polyline([at(0.56, 0.84), at(0.66, 0.62), at(0.76, 0.7), at(0.9, 0.3)], 1.8, green)
    art.polyline([at(0.56, 0.2), at(0.56, 0.86), at(0.93, 0.86)], 1.2, (90, 96, 110))
    # The region the user drags, and its points.
    for i in range(4):
        (ax, ay), (bx, by) = corners[i], corners[(i + 1) % 4]
        art.dashed(ax, ay, bx, by, 1.2, INK)
    for x, y in corners:
        art.ring(x, y, 4.5, 1.6, INK, PAPER)
    # Arrows that say the points move.
    for (x, y), (dx, dy) in zip(corners, ((-1, -1), (1, -1), (1, 1), (-1, 1))):
        tx, ty = x + dx * 12, y + dy * 9
        art.line(x + dx * 6, y + dy * 4.5, tx, ty, 1.2, SOFT)
        art.polygon([(tx, ty), (tx - dx * 4, ty), (tx, ty - dy * 4)], SOFT)


def board_step1():
    art = Art(4, 0, 254, 609)
    header_band(art)
    art.card(12, 140, 246, 252, CARD, CARD_EDGE)
    whiteboard(art, [(52, 160), (200, 168), (206, 236), (46, 228)])
    art.etch(12, 246, 336)
    return art.canvas()


def sun_icon(art, cx, cy):
    art.disc(cx, cy, 4, (232, 170, 40))
    for i in range(8):
        a = i * math.pi / 4
        art.line(cx + math.cos(a) * 6, cy + math.sin(a) * 6, cx + math.cos(a) * 8.5,
                 cy + math.sin(a) * 8.5, 1.3, (232, 170, 40))


def background_icon(art, cx, cy):
    art.rect(cx - 8, cy - 6, cx + 8, cy + 6, (214, 218, 228))
    art.rect(cx - 8, cy - 6, cx, cy + 6, PAPER)
    art.polyline([(cx - 8, cy - 6), (cx + 8, cy - 6), (cx + 8, cy + 6), (cx - 8, cy + 6)], 1.0,
                 LINE, closed=True)


def detail_icon(art, cx, cy):
    art.ring(cx - 2, cy - 2, 5.5, 1.6, INK, PAPER)
    art.line(cx + 2, cy + 2, cx + 7, cy + 7, 2.2, INK)
    art.line(cx - 5, cy - 2, cx + 1, cy - 2, 1.0, SOFT)


def strokes_icon(art, cx, cy):
    art.line(cx - 14, cy + 5, cx - 4, cy - 5, 1.0, (52, 92, 196))
    art.line(cx - 2, cy + 5, cx + 10, cy - 5, 3.0, (52, 92, 196))


def board_step2():
    art = Art(4, 0, 254, 609)
    header_band(art)
    # The four templates on one card.
    art.card(12, 56, 246, 121, CARD, CARD_EDGE)
    # Brightness, background and detail, each label with its slider.
    for (top, bottom), icon in zip(((146, 214), (224, 292), (302, 370)),
                                   (sun_icon, background_icon, detail_icon)):
        art.card(12, top, 246, bottom, CARD, CARD_EDGE)
        icon(art, 230, top + 12)
    # Thicker Strokes: the whole card answers a click.
    art.card(36, 400, 246, 436, CARD, CARD_EDGE)
    strokes_icon(art, 228, 418)
    art.etch(12, 246, 578)
    return art.canvas()


PICTURES = {
    "panel_board_step1.png": board_step1,
    "panel_board_step2.png": board_step2,
    "panel_book_step1.png": book_step1,
    "panel_book_step2.png": book_step2,
    "panel_auto_resize_off.png": lambda: auto_resize(False),
    "panel_auto_resize_on.png": lambda: auto_resize(True),
    "panel_deskew_on.png": lambda: deskew(True),
    "panel_deskew_off.png": lambda: deskew(False),
    "panel_crop_on.png": lambda: crop(True),
    "panel_crop_off.png": lambda: crop(False),
    "panel_style_closed.png": lambda: book_style("closed"),
    "panel_style_fold.png": lambda: book_style("fold"),
    "panel_style_open.png": lambda: book_style("open"),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in PICTURES.items():
        write_png(os.path.join(OUT, name), draw())
        print("wrote", name)


if __name__ == "__main__":
    main()
