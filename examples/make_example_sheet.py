#!/usr/bin/env python3
"""Writes bouncing_ball.png: a 4 x 4 sheet of 64 x 64 frames, a ball that
bounces and squashes on transparent ground, placed differently in every
frame so the unified trim has margins to remove. Standard library only."""
import math
import struct
import sys
import zlib

CELL, GRID = 64, 4


def ball_pixel(x, y, cx, cy, rx, ry):
    """RGBA of the ball at pixel centre (x, y), with an anti-aliased rim."""
    dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
    d = math.hypot(dx, dy)
    edge = (1.0 - d) * min(rx, ry)  # distance inside the rim, in pixels
    coverage = max(0.0, min(1.0, edge + 0.5))
    if coverage == 0.0:
        return (0, 0, 0, 0)
    light = max(0.0, 1.0 - math.hypot(dx + 0.35, dy + 0.35))  # highlight at upper left
    r = int(200 + 55 * light)
    g = int(60 + 150 * light)
    b = int(40 + 90 * light)
    return (r, g, b, round(255 * coverage))


def frame_pixels(k):
    t = k / (GRID * GRID)
    height = abs(math.sin(t * 2 * math.pi))  # bounces twice per cycle
    squash = 1.0 - 0.3 * max(0.0, 0.25 - height) / 0.25
    rx, ry = 11 / squash, 11 * squash
    cx = 14 + 30 * t
    cy = 54 - ry - 30 * height
    return [[ball_pixel(x, y, cx, cy, rx, ry) for x in range(CELL)] for y in range(CELL)]


def png_bytes(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(path):
    size = CELL * GRID
    sheet = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for k in range(GRID * GRID):
        r, c = divmod(k, GRID)
        for y, row in enumerate(frame_pixels(k)):
            sheet[r * CELL + y][c * CELL:(c + 1) * CELL] = row
    with open(path, "wb") as f:
        f.write(png_bytes(size, size, sheet))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "bouncing_ball.png")
