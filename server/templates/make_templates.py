#!/usr/bin/python3
"""Draws the placard templates: a figure holding up a blank sign, a few
frames of a small animation each. Run from anywhere; writes into
server/data/templates/ (and a contact sheet with --sheet FILE.png).

Per template NN (01, 02, …: the catalogue's picture id):
  NN.gif  the frames, 300 x 300, at most 200 colours each, looping
  NN.txt  its description, UTF-8, one statement a line ('#' starts a comment):
            title <text>                     the catalogue title
            ink RRGGBB                       colour of the lettering
            frame <delay> x0 y0 x1 y1 x2 y2 x3 y3
                 one line per GIF frame, in order: the delay in hundredths
                 of a second and the sign's writable quadrilateral in canvas
                 pixels, corners top-left, top-right, bottom-right,
                 bottom-left. Inside it the sign is one flat colour.
Everything is drawn here at twice the size and scaled down; no outside
artwork.
"""

import argparse
import math
import os
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

SIZE = 300
S = 2  # drawing scale
OUT = (58, 44, 40)
PAPER = (255, 252, 240)
WOOD = (196, 140, 84)
HERE = os.path.dirname(os.path.abspath(__file__))
DEST = os.path.join(HERE, "..", "data", "templates")


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def dark(c, f=0.75):
    return tuple(int(v * f) for v in c)


def light(c, t=0.35):
    return mix(c, (255, 255, 255), t)


def sc(pts):
    return [(x * S, y * S) for x, y in pts]


def shape(img, kind, geo, fill, outline=OUT, width=3, shade=True, glint=False, angle=0):
    """A filled shape with an outline, soft shading to the lower right and an
    optional highlight. geo: a box (ellipse, round) or points (poly), 1x."""
    if kind == "poly":
        xs = [p[0] for p in geo]
        ys = [p[1] for p in geo]
        box = (min(xs), min(ys), max(xs), max(ys))
    else:
        box = geo
    m = 12
    x0, y0 = int(box[0] * S) - m, int(box[1] * S) - m
    w, h = int(box[2] * S) + m - x0, int(box[3] * S) + m - y0
    local = lambda pts: [(x * S - x0, y * S - y0) for x, y in pts]
    lb = local([(box[0], box[1]), (box[2], box[3])])
    mask = Image.new("L", (w, h), 0)
    md = ImageDraw.Draw(mask)

    def outline_shape(d, **kw):
        if kind == "ellipse":
            d.ellipse(lb, **kw)
        elif kind == "round":
            d.rounded_rectangle(lb, radius=min(w, h) * 0.18, **kw)
        else:
            d.polygon(local(geo), **kw)

    outline_shape(md, fill=255)
    if angle:
        mask = mask.rotate(angle, resample=Image.BICUBIC)
    layer = Image.new("RGBA", (w, h), fill + (255,))
    if shade:
        bw, bh = lb[1][0] - lb[0][0], lb[1][1] - lb[0][1]
        lit = offset(mask, -int(bw * 0.12), -int(bh * 0.14))
        lit = lit.filter(ImageFilter.GaussianBlur(max(2, bw * 0.07)))
        layer = Image.composite(layer, Image.new("RGBA", (w, h), dark(fill, 0.8) + (255,)), lit)
    if glint:
        gl = Image.new("L", (w, h), 0)
        bw, bh = lb[1][0] - lb[0][0], lb[1][1] - lb[0][1]
        ImageDraw.Draw(gl).ellipse((lb[0][0] + bw * 0.2, lb[0][1] + bh * 0.12,
                                    lb[0][0] + bw * 0.45, lb[0][1] + bh * 0.3), fill=120)
        gl = gl.filter(ImageFilter.GaussianBlur(max(2, bw * 0.05)))
        layer = Image.composite(Image.new("RGBA", (w, h), (255, 255, 255, 255)), layer, gl)
    layer.putalpha(mask)
    if outline and width:
        od = ImageDraw.Draw(layer)
        if not angle:
            outline_shape(od, outline=outline + (255,), width=width * S)
        else:
            inner = mask.filter(ImageFilter.MinFilter(width * S * 2 + 1))
            ring = ImageChops.subtract(mask, inner)
            layer.paste(Image.new("RGBA", (w, h), outline + (255,)), (0, 0), ring)
    img.alpha_composite(layer, (x0, y0))


