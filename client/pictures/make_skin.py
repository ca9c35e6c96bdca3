#!/usr/bin/python3
"""Makes the client's skin picture and its icon in this directory:

  skin.jpg     1024 x 896, stretched over every window's client area
  kelvane.ico  16, 32 and 48 pixels, 32-bit with alpha

The skin lies under a white title, light caption buttons and dark control
text, so it is a calm mid-toned blue and teal: soft colour fields, a few
translucent waves, faint out-of-focus lights, darker along the top for the
title, with fine grain against banding. It is stretched to both landscape and
portrait windows, so nothing in it depends on being round or square.

The results are committed, so the build never runs this. Needs python3-pil
(no numpy); the output is the same on every run.
"""
import math
import os
import random
import struct

from PIL import Image, ImageChops, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 1024, 896
K = W / 800          # sizes below were set at 800 pixels wide
SEED = 20240611
TARGET_BYTES = 240_000
QUALITY = 95


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smooth(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3 - 2 * t)


def colour_field():
    """Low-frequency colour: a diagonal gradient with a few soft glows, built
    small and enlarged, so it has no edges at all."""
    sw, sh = 160, 140
    deep = (22, 52, 92)       # upper left
    mid = (40, 104, 140)
    light = (72, 150, 168)    # lower right, towards teal
    glows = [  # centre x, y (fractions), radius, colour, strength
        (0.78, 0.30, 0.45, (60, 150, 190), 0.55),
        (0.18, 0.78, 0.50, (34, 118, 138), 0.45),
        (0.55, 0.62, 0.35, (90, 165, 185), 0.30),
    ]
    img = Image.new("RGB", (sw, sh))
    px = img.load()
    for y in range(sh):
        v = y / (sh - 1)
        for x in range(sw):
            u = x / (sw - 1)
            d = 0.55 * u + 0.45 * v
            c = mix(deep, mid, smooth(d * 1.6)) if d < 0.625 else mix(mid, light, smooth((d - 0.625) / 0.375))
            for gx, gy, r, gc, k in glows:
                dist = math.hypot(u - gx, (v - gy) * 0.9) / r
                if dist < 1:
                    c = mix(c, gc, k * (1 - smooth(dist)))
            px[x, y] = tuple(int(round(ch)) for ch in c)
    return img.resize((W, H), Image.BICUBIC)


