#!/usr/bin/python3
"""Makes the six caption-button glyphs in this directory (PNG with alpha):

  help.png, menu.png, minimize.png, maximize.png, restore.png   26 x 18
  close.png                                                     38 x 18

Each is a white symbol on a transparent ground with a faint light line along
the top edge, which reads as a glossy rim over the caption. The symbols are
drawn at four times the size and reduced, so slanted and round edges are
smooth while straight edges stay on whole pixels.

The results are committed, so the build never runs this. Needs python3-pil;
the output is the same on every run.
"""
import math
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
S = 4                 # supersampling factor
HEIGHT = 18
INK = 255             # alpha of the symbol's solid parts
RIM = 76              # alpha of the top-edge line


class Canvas:
    """An alpha mask at S times the glyph size, addressed in glyph pixels."""

    def __init__(self, width):
        self.width = width
        self.mask = Image.new("L", (width * S, HEIGHT * S), 0)
        self.draw = ImageDraw.Draw(self.mask)

    def rect(self, x0, y0, x1, y1, value=255):
        # Covers glyph pixels x0 <= x < x1, y0 <= y < y1 (fractions allowed).
        self.draw.rectangle([round(x0 * S), round(y0 * S),
                             round(x1 * S) - 1, round(y1 * S) - 1], fill=value)

    def frame(self, x0, y0, x1, y1, side=1, top=2, value=255):
        self.rect(x0, y0, x1, y1, value)
        self.rect(x0 + side, y0 + top, x1 - side, y1 - side, 0)

    def line(self, p, q, width):
        # A quad rather than ImageDraw's wide line, which is not symmetric.
        dx, dy = q[0] - p[0], q[1] - p[1]
        k = width / 2 / math.hypot(dx, dy)
        nx, ny = -dy * k, dx * k
        corners = [(p[0] + nx, p[1] + ny), (q[0] + nx, q[1] + ny),
                   (q[0] - nx, q[1] - ny), (p[0] - nx, p[1] - ny)]
        self.draw.polygon([(x * S, y * S) for x, y in corners], fill=255)

    def disc(self, cx, cy, r, value=255):
        self.draw.ellipse([(cx - r) * S, (cy - r) * S, (cx + r) * S, (cy + r) * S], fill=value)

    def arc(self, cx, cy, r, start, end, width):
        self.draw.arc([(cx - r) * S, (cy - r) * S, (cx + r) * S, (cy + r) * S],
                      start, end, fill=255, width=round(width * S))

    def finish(self, name):
        alpha = self.mask.resize((self.width, HEIGHT), Image.BOX)
        alpha = alpha.point(lambda v: v * INK // 255)
        # The rim along the top edge, under nothing: the symbols never reach row 0.
        rim = Image.new("L", (self.width, 1), RIM)
        alpha.paste(rim, (0, 0))
        img = Image.new("RGBA", (self.width, HEIGHT), (255, 255, 255, 0))
        img.putalpha(alpha)
        img.save(os.path.join(HERE, name), "PNG", optimize=True)


def glyph_help():
    c = Canvas(26)
    # An odd-sized ring on a pixel centre, so the stem is one whole column.
    cx, cy = 13.5, 9.5
    c.disc(cx, cy, 5.5)
    c.disc(cx, cy, 4.3, 0)
    # Question mark: hook, stem, dot.
    c.arc(cx, 7.85, 1.6, 195, 400, 1.15)
    c.line((cx + 1.25, 8.85), (cx + 0.05, 9.9), 1.15)
    c.rect(13, 9.6, 14, 11)
    c.rect(13, 12, 14, 13)
    c.finish("help.png")


def glyph_menu():
    c = Canvas(26)
    # Three short lines, 10 wide.
    for y in (4, 8, 12):
        c.rect(8, y, 18, y + 2)
    c.finish("menu.png")


def glyph_minimize():
    c = Canvas(26)
    c.rect(8, 11, 18, 13)
    c.finish("minimize.png")


def glyph_maximize():
    c = Canvas(26)
    c.frame(8, 5, 18, 14)
    c.finish("maximize.png")


def glyph_restore():
    c = Canvas(26)
    # Back window up and to the right, its lower-left corner hidden by the front one.
    c.frame(10, 4, 19, 11)
    c.rect(8, 7, 16, 15, 0)
    c.frame(7, 7, 16, 15)
    c.finish("restore.png")


def glyph_close():
    c = Canvas(38)
    cx, cy, r = 19, 9.5, 4.2
    c.line((cx - r, cy - r), (cx + r, cy + r), 1.8)
    c.line((cx - r, cy + r), (cx + r, cy - r), 1.8)
    c.finish("close.png")


if __name__ == "__main__":
    glyph_help()
    glyph_menu()
    glyph_minimize()
    glyph_maximize()
    glyph_restore()
    glyph_close()