def offset(im, dx, dy):
    out = Image.new("L", im.size, 0)
    out.paste(im, (dx, dy))
    return out


def draw(img):
    return ImageDraw.Draw(img)


def soft(img, kind, box, colour, alpha, blur=4):
    """A soft translucent spot: cheeks, glows, shadows."""
    layer = Image.new("L", img.size, 0)
    d = ImageDraw.Draw(layer)
    b = [v * S for v in box]
    (d.ellipse if kind == "ellipse" else d.rectangle)(b, fill=alpha)
    layer = layer.filter(ImageFilter.GaussianBlur(blur * S))
    img.paste(Image.new("RGBA", img.size, colour + (255,)), (0, 0), layer)


def eyes(img, cx, cy, dx, r, blink, colour=(30, 26, 30)):
    d = draw(img)
    for sx in (-1, 1):
        x = cx + sx * dx
        if blink:
            d.arc(((x - r) * S, (cy - r) * S, (x + r) * S, (cy + r) * S), 20, 160, fill=colour, width=3 * S)
        else:
            d.ellipse(((x - r) * S, (cy - r * 1.15) * S, (x + r) * S, (cy + r * 1.15) * S), fill=colour)
            d.ellipse(((x - r * 0.55) * S, (cy - r * 0.75) * S, (x - r * 0.05) * S, (cy - r * 0.2) * S),
                      fill=(255, 255, 255))


def smile(img, cx, cy, w, colour=OUT, width=3):
    d = draw(img)
    d.arc(((cx - w) * S, (cy - w * 0.7) * S, cx * S, (cy + w * 0.3) * S), 20, 160, fill=colour, width=width * S)
    d.arc((cx * S, (cy - w * 0.7) * S, (cx + w) * S, (cy + w * 0.3) * S), 20, 160, fill=colour, width=width * S)


def cheeks(img, cx, cy, dx, colour=(255, 140, 150)):
    for sx in (-1, 1):
        soft(img, "ellipse", (cx + sx * dx - 10, cy - 5, cx + sx * dx + 10, cy + 5), colour, 150, 2)


# ---- the sign ------------------------------------------------------------

SIGN_W, SIGN_H, BORDER = 156, 96, 8


def sign_map(st):
    """Sign-local (u, v) → canvas, with the frame's tilt and perspective."""
    cx, cy = 150 + st.get("dx", 0), 206 + st["dy"]
    a = math.radians(st.get("tilt", 0))
    p = st.get("persp", 0)

    def f(u, v):
        v = v * (1 + p * u / (SIGN_W / 2))
        x = u * math.cos(a) - v * math.sin(a)
        y = u * math.sin(a) + v * math.cos(a)
        return (cx + x, cy + y)
    return f


def rect(f, w, h):
    return [f(-w / 2, -h / 2), f(w / 2, -h / 2), f(w / 2, h / 2), f(-w / 2, h / 2)]


def draw_sign(img, st, paw, paw_outline=OUT):
    f = sign_map(st)
    outer = rect(f, SIGN_W + 2 * BORDER, SIGN_H + 2 * BORDER)
    shadow = [(x + 4, y + 6) for x, y in outer]
    sh = Image.new("L", img.size, 0)
    ImageDraw.Draw(sh).polygon(sc(shadow), fill=70)
    sh = sh.filter(ImageFilter.GaussianBlur(5 * S))
    img.paste(Image.new("RGBA", img.size, (40, 30, 30, 255)), (0, 0), sh)
    d = draw(img)
    d.polygon(sc(outer), fill=WOOD, outline=dark(WOOD, 0.55), width=3 * S)
    mid = rect(f, SIGN_W + BORDER, SIGN_H + BORDER)
    d.polygon(sc(mid), outline=light(WOOD, 0.25), width=1 * S)
    inner = rect(f, SIGN_W, SIGN_H)
    d.polygon(sc(inner), fill=PAPER)
    # paws over the board's edges, clear of the writable area
    for u in (-1, 1):
        x, y = f(u * (SIGN_W / 2 + BORDER * 0.4), SIGN_H * 0.18)
        shape(img, "ellipse", (x - 12, y - 11, x + 12, y + 11), paw, paw_outline, 3)
    return inner


