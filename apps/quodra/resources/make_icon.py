"""Draws the program's window icon, 256 x 256 RGBA: a rounded tile with a drafting
circle, its centre mark and a dimension stroke; and the updater windows' icon, the same
picture at 128 x 128. Run it again after changing the picture:
    /usr/bin/python3 apps/quodra/resources/make_icon.py apps/quodra/resources/icon.png \
        apps/quodra/resources/icon-128.png
The picture is made of distances to a few shapes, so its edges are smooth without any
drawing library."""
import math
import struct
import sys
import zlib

SIZE = 256
TILE = (31, 78, 121)      # deep blue
RING = (236, 242, 248)    # near white
STROKE = (243, 156, 18)   # amber


def rounded_square(x, y, half, radius):
    qx, qy = abs(x) - half + radius, abs(y) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(x, y, ax, ay, bx, by):
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - t * dx, py - t * dy)


def coverage(distance):
    return max(0.0, min(1.0, 0.5 - distance))


def over(dst, colour, alpha):
    r, g, b, a = dst
    out_a = alpha + a * (1 - alpha)
    if out_a <= 0:
        return (0, 0, 0, 0)
    mix = lambda c, d: (c * alpha + d * a * (1 - alpha)) / out_a
    return (mix(colour[0], r), mix(colour[1], g), mix(colour[2], b), out_a)


def pixel(px, py):
    x, y = px + 0.5, py + 0.5
    c = (0.0, 0.0, 0.0, 0.0)
    c = over(c, TILE, coverage(rounded_square(x - 128, y - 128, 120, 44)))
    ring = abs(math.hypot(x - 112, y - 112) - 64) - 9
    c = over(c, RING, coverage(ring))
    cross = min(segment(x, y, 96, 112, 128, 112), segment(x, y, 112, 96, 112, 128)) - 3
    c = over(c, RING, coverage(cross))
    c = over(c, STROKE, coverage(segment(x, y, 150, 150, 206, 206) - 10))
    return bytes(round(v) for v in c[:3]) + bytes([round(c[3] * 255)])


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def half(rows):
    """Averages each 2 x 2 block, colours weighted by their alpha so that clear pixels do
    not darken the edge."""
    out = []
    for y in range(0, len(rows), 2):
        row = bytearray()
        for x in range(0, len(rows[y]) // 4, 2):
            block = [rows[y + dy][4 * (x + dx):4 * (x + dx) + 4] for dy in (0, 1) for dx in (0, 1)]
            alpha = sum(p[3] for p in block)
            for c in range(3):
                row.append((sum(p[c] * p[3] for p in block) + alpha // 2) // alpha if alpha else 0)
            row.append((alpha + 2) // 4)
        out.append(bytes(row))
    return out


rows = [b"".join(pixel(x, y) for x in range(SIZE)) for y in range(SIZE)]
small = half(rows)
for path, width, picture in ((sys.argv[1], SIZE, rows), (sys.argv[2], SIZE // 2, small)):
    with open(path, "wb") as f:
        f.write(png(width, width, picture))