def wave_layer():
    """Translucent ribbons running across the picture, like slow water."""
    s = 2
    mask = Image.new("L", (W * s, H * s), 0)
    draw = ImageDraw.Draw(mask)
    lines = Image.new("L", (W * s, H * s), 0)
    ldraw = ImageDraw.Draw(lines)
    bands = [  # base y, amplitude, wavelength, phase, thickness, alpha
        (0.50, 0.070, 1.30, 0.4, 0.090, 34),
        (0.58, 0.060, 1.10, 1.7, 0.060, 28),
        (0.66, 0.080, 1.55, 2.9, 0.120, 24),
        (0.76, 0.050, 0.95, 4.1, 0.070, 30),
        (0.86, 0.065, 1.25, 5.3, 0.100, 22),
    ]
    for base, amp, wl, ph, thick, alpha in bands:
        top, bottom = [], []
        for i in range(0, W * s + 1, 4):
            u = i / (W * s)
            y = base + amp * math.sin(2 * math.pi * u / wl + ph) + 0.25 * amp * math.sin(5.1 * u + ph * 1.7)
            t = thick * (0.55 + 0.45 * math.sin(2 * math.pi * u / (wl * 1.7) + ph))
            top.append((i, y * H * s))
            bottom.append((i, (y + t) * H * s))
        draw.polygon(top + bottom[::-1], fill=alpha)
        ldraw.line(top, fill=min(255, alpha * 3), width=round(2 * s * K))
    mask = mask.filter(ImageFilter.GaussianBlur(10 * s * K))
    lines = lines.filter(ImageFilter.GaussianBlur(1.2 * s * K))
    both = ImageChops.add(mask, lines.point(lambda v: v * 45 // 100))
    return both.resize((W, H), Image.LANCZOS)


def bokeh_layer(rng):
    """Faint out-of-focus lights, kept soft so that stretching them into
    ellipses goes unnoticed, and sparse in the upper part under the title."""
    s = 2
    layer = Image.new("L", (W * s, H * s), 0)
    for n in range(40):
        r = K * (rng.uniform(8, 36) if n < 32 else rng.uniform(44, 64))
        rx = r * 1.1   # most windows are portrait: pre-widen against stretching
        x = rng.uniform(-0.05, 1.05) * W
        y = (0.15 + 0.9 * rng.random() ** 0.8) * H
        a = rng.randint(10, 24) if n < 32 else rng.randint(7, 11)
        disc = Image.new("L", (W * s, H * s), 0)
        d = ImageDraw.Draw(disc)
        box = [(x - rx) * s, (y - r) * s, (x + rx) * s, (y + r) * s]
        d.ellipse(box, fill=a)
        # A slightly brighter rim, as out-of-focus lights have.
        d.ellipse(box, outline=a + 5, width=max(2, int(r * s * 0.1)))
        layer = ImageChops.lighter(layer, disc) if n % 3 == 0 else ImageChops.add(layer, disc)
    layer = layer.filter(ImageFilter.GaussianBlur(5 * s * K))
    return layer.resize((W, H), Image.LANCZOS)


def shade_mask():
    """How much to darken each pixel: most along the top, where the white
    title sits, and a little towards the edges."""
    mask = Image.new("L", (W, H))
    px = mask.load()
    for y in range(H):
        v = y / (H - 1)
        top = 1 - smooth((v - 0.035) / 0.11)
        for x in range(W):
            u = x / (W - 1)
            edge = (abs(u - 0.5) * 2) ** 3 * 0.35 + (v ** 3) * 0.2
            px[x, y] = int(round(255 * min(1.0, 0.42 * top + 0.3 * edge)))
    return mask


def grain(rng):
    """Fine luminance grain around 128, from a seeded generator: two samples
    averaged give a softer, triangular distribution."""
    a = Image.frombytes("L", (W, H), rng.randbytes(W * H))
    b = Image.frombytes("L", (W, H), rng.randbytes(W * H))
    return ImageChops.add(a, b, scale=2.0)


def add_grain(img, noise, amount):
    """img with the grain at +-amount levels."""
    scaled = noise.point(lambda v: int(round(128 + (v - 127.5) * amount / 127.5)))
    return ImageChops.add(img, scaled.convert("RGB"), scale=1.0, offset=-128)


def skin():
    rng = random.Random(SEED)
    img = colour_field()
    # Waves and lights brighten towards a pale cyan.
    pale = Image.new("RGB", (W, H), (200, 236, 244))
    img = Image.composite(pale, img, wave_layer())
    img = Image.composite(pale, img, bokeh_layer(rng))
    dark = Image.new("RGB", (W, H), (8, 20, 38))
    img = Image.composite(dark, img, shade_mask())
    noise = grain(rng)

    # The file size follows the grain; take the grain strength that lands
    # nearest the wanted size at a fixed, high quality.
    path = os.path.join(HERE, "skin.jpg")
    best = None
    for quarters in range(8, 49):
        amount = quarters / 4
        add_grain(img, noise, amount).save(path, "JPEG", quality=QUALITY, subsampling=0, optimize=True)
        size = os.path.getsize(path)
        if best is None or abs(size - TARGET_BYTES) < abs(best[1] - TARGET_BYTES):
            best = (amount, size)
    add_grain(img, noise, best[0]).save(path, "JPEG", quality=QUALITY, subsampling=0, optimize=True)
    return best


def icon_image(n):
    """The icon at n x n: a placard with lines of text held up on a pole."""
    s = 8
    N = n * s
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)

    def px(v):  # fraction of the icon to supersampled pixels on the icon's grid
        return round(v * n) * s

    # Pole.
    d.rectangle([px(0.44), px(0.5), px(0.56) - 1, N - 1], fill=(112, 72, 36, 255))
    if n >= 32:  # a lit edge on the pole where there is room for it
        d.rectangle([px(0.44), px(0.5), px(0.44) + s - 1, N - 1], fill=(168, 118, 70, 255))
    # Board: dark outline, light face, coloured header band and text lines.
    x0, y0, x1, y1 = px(0.03), px(0.06), px(0.97), px(0.66)
    rad = max(s, px(0.08))
    d.rounded_rectangle([x0, y0, x1 - 1, y1 - 1], rad, fill=(28, 92, 170, 255))
    b = max(s, px(0.07))
    d.rounded_rectangle([x0 + b, y0 + b, x1 - b - 1, y1 - b - 1], max(1, rad - b),
                        fill=(252, 250, 240, 255))
    ix0, ix1 = x0 + b + px(0.08), x1 - b - px(0.08)
    rows = [(0.19, (214, 48, 42, 255), 1.0), (0.33, (40, 60, 90, 255), 0.8),
            (0.45, (40, 60, 90, 255), 0.62)]
    if n < 24:
        rows = [(0.22, (214, 48, 42, 255), 1.0), (0.41, (40, 60, 90, 255), 0.7)]
    for fy, colour, length in rows:
        ty = px(fy)
        th = max(s, px(0.06))
        d.rectangle([ix0, ty, ix0 + int((ix1 - ix0) * length) - 1, ty + th - 1], fill=colour)
    return img.resize((n, n), Image.BOX)


def save_ico(images, path):
    """An icon file with 32-bit DIB entries (with their AND masks), which
    every Windows version and Wine load."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for im in images:
        n = im.width
        pixels = im.load()
        xor = bytearray()
        for y in range(n - 1, -1, -1):
            for x in range(n):
                r, g, b, a = pixels[x, y]
                xor += bytes((b, g, r, a))
        row = ((n + 31) // 32) * 4
        mask = bytearray()
        for y in range(n - 1, -1, -1):
            bits = bytearray(row)
            for x in range(n):
                if pixels[x, y][3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        blob = header + bytes(xor) + bytes(mask)
        entries.append(struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)))
        f.write(b"".join(entries))
        f.write(b"".join(blobs))


def icon():
    save_ico([icon_image(n) for n in (16, 32, 48)], os.path.join(HERE, "kelvane.ico"))


if __name__ == "__main__":
    amount, size = skin()
    print("skin.jpg: grain %.2f, %d bytes" % (amount, size))
    icon()