# ---- figures -------------------------------------------------------------

def body(img, st, colour, w=190, outline=OUT):
    shape(img, "ellipse", (150 - w / 2, 180 + st["dy"], 150 + w / 2, 360 + st["dy"]), colour, outline, 3)


def panda(img, st):
    dy = st["dy"]
    body(img, st, (250, 250, 247))
    for sx in (-1, 1):
        shape(img, "ellipse", (150 + sx * 44 - 19, 38 + dy, 150 + sx * 44 + 19, 76 + dy), (45, 45, 52))
    shape(img, "ellipse", (88, 40 + dy, 212, 150 + dy), (252, 252, 250), glint=True)
    for sx in (-1, 1):
        shape(img, "ellipse", (150 + sx * 24 - 15, 82 + dy, 150 + sx * 24 + 15, 112 + dy), (45, 45, 52),
              None, 0, shade=False, angle=sx * 25)
    d = draw(img)
    for sx in (-1, 1):
        x, y = 150 + sx * 24, 95 + dy
        if st.get("blink"):
            d.arc(((x - 7) * S, (y - 6) * S, (x + 7) * S, (y + 6) * S), 20, 160, fill=(250, 250, 250), width=2 * S)
        else:
            d.ellipse(((x - 6) * S, (y - 6) * S, (x + 6) * S, (y + 6) * S), fill=(255, 255, 255))
            d.ellipse(((x - 3.5) * S, (y - 3.5) * S, (x + 3.5) * S, (y + 3.5) * S), fill=(20, 20, 20))
    d.ellipse((143 * S, (112 + dy) * S, 157 * S, (121 + dy) * S), fill=(40, 40, 45))
    smile(img, 150, 128 + dy, 8)
    cheeks(img, 150, 122 + dy, 40)
    return draw_sign(img, st, (45, 45, 52))


def penguin(img, st):
    dy = st["dy"]
    navy = (44, 56, 80)
    body(img, st, navy)
    shape(img, "ellipse", (90, 40 + dy, 210, 152 + dy), navy, glint=True)
    shape(img, "ellipse", (104, 66 + dy, 150, 142 + dy), (250, 250, 252), None, 0)
    shape(img, "ellipse", (150, 66 + dy, 196, 142 + dy), (250, 250, 252), None, 0)
    eyes(img, 150, 98 + dy, 20, 6, st.get("blink"))
    shape(img, "poly", [(138, 112 + dy), (162, 112 + dy), (150, 128 + dy)], (250, 160, 50), OUT, 2)
    cheeks(img, 150, 122 + dy, 34)
    return draw_sign(img, st, navy)


def astronaut(img, st):
    dy = st["dy"]
    suit = (236, 238, 244)
    body(img, st, suit, outline=(70, 78, 96))
    d = draw(img)
    d.line((150 * S, (44 + dy) * S, 170 * S, (22 + dy) * S), fill=(90, 96, 110), width=3 * S)
    shape(img, "ellipse", (164, 14 + dy, 178, 28 + dy), (255, 90, 80) if st.get("alt") else (255, 190, 80),
          (70, 78, 96), 2, shade=False)
    shape(img, "ellipse", (84, 36 + dy, 216, 158 + dy), suit, (70, 78, 96), 3, glint=True)
    shape(img, "round", (102, 62 + dy, 198, 134 + dy), (40, 62, 120), (70, 78, 96), 3)
    soft(img, "ellipse", (110, 68 + dy, 150, 88 + dy), (180, 210, 255), 170, 3)
    eyes(img, 150, 98 + dy, 18, 5, st.get("blink"), (250, 250, 255))
    smile(img, 150, 116 + dy, 7, (250, 250, 255), 2)
    return draw_sign(img, st, suit, (70, 78, 96))


