#!/usr/bin/env python3
"""Draws the program icon: a parcel seen from above at an angle, in the
wizard's accent colour (red 0, green 140, blue 200), tied with a light tape.
Writes a Windows icon file with a 32x32 and a 16x16 image, 16 colours each.

    make_icon.py [OUTPUT.ico]      (default stub/resources/tarnwick.ico)

The shapes are described in a 32-unit square and sampled 8x8 times per pixel;
each pixel takes the palette colour nearest to its average, and is opaque when
at least half of it is covered.
"""
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PALETTE = [
    (0, 0, 0), (0, 52, 80), (0, 80, 120), (0, 104, 150),
    (0, 140, 200), (40, 160, 215), (90, 180, 225), (130, 200, 235),
    (175, 220, 242), (215, 238, 250), (255, 255, 255), (110, 150, 170),
    (150, 185, 205), (30, 120, 175), (0, 120, 175), (60, 110, 140),
]
OUTLINE = (0, 52, 80)
TOP = (100, 186, 228)
LEFT = (0, 140, 200)
RIGHT = (0, 96, 142)
TAPE_TOP = (250, 252, 255)
TAPE_SIDE = (160, 200, 222)

# The parcel: top face corners T (back), R (right), C (front), L (left) and
# the depth by which the side faces drop. The small image fills its square a
# little more, so that its edges fall on whole pixels.
LARGE = ((16.0, 2.5), (29.0, 9.0), (16.0, 15.5), (3.0, 9.0), 13.5)
SMALL = ((16.0, 1.5), (30.0, 8.5), (16.0, 15.5), (2.0, 8.5), 14.0)


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def inside(poly, x, y):
    """Point in convex or concave polygon, by crossings."""
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        (xi, yi), (xj, yj) = poly[i], poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def near_segment(a, b, x, y, half):
    ax, ay = a
    dx, dy = b[0] - ax, b[1] - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + dx * t - x, ay + dy * t - y
    return px * px + py * py <= half * half


def tape_band(a, b, c, d, width):
    """The strip of the given width (in units) around the line from the middle
    of edge a-b to the middle of edge c-d, clipped to that face."""
    s, e = lerp(a, b, 0.5), lerp(c, d, 0.5)
    # Move along the face's other direction (a to b) by half the width.
    ex, ey = b[0] - a[0], b[1] - a[1]
    n = (ex * ex + ey * ey) ** 0.5
    ox, oy = ex / n * width / 2, ey / n * width / 2
    return [(s[0] - ox, s[1] - oy), (e[0] - ox, e[1] - oy), (e[0] + ox, e[1] + oy), (s[0] + ox, s[1] + oy)]


def scene(geometry):
    """The silhouette, the coloured layers from back to front, the outline's
    edges and the inner edges."""
    T, R, C, L, depth = geometry

    def down(p):
        return (p[0], p[1] + depth)

    top = [T, R, C, L]
    left = [L, C, down(C), down(L)]
    right = [C, R, down(R), down(C)]
    silhouette = [T, R, down(R), down(C), down(L), L]
    tape_w = 3.2
    layers = [
        ("poly", top, TOP), ("poly", left, LEFT), ("poly", right, RIGHT),
        # Tape across the top (from the back-left edge to the front-right edge)
        # and down the right face.
        ("poly", tape_band(T, L, R, C, tape_w), TAPE_TOP),
        ("poly", tape_band(C, R, down(C), down(R), tape_w), TAPE_SIDE),
    ]
    edges = list(zip(silhouette, silhouette[1:] + silhouette[:1]))
    inner = [(C, L), (C, R), (C, down(C))]
    return silhouette, layers, edges, inner


def render(size, geometry, outline_px, opaque=0.5):
    scale = 32.0 / size
    _, layers, edges, inner = scene(geometry)
    half = outline_px * scale / 2
    n = 8
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) * scale
                    y = (py + (sy + 0.5) / n) * scale
                    colour = None
                    for _, shape, c in layers:
                        if inside(shape, x, y):
                            colour = c
                    if colour is None:
                        if any(near_segment(a, b, x, y, half) for a, b in edges):
                            colour = OUTLINE
                        else:
                            continue
                    elif any(near_segment(a, b, x, y, half) for a, b in edges):
                        colour = OUTLINE
                    elif any(near_segment(a, b, x, y, half * 0.5) for a, b in inner):
                        colour = tuple(min(255, v + 45) for v in colour)
                    covered += 1
                    for i in range(3):
                        total[i] += colour[i]
            if covered < opaque * n * n:
                row.append(None)
            else:
                avg = tuple(v / covered for v in total)
                row.append(min(range(len(PALETTE)),
                               key=lambda k: sum((PALETTE[k][i] - avg[i]) ** 2 for i in range(3))))
        pixels.append(row)
    return pixels


def icon_image(pixels):
    """BITMAPINFOHEADER, palette, 4-bit colour rows and the 1-bit mask, bottom up."""
    size = len(pixels)
    colour_row = (size * 4 + 31) // 32 * 4
    mask_row = (size + 31) // 32 * 4
    colours, mask = bytearray(), bytearray()
    for row in reversed(pixels):
        line = bytearray(colour_row)
        bits = bytearray(mask_row)
        for x, index in enumerate(row):
            if index is None:
                bits[x // 8] |= 0x80 >> (x % 8)
                index = 0
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        colours += line
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(colours) + len(mask),
                         0, 0, 0, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(colours) + bytes(mask)


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "stub", "resources", "tarnwick.ico")
    images = [(32, icon_image(render(32, LARGE, 1.0))), (16, icon_image(render(16, SMALL, 1.0)))]
    data = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, image in images:
        data += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    for _, image in images:
        data += image
    with open(output, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
