#!/usr/bin/env python3
"""Draws the application icon (a white V on a rounded blue square) at the sizes the
desktop file and the window use. Run by hand; the PNG files are committed."""
import struct
import zlib


def inside(x, y):
    """Coverage test in a unit square: 1 for the V, 2 for the square, 0 outside."""
    r = 0.18
    m = 0.04
    cx = min(max(x, m + r), 1 - m - r)
    cy = min(max(y, m + r), 1 - m - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return 0
    # Two thick strokes meeting at the bottom form the V.
    def stroke(ax, ay, bx, by, w):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= w * w
    if stroke(0.27, 0.25, 0.5, 0.75, 0.085) or stroke(0.73, 0.25, 0.5, 0.75, 0.085):
        return 1
    return 2


def draw(size):
    ss = 4
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            acc = [0, 0, 0, 0]
            for sj in range(ss):
                for si in range(ss):
                    x = (i + (si + 0.5) / ss) / size
                    y = (j + (sj + 0.5) / ss) / size
                    k = inside(x, y)
                    if k == 1:
                        c = (255, 255, 255)
                    elif k == 2:
                        t = y
                        c = (int(43 + 20 * t), int(108 - 30 * t), int(176 - 40 * t))
                    else:
                        continue
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
                    acc[3] += 1
            n = acc[3]
            if n == 0:
                row += bytes(4)
            else:
                row += bytes((acc[0] // n, acc[1] // n, acc[2] // n, 255 * n // (ss * ss)))
        rows.append(bytes(row))
    return rows


def png(size, rows):
    raw = b"".join(b"\0" + r for r in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


for size in (32, 128, 256):
    with open(f"{size}x{size}.png", "wb") as f:
        f.write(png(size, draw(size)))