def shiba(img, st):
    dy = st["dy"]
    fur, cream = (232, 148, 70), (255, 240, 220)
    body(img, st, fur)
    for sx in (-1, 1):
        shape(img, "poly", [(150 + sx * 60, 84 + dy), (150 + sx * 50, 30 + dy), (150 + sx * 18, 56 + dy)], fur)
        shape(img, "poly", [(150 + sx * 50, 74 + dy), (150 + sx * 47, 42 + dy), (150 + sx * 28, 58 + dy)],
              (255, 214, 190), None, 0, shade=False)
    shape(img, "ellipse", (86, 46 + dy, 214, 154 + dy), fur, glint=True)
    shape(img, "ellipse", (104, 100 + dy, 196, 156 + dy), cream, None, 0)
    for sx in (-1, 1):
        shape(img, "ellipse", (150 + sx * 22 - 6, 74 + dy, 150 + sx * 22 + 6, 82 + dy), cream, None, 0, shade=False)
    eyes(img, 150, 96 + dy, 22, 6, st.get("blink"))
    shape(img, "ellipse", (142, 108 + dy, 158, 118 + dy), (40, 30, 30), None, 0, shade=False)
    smile(img, 150, 126 + dy, 8)
    cheeks(img, 150, 118 + dy, 38)
    return draw_sign(img, st, cream)


def cat(img, st):
    dy = st["dy"]
    fur = (176, 176, 188)
    body(img, st, fur)
    for sx in (-1, 1):
        shape(img, "poly", [(150 + sx * 58, 86 + dy), (150 + sx * 52, 28 + dy), (150 + sx * 16, 58 + dy)], fur)
        shape(img, "poly", [(150 + sx * 50, 76 + dy), (150 + sx * 48, 40 + dy), (150 + sx * 26, 58 + dy)],
              (255, 190, 200), None, 0, shade=False)
    shape(img, "ellipse", (86, 46 + dy, 214, 154 + dy), fur, glint=True)
    d = draw(img)
    for i in (-1, 0, 1):
        d.line(((150 + i * 12) * S, (50 + dy) * S, (150 + i * 9) * S, (66 + dy) * S), fill=dark(fur, 0.6), width=4 * S)
    eyes(img, 150, 98 + dy, 24, 7, st.get("blink"))
    shape(img, "poly", [(144, 112 + dy), (156, 112 + dy), (150, 119 + dy)], (240, 120, 140), None, 0, shade=False)
    smile(img, 150, 126 + dy, 7)
    for sx in (-1, 1):
        for k in (-1, 1):
            d.line(((150 + sx * 30) * S, (118 + dy + k * 3) * S, (150 + sx * 62) * S, (114 + dy + k * 8) * S),
                   fill=OUT, width=2 * S)
    cheeks(img, 150, 122 + dy, 40)
    return draw_sign(img, st, light(fur, 0.4))


def rabbit(img, st):
    dy = st["dy"]
    fur = (250, 248, 250)
    body(img, st, fur)
    for sx in (-1, 1):
        a = sx * (8 + st.get("ear", 0))
        shape(img, "ellipse", (150 + sx * 26 - 16, -10 + dy, 150 + sx * 26 + 16, 90 + dy), fur, angle=a)
        shape(img, "ellipse", (150 + sx * 26 - 7, 4 + dy, 150 + sx * 26 + 7, 78 + dy), (255, 196, 206),
              None, 0, shade=False, angle=a)
    shape(img, "ellipse", (90, 52 + dy, 210, 156 + dy), fur, glint=True)
    eyes(img, 150, 100 + dy, 24, 7, st.get("blink"))
    shape(img, "ellipse", (144, 112 + dy, 156, 120 + dy), (240, 120, 140), None, 0, shade=False)
    d = draw(img)
    d.rectangle((145 * S, (124 + dy) * S, 155 * S, (132 + dy) * S), fill=(255, 255, 255), outline=OUT, width=2 * S)
    smile(img, 150, 124 + dy, 7)
    cheeks(img, 150, 122 + dy, 40)
    return draw_sign(img, st, fur)


