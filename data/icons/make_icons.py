#!/usr/bin/python3
"""Draws the PNG sizes of the application icon, the same shapes as
sprite-strip-gui.svg: a 2 x 2 sheet of frames becoming a one-row strip.
Run from this folder with Debian's python3 and python3-pil."""
from PIL import Image, ImageDraw

TEAL, CYAN, PALE, WHITE = "#006064", "#00bcd4", "#e0f7fa", "#ffffff"
SHEET = [(36, 36), (88, 36), (36, 88), (88, 88)]
SHEET_BALLS = [(62, 66), (114, 58), (62, 110), (114, 118)]
STRIP = [(24, 168), (76, 168), (128, 168), (180, 168)]
STRIP_BALLS = [(50, 198), (102, 190), (154, 198), (206, 206)]
ARROW = [(160, 84), (204, 84), (204, 70), (230, 94), (204, 118), (204, 104), (160, 104)]


def draw(size):
    k = size * 4 / 256  # drawn four times larger, then reduced: smooth edges
    big = Image.new("RGBA", (size * 4, size * 4), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    s = lambda v: round(v * k)
    d.rounded_rectangle([s(8), s(8), s(248), s(248)], radius=s(36), fill=PALE)
    for (x, y) in SHEET + STRIP:
        d.rectangle([s(x), s(y), s(x + 52), s(y + 52)], fill=WHITE, outline=TEAL, width=max(1, s(6)))
    for (x, y) in SHEET_BALLS + STRIP_BALLS:
        d.ellipse([s(x - 14), s(y - 14), s(x + 14), s(y + 14)], fill=CYAN)
    d.polygon([(s(x), s(y)) for (x, y) in ARROW], fill=TEAL)
    return big.resize((size, size), Image.LANCZOS)


for size in (16, 32, 48, 64, 128, 256):
    draw(size).save(f"sprite-strip-gui-{size}.png", optimize=True)