def bear(img, st):
    dy = st["dy"]
    fur = (156, 104, 66)
    body(img, st, fur)
    for sx in (-1, 1):
        shape(img, "ellipse", (150 + sx * 46 - 20, 36 + dy, 150 + sx * 46 + 20, 76 + dy), fur)
        shape(img, "ellipse", (150 + sx * 46 - 10, 46 + dy, 150 + sx * 46 + 10, 66 + dy), (222, 170, 130),
              None, 0, shade=False)
    shape(img, "ellipse", (88, 42 + dy, 212, 154 + dy), fur, glint=True)
    shape(img, "ellipse", (124, 104 + dy, 176, 140 + dy), (236, 200, 160), None, 0)
    eyes(img, 150, 94 + dy, 24, 6, st.get("blink"))
    shape(img, "ellipse", (142, 108 + dy, 158, 118 + dy), (50, 32, 28), None, 0, shade=False)
    smile(img, 150, 128 + dy, 7)
    cheeks(img, 150, 118 + dy, 42)
    return draw_sign(img, st, fur)


def frog(img, st):
    dy = st["dy"]
    skin = (124, 196, 88)
    body(img, st, skin)
    shape(img, "ellipse", (80, 62 + dy, 220, 160 + dy), skin, glint=True)
    for sx in (-1, 1):
        x = 150 + sx * 36
        shape(img, "ellipse", (x - 24, 36 + dy, x + 24, 84 + dy), skin)
        shape(img, "ellipse", (x - 15, 45 + dy, x + 15, 75 + dy), (255, 255, 255), OUT, 2, shade=False)
    eyes(img, 150, 61 + dy, 36, 7, st.get("blink"))
    smile(img, 150, 124 + dy, 22, OUT, 3)
    cheeks(img, 150, 116 + dy, 48)
    return draw_sign(img, st, light(skin, 0.2))


def chick(img, st):
    dy = st["dy"]
    yellow = (255, 214, 72)
    shape(img, "ellipse", (70, 50 + dy, 230, 330 + dy), yellow, glint=True)
    d = draw(img)
    for a in (-20, 0, 20):
        d.line((150 * S, (54 + dy) * S, (150 + a * 0.6) * S, (34 + dy) * S), fill=dark(yellow, 0.7), width=4 * S)
    eyes(img, 150, 100 + dy, 24, 7, st.get("blink"))
    shape(img, "poly", [(136, 112 + dy), (164, 112 + dy), (150, 128 + dy)], (250, 140, 40), OUT, 2)
    cheeks(img, 150, 120 + dy, 42)
    return draw_sign(img, st, light(yellow, 0.2))


def robot(img, st):
    dy = st["dy"]
    metal = (170, 190, 206)
    line = (52, 64, 80)
    shape(img, "round", (70, 180 + dy, 230, 340 + dy), metal, line, 3)
    d = draw(img)
    d.line((150 * S, (48 + dy) * S, 150 * S, (24 + dy) * S), fill=line, width=3 * S)
    on = st.get("alt")
    if on:
        soft(img, "ellipse", (138, 8 + dy, 162, 32 + dy), (255, 120, 90), 200, 3)
    shape(img, "ellipse", (142, 14 + dy, 158, 30 + dy), (255, 96, 80) if on else (180, 90, 90), line, 2,
          shade=False)
    for sx in (-1, 1):
        shape(img, "round", (150 + sx * 70 - 10, 84 + dy, 150 + sx * 70 + 10, 116 + dy), dark(metal, 0.85), line, 2)
    shape(img, "round", (86, 44 + dy, 214, 156 + dy), metal, line, 3, glint=True)
    for sx in (-1, 1):
        x = 150 + sx * 26
        h = 3 if st.get("blink") else 12
        shape(img, "round", (x - 12, 92 - h / 2 + dy, x + 12, 92 + h / 2 + dy), (90, 230, 240), line, 2, shade=False)
    for i in range(5):
        d.line(((128 + i * 11) * S, (124 + dy) * S, (128 + i * 11) * S, (136 + dy) * S), fill=line, width=2 * S)
    d.rounded_rectangle((122 * S, (120 + dy) * S, 178 * S, (140 + dy) * S), radius=5 * S, outline=line, width=2 * S)
    return draw_sign(img, st, dark(metal, 0.9), line)


def snowman(img, st):
    dy = st["dy"]
    snow = (250, 252, 255)
    line = (70, 84, 110)
    shape(img, "ellipse", (76, 170 + dy, 224, 330 + dy), snow, line, 3)
    shape(img, "ellipse", (96, 56 + dy, 204, 160 + dy), snow, line, 3, glint=True)
    shape(img, "round", (104, 46 + dy, 196, 60 + dy), (40, 40, 48), None, 0, shade=False)
    shape(img, "round", (118, 4 + dy, 182, 52 + dy), (40, 40, 48), None, 0, shade=False)
    draw(img).rectangle((118 * S, (38 + dy) * S, 182 * S, (46 + dy) * S), fill=(210, 50, 60))
    eyes(img, 150, 94 + dy, 20, 5, st.get("blink"), (30, 30, 36))
    shape(img, "poly", [(146, 106 + dy), (146, 116 + dy), (176, 112 + dy)], (250, 130, 40), None, 0, shade=False)
    d = draw(img)
    for i in range(5):
        x = 132 + i * 9
        y = 128 + dy + 4 * math.sin((i - 2) / 2.2 * 1.2 + 1.57)
        d.ellipse(((x - 2.5) * S, (y - 2.5) * S, (x + 2.5) * S, (y + 2.5) * S), fill=(40, 40, 48))
    shape(img, "round", (100, 150 + dy, 200, 168 + dy), (214, 58, 66), None, 0)
    cheeks(img, 150, 118 + dy, 34)
    return draw_sign(img, st, (214, 58, 66))


def boy(img, st):
    dy = st["dy"]
    skin, hair, shirt = (252, 218, 186), (52, 40, 36), (80, 150, 230)
    body(img, st, shirt)
    for sx in (-1, 1):
        shape(img, "ellipse", (150 + sx * 60 - 12, 86 + dy, 150 + sx * 60 + 12, 114 + dy), skin)
    shape(img, "ellipse", (92, 40 + dy, 208, 156 + dy), skin, glint=True)
    shape(img, "poly", [(92, 92 + dy), (96, 52 + dy), (130, 34 + dy), (176, 36 + dy), (204, 56 + dy),
                        (208, 92 + dy), (190, 66 + dy), (150, 64 + dy), (124, 74 + dy)], hair, None, 0)
    eyes(img, 150, 100 + dy, 22, 6, st.get("blink"))
    smile(img, 150, 126 + dy, 9)
    cheeks(img, 150, 118 + dy, 36)
    return draw_sign(img, st, skin)


# ---- backgrounds ---------------------------------------------------------

def background(top, bottom, deco, frame, seed):
    img = Image.new("RGBA", (SIZE * S, SIZE * S))
    d = ImageDraw.Draw(img)
    for y in range(SIZE * S):
        d.line((0, y, SIZE * S, y), fill=mix(top, bottom, y / (SIZE * S)) + (255,))
    rnd = random.Random(seed)
    if deco == "bokeh":
        for _ in range(14):
            x, y, r = rnd.uniform(0, 300), rnd.uniform(0, 300), rnd.uniform(6, 22)
            soft(img, "ellipse", (x - r, y - r, x + r, y + r), (255, 255, 255), 60, 1)
    elif deco in ("stars", "snow"):
        for i in range(40):
            x, y, r = rnd.uniform(0, 300), rnd.uniform(0, 300), rnd.uniform(1, 2.6)
            if deco == "snow":
                y = (y + frame * 8) % 300
                x += 3 * math.sin(frame + i)
                a = 230
            else:
                a = 255 if (i + frame) % 3 else 110
            d.ellipse(((x - r) * S, (y - r) * S, (x + r) * S, (y + r) * S), fill=(255, 255, 240, a))
        if deco == "stars":
            shape(img, "ellipse", (226, 20, 284, 78), (240, 150, 110), None, 0)
            draw(img).arc((214 * S, 42 * S, 296 * S, 58 * S), 0, 360, fill=(250, 220, 180), width=2 * S)
    elif deco == "bamboo":
        for x in (26, 58, 252, 278):
            d.rectangle(((x - 6) * S, 0, (x + 6) * S, 300 * S), fill=(120, 180, 96))
            for y in range(30, 300, 60):
                d.rectangle(((x - 7) * S, y * S, (x + 7) * S, (y + 3) * S), fill=(90, 150, 70))
            d.ellipse(((x + 4) * S, 60 * S, (x + 30) * S, 70 * S), fill=(110, 176, 90))
    elif deco == "hearts":
        for _ in range(10):
            x, y, r = rnd.uniform(10, 290), rnd.uniform(10, 290), rnd.uniform(5, 10)
            c = (255, 255, 255, 140)
            d.ellipse(((x - r) * S, (y - r) * S, x * S, y * S), fill=c)
            d.ellipse((x * S, (y - r) * S, (x + r) * S, y * S), fill=c)
            d.polygon(sc([(x - r, y - r / 2), (x + r, y - r / 2), (x, y + r)]), fill=c)
    elif deco == "clouds":
        for cx, cy in ((50, 50), (240, 36), (270, 120)):
            for dx, r in ((-16, 12), (0, 18), (18, 13)):
                d.ellipse(((cx + dx - r) * S, (cy - r) * S, (cx + dx + r) * S, (cy + r) * S), fill=(255, 255, 255, 255))
    elif deco == "pond":
        d.rectangle((0, 230 * S, 300 * S, 300 * S), fill=(110, 170, 200, 255))
        for cx, cy in ((40, 262), (262, 250), (200, 286)):
            d.ellipse(((cx - 24) * S, (cy - 9) * S, (cx + 24) * S, (cy + 9) * S), fill=(90, 160, 80, 255))
    elif deco == "sun":
        soft(img, "ellipse", (218, 14, 290, 86), (255, 236, 150), 255, 3)
        for cx, cy in ((50, 60), (80, 40)):
            d.ellipse(((cx - 20) * S, (cy - 10) * S, (cx + 20) * S, (cy + 10) * S), fill=(255, 255, 255, 230))
    elif deco == "grid":
        for v in range(0, 300, 25):
            d.line((v * S, 0, v * S, 300 * S), fill=mix(top, (255, 255, 255), 0.15) + (255,), width=S)
            d.line((0, v * S, 300 * S, v * S), fill=mix(top, (255, 255, 255), 0.15) + (255,), width=S)
    soft(img, "ellipse", (60, 276, 240, 298), (0, 0, 0), 60, 4)
    return img


# ---- the templates -------------------------------------------------------

def bob(n, amp, **extra):
    out = []
    for i in range(n):
        st = {"dy": round(-amp * math.cos(2 * math.pi * i / n), 1)}
        for k, v in extra.items():
            st[k] = v(i, n) if callable(v) else v
        out.append(st)
    return out


sway = lambda a, phase=0: (lambda i, n: round(a * math.sin(2 * math.pi * i / n + phase), 1))
last = lambda i, n: i == n - 1
alt = lambda i, n: i % 2 == 1

TEMPLATES = [
    ("熊猫举牌", panda, ((200, 234, 190), (244, 250, 232)), "bamboo", (40, 40, 40), bob(4, 3, blink=last), 12),
    ("企鹅举牌", penguin, ((180, 220, 246), (236, 246, 255)), "snow", (30, 50, 90), bob(6, 2, tilt=sway(4)), 10),
    ("宇航员举牌", astronaut, ((20, 28, 64), (56, 44, 100)), "stars", (30, 40, 80),
     bob(6, 4, tilt=sway(3, 1), alt=alt), 12),
    ("柴犬举牌", shiba, ((255, 226, 160), (255, 246, 220)), "bokeh", (120, 60, 20), bob(4, 2, tilt=-6, blink=last), 14),
    ("猫咪举牌", cat, ((255, 200, 214), (255, 236, 240)), "hearts", (90, 50, 70), bob(4, 2, blink=last), 14),
    ("兔子举牌", rabbit, ((214, 200, 246), (244, 238, 255)), "bokeh", (100, 60, 130),
     bob(4, 2, persp=0.08, ear=sway(6)), 14),
    ("小熊举牌", bear, ((190, 232, 228), (240, 252, 248)), "clouds", (90, 50, 30), bob(6, 1.5, tilt=sway(5, 0.5)), 10),
    ("青蛙举牌", frog, ((200, 234, 210), (236, 250, 236)), "pond", (40, 90, 40), bob(4, 3, persp=-0.09, blink=last), 12),
    ("小鸡举牌", chick, ((176, 222, 255), (232, 246, 255)), "sun", (170, 80, 20), bob(6, 6), 8),
    ("机器人举牌", robot, ((60, 110, 120), (110, 160, 160)), "grid", (20, 60, 80),
     bob(4, 2, persp=0.1, alt=alt, blink=last), 15),
    ("雪人举牌", snowman, ((40, 60, 110), (110, 130, 180)), "snow", (150, 30, 40), bob(8, 1.5, tilt=sway(2)), 10),
    ("卡通男孩举牌", boy, ((255, 214, 170), (255, 244, 226)), "bokeh", (40, 60, 140), bob(4, 2, tilt=4, blink=last), 14),
]


def render(entry, index):
    title, fig, (top, bottom), deco, ink, states, delay = entry
    frames, quads = [], []
    for i, st in enumerate(states):
        img = background(top, bottom, deco, i, index)
        quad = fig(img, st)
        small = img.convert("RGB").resize((SIZE, SIZE), Image.LANCZOS)
        frames.append(small.quantize(colors=200, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE))
        quads.append(quad)
    return frames, quads


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sheet", help="also write a contact sheet PNG of every frame")
    args = ap.parse_args()
    os.makedirs(DEST, exist_ok=True)
    rows = []
    for n, entry in enumerate(TEMPLATES, 1):
        title, ink, states, delay = entry[0], entry[4], entry[5], entry[6]
        frames, quads = render(entry, n)
        base = os.path.join(DEST, "%02d" % n)
        frames[0].save(base + ".gif", save_all=True, append_images=frames[1:], duration=delay * 10,
                       loop=0, optimize=False, disposal=1)
        # Pillow merges identical neighbouring frames: the description must
        # still have one line per stored frame.
        assert Image.open(base + ".gif").n_frames == len(frames), title
        with open(base + ".txt", "w", encoding="utf-8") as f:
            f.write("# made by server/templates/make_templates.py\n")
            f.write("title %s\nink %02x%02x%02x\n" % ((title,) + ink))
            for q in quads:
                f.write("frame %d %s\n" % (delay, " ".join("%.1f %.1f" % p for p in q)))
        rows.append(frames)
    if args.sheet:
        cols = max(len(r) for r in rows)
        sheet = Image.new("RGB", (cols * SIZE, len(rows) * SIZE), (255, 255, 255))
        for y, r in enumerate(rows):
            for x, fr in enumerate(r):
                sheet.paste(fr.convert("RGB"), (x * SIZE, y * SIZE))
        sheet.save(args.sheet)


if __name__ == "__main__":
    main()
