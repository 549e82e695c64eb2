#!/usr/bin/env python3
"""Scores grid detection on a set of generated sheets whose grids are known:
clean grids of many sizes and backgrounds, sprites that bob, grow or carry a
part apart, figures that touch their neighbours, grid lines, bands above or
left of the cells, and sheets with
no grid at all (scattered sprites, a painting, noise). Each sheet is run
through `sprite-strip --detect` and counted right, none or wrong; a sheet
without a grid is right only when the answer is none.

usage: detection_set.py BUILD_DIR [--out DIR] [--seed N]
"""
import argparse
import json
import random
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image, ImageDraw

import real_sheets_score


def figure(draw, box, colour, rng, touch=False):
    """A round body with limbs; with `touch`, arms reach both sides of the box."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    if touch:
        draw.rectangle([x0, y0 + h // 3, x1 - 1, y0 + h // 3 + max(2, h // 10)], fill=(200, 120, 60, 255))
    bx = x0 + w // 4 + rng.randint(-w // 16, w // 16)
    by = y0 + h // 8 + rng.randint(0, h // 16)
    draw.ellipse([bx, by, bx + w // 2, by + h * 3 // 4], fill=colour)
    draw.rectangle([bx + w // 8, by + h * 3 // 4 - 2, bx + w // 8 + 2, min(y1 - 1, by + h * 7 // 8)], fill=colour)


def grid_sheet(rng, rows, cols, cell, background=(0, 0, 0, 0), margin=None, touch=False, lines=False, frames=None):
    cw, ch = cell
    image = Image.new("RGBA", (cols * cw, rows * ch), background)
    draw = ImageDraw.Draw(image)
    frames = rows * cols if frames is None else frames
    base = (rng.randint(40, 220), rng.randint(40, 220), rng.randint(40, 220))
    for i in range(frames):
        r, c = divmod(i, cols)
        m = margin if margin is not None else max(1, min(cw, ch) // 8)
        box = (c * cw + (0 if touch else m), r * ch + m, (c + 1) * cw - (0 if touch else m), (r + 1) * ch - m)
        shade = tuple(min(255, v + (i * 7) % 40) for v in base) + (255,)
        figure(draw, box, shade, rng, touch)
    if lines:
        for c in range(cols):
            draw.line([(c * cw, 0), (c * cw, rows * ch - 1)], fill=(0, 0, 0, 255))
        for r in range(rows):
            draw.line([(0, r * ch), (cols * cw - 1, r * ch)], fill=(0, 0, 0, 255))
    return image


def scatter(rng, size):
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    for _ in range(rng.randint(5, 12)):
        s = rng.randint(8, min(size) // 3)
        x, y = rng.randint(0, size[0] - s), rng.randint(0, size[1] - s)
        draw.ellipse([x, y, x + s, y + s * rng.randint(5, 15) // 10], fill=(rng.randint(0, 255), 90, 160, 255))
    return image


def painting(rng, size):
    image = Image.new("RGBA", size, (120, 150, 200, 255))
    draw = ImageDraw.Draw(image)
    for _ in range(60):
        x, y = rng.randint(-40, size[0]), rng.randint(-40, size[1])
        s = rng.randint(10, 120)
        colour = (rng.randint(0, 255), rng.randint(0, 255), rng.randint(0, 255), 255)
        draw.ellipse([x, y, x + s, y + s // 2], fill=colour)
    return image


def rolling(rng, rows, cols, side, noise=False, down=False):
    """An opaque texture (water, a conveyor belt) scrolled a few pixels a frame: no gap anywhere.
    Blobs on a flat colour, or with `noise` a texture of soft noise with no flat colour; it
    scrolls across, or with `down` downwards, whichever way the frames follow each other."""
    tile = Image.new("RGBA", (side, side), (30, 70, 160, 255))
    if noise:
        coarse = Image.new("RGBA", (max(2, side // 4), max(2, side // 4)))
        coarse.putdata([(rng.randint(0, 80), rng.randint(60, 200), rng.randint(150, 255), 255)
                         for _ in range(coarse.width * coarse.height)])
        tile = coarse.resize((side, side), Image.BICUBIC)
    draw = ImageDraw.Draw(tile)
    for _ in range(0 if noise else side // 2):
        x, y, s = rng.randint(0, side), rng.randint(0, side), rng.randint(2, side // 3)
        draw.ellipse([x, y, x + s, y + s // 2], fill=(rng.randint(40, 120), rng.randint(120, 220), 255, 255))
    image = Image.new("RGBA", (cols * side, rows * side))
    step = max(1, side // (rows * cols))
    for i in range(rows * cols):
        shift = (i * step) % side
        if down:
            frame = Image.new("RGBA", (side, side))
            frame.paste(tile.crop((0, shift, side, side)), (0, 0))
            frame.paste(tile.crop((0, 0, side, shift)), (0, side - shift))
        else:
            frame = Image.new("RGBA", (side, side))
            frame.paste(tile.crop((shift, 0, side, side)), (0, 0))
            frame.paste(tile.crop((0, 0, shift, side)), (side - shift, 0))
        r, c = divmod(i, cols)
        image.paste(frame, (c * side, r * side))
    return image


def placed(image, canvas, at, band=None):
    """`image` on a larger transparent canvas at `at`; a title band of letters in `band`."""
    sheet = Image.new("RGBA", canvas, (0, 0, 0, 0))
    sheet.paste(image, at)
    if band:
        draw = ImageDraw.Draw(sheet)
        for x in range(band[0], band[2], 9):
            draw.rectangle([x, band[1], min(band[2], x + 6), band[3]], fill=(90, 40, 40, 255))
    return sheet


def banded_left(image, band_width):
    """`image` right of a band of letters stacked down its left side, like a title turned on end."""
    sheet = Image.new("RGBA", (image.width + band_width, image.height), (0, 0, 0, 0))
    sheet.paste(image, (band_width, 0))
    draw = ImageDraw.Draw(sheet)
    for y in range(4, image.height - 4, 9):
        draw.rectangle([4, y, band_width - 10, min(image.height - 4, y + 6)], fill=(90, 40, 40, 255))
    return sheet


def separated(rng, rows, cols, cell, line):
    """Figures on white with lines `line` px thick between the cells."""
    cw, ch = cell
    image = Image.new("RGBA", (cols * cw + (cols - 1) * line, rows * ch + (rows - 1) * line), (255, 255, 255, 255))
    inner = grid_sheet(rng, rows, cols, cell, background=(255, 255, 255, 255))
    for i in range(rows * cols):
        r, c = divmod(i, cols)
        image.paste(inner.crop((c * cw, r * ch, (c + 1) * cw, (r + 1) * ch)), (c * (cw + line), r * (ch + line)))
    draw = ImageDraw.Draw(image)
    for c in range(1, cols):
        draw.rectangle([c * (cw + line) - line, 0, c * (cw + line) - 1, image.height - 1], fill=(40, 40, 40, 255))
    for r in range(1, rows):
        draw.rectangle([0, r * (ch + line) - line, image.width - 1, r * (ch + line) - 1], fill=(40, 40, 40, 255))
    return image


def dithered(image):
    """Every other pixel made clear, as sprites drawn half transparent by dithering are."""
    pixels = image.load()
    for y in range(image.height):
        for x in range((y % 2), image.width, 2):
            pixels[x, y] = (0, 0, 0, 0)
    return image


def guttered(rng, rows, cols, cell, gutter, offset):
    """Figures filling most of their cells, `gutter` px apart after a margin of `offset`."""
    cw, ch = cell
    ox, oy = offset
    image = Image.new("RGBA", (ox + cols * (cw + gutter) - gutter + rng.randint(0, 3),
                               oy + rows * (ch + gutter) - gutter + rng.randint(0, 3)), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    base = (rng.randint(40, 220), rng.randint(40, 220), rng.randint(40, 220), 255)
    for r in range(rows):
        for c in range(cols):
            x, y = ox + c * (cw + gutter), oy + r * (ch + gutter)
            # The frame's own box reaches its cell's sides; the figure within it bobs.
            draw.rectangle([x, y + ch - 3, x + cw - 1, y + ch - 1], fill=(90, 60, 30, 255))
            bob = rng.randint(0, ch // 8)
            draw.ellipse([x + cw // 6, y + bob, x + cw - 1 - cw // 6, y + ch - 4], fill=base)
    return image


def blank_cells(rows, cols, cell):
    """A clear sheet of rows x cols cells, its drawing, and each cell's number and corner in reading order."""
    cw, ch = cell
    image = Image.new("RGBA", (cols * cw, rows * ch), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image), [(i, (i % cols) * cw, (i // cols) * ch) for i in range(rows * cols)]


def edge_touching(rng, rows, cols, cell):
    """Each figure's box is its whole cell: a body from side to side and a pole from top to bottom."""
    cw, ch = cell
    image, draw, corners = blank_cells(rows, cols, cell)
    for i, x, y in corners:
        colour = (rng.randint(60, 250), rng.randint(60, 250), 90, 255)
        draw.ellipse([x, y + ch // 4, x + cw - 1, y + ch * 3 // 4 + rng.randint(-2, 2)], fill=colour)
        px = x + cw // 2 + rng.randint(-cw // 8, cw // 8)
        draw.rectangle([px, y, px + 2, y + ch - 1], fill=(40, 40, 40, 255))
    return image


def mirrored_pairs(rng, rows, cell):
    """Two columns: each row's figure facing right, then mirrored facing left."""
    cw, ch = cell
    left = grid_sheet(rng, rows, 1, cell)
    draw = ImageDraw.Draw(left)
    for r in range(rows):  # a nose on the right makes the mirror differ
        draw.rectangle([cw * 3 // 4, r * ch + ch // 3, cw - 3, r * ch + ch // 3 + 4], fill=(220, 60, 60, 255))
    image = Image.new("RGBA", (2 * cw, rows * ch), (0, 0, 0, 0))
    image.paste(left, (0, 0))
    image.paste(left.transpose(Image.FLIP_LEFT_RIGHT), (cw, 0))
    return image


def two_part_texture(rng, rows, cols, side):
    """An opaque texture whose frames hold two unlike halves (water left, lava right), both scrolling."""
    water = rolling(rng, rows, cols, side, noise=True)
    lava = rolling(rng, rows, cols, side)
    pixels = lava.load()
    for y in range(lava.height):
        for x in range(lava.width):
            r, g, b, a = pixels[x, y]
            pixels[x, y] = (b, g // 2, r // 3, a)
    image = water.copy()
    for i in range(rows * cols):
        r, c = divmod(i, cols)
        box = (c * side + side // 2, r * side, (c + 1) * side, (r + 1) * side)
        image.paste(lava.crop(box), box[:2])
    return image


def tall_tiles(rng, rows, cols, cell):
    """A tile sheet of tall, unlike tiles: pillars, doors and trees, each its own shape."""
    cw, ch = cell
    image, draw, corners = blank_cells(rows, cols, cell)
    for i, x, y in corners:
        colour = (rng.randint(30, 250), rng.randint(30, 250), rng.randint(30, 250), 255)
        kind = rng.randint(0, 2)
        if kind == 0:
            draw.rectangle([x + 2 + rng.randint(0, 4), y + rng.randint(2, 10), x + cw - 3 - rng.randint(0, 4), y + ch - 2], fill=colour)
        elif kind == 1:
            draw.ellipse([x + 2, y + 2, x + cw - 3, y + ch // 2], fill=colour)
            draw.rectangle([x + cw // 2 - 2, y + ch // 2, x + cw // 2 + 2, y + ch - 2], fill=(100, 70, 40, 255))
        else:
            draw.polygon([(x + cw // 2, y + 2), (x + 2, y + ch - 2), (x + cw - 3, y + ch - 2)], fill=colour)
    return image


def twin_frames(rng, rows, cols, cell):
    """Frames of two alike halves joined by a bar: a dumbbell turning, whose halves look like frames."""
    cw, ch = cell
    image, draw, corners = blank_cells(rows, cols, cell)
    colour = (rng.randint(60, 250), 120, rng.randint(60, 250), 255)
    for i, x, y in corners:
        lift = (i * 3) % (ch // 4)
        for half in (0, 1):
            hx = x + half * cw // 2
            draw.ellipse([hx + 3, y + 4 + lift, hx + cw // 2 - 4, y + ch // 2 + 4 + lift], fill=colour)
        draw.rectangle([x + cw // 4, y + ch // 4 + lift, x + cw * 3 // 4, y + ch // 4 + lift + 3], fill=(60, 60, 60, 255))
    return image


def walkers(rng, rows, cols, cell):
    """Figures walking in place: body and stride change from frame to frame, the middle stays within a pixel."""
    cw, ch = cell
    image, draw, corners = blank_cells(rows, cols, cell)
    colour = (rng.randint(60, 220), rng.randint(60, 220), rng.randint(60, 220), 255)
    for i, x, y in corners:
        mid = x + cw // 2 + rng.choice([-1, 0, 0, 1])
        half = cw // 5 + rng.randint(-1, 1)
        top = y + ch // 8 + rng.randint(0, 2)
        draw.ellipse([mid - half, top, mid + half, y + ch * 2 // 3], fill=colour)
        stride = rng.randint(0, max(1, cw // 6))
        for leg in (-1, 1):
            lx = mid + leg * stride
            draw.rectangle([lx - 1, y + ch * 2 // 3, lx + 1, y + ch - ch // 10], fill=colour)
    return image


def packed_in_texture(rng, rows, cols, cell):
    """Walking frames packed from the corner of a power-of-two texture, the rest clear: no count of cells tiles it."""
    frames = walkers(rng, rows, cols, cell)
    image = Image.new("RGBA", tuple(1 << (n - 1).bit_length() for n in frames.size), (0, 0, 0, 0))
    image.paste(frames, (0, 0))
    return image


def make_set(out, seed):
    rng = random.Random(seed)
    truth = {}

    def add(name, image, grid):
        image.save(out / name)
        truth[name] = grid

    i = 0
    for rows, cols, cell in [(4, 4, (32, 32)), (2, 8, (48, 48)), (3, 5, (64, 32)), (1, 10, (24, 40)), (2, 3, (96, 96)),
                             (8, 8, (16, 16)), (5, 2, (40, 40)), (1, 4, (128, 64)), (3, 6, (30, 50)), (1, 6, (20, 20)),
                             (16, 16, (32, 32)), (4, 12, (46, 30))]:
        i += 1
        add(f"clean{i}.png", grid_sheet(rng, rows, cols, cell), [rows, cols])
    for background in [(255, 0, 255, 255), (255, 255, 255, 255), (20, 24, 30, 255)]:
        i += 1
        rows, cols = rng.choice([(2, 4), (3, 3), (1, 6)])
        add(f"opaque{i}.png", grid_sheet(rng, rows, cols, (40, 40), background=background), [rows, cols])
    add("grid_lines.png", grid_sheet(rng, 3, 4, (40, 40), background=(255, 255, 255, 255), lines=True), [3, 4])
    add("part_filled.png", grid_sheet(rng, 3, 4, (40, 40), frames=10), [3, 4])
    # Figures whose arms reach their neighbours: no gap parts them.
    add("touching_4x2.png", grid_sheet(rng, 2, 4, (48, 48), touch=True), [2, 4])
    add("touching_16x2.png", grid_sheet(rng, 16, 2, (32, 32), touch=True), [16, 2])
    add("touching_1x8.png", grid_sheet(rng, 1, 8, (46, 30), touch=True), [1, 8])
    # No gaps at all: an opaque texture scrolling, across and down.
    add("rolling_1x8.png", rolling(rng, 1, 8, 32), [1, 8])
    add("rolling_8x1.png", rolling(rng, 8, 1, 16), [8, 1])
    add("rolling_noise_1x8.png", rolling(rng, 1, 8, 32, noise=True), [1, 8])
    add("rolling_noise_8x1_down.png", rolling(rng, 8, 1, 32, noise=True, down=True), [8, 1])
    add("rolling_noise_8x1_across.png", rolling(rng, 8, 1, 32, noise=True), [8, 1])
    add("rolling_noise_4x4.png", rolling(rng, 4, 4, 48, noise=True), [4, 4])
    add("rolling_noise_1x6_down.png", rolling(rng, 1, 6, 64, noise=True, down=True), [1, 6])
    # A title band above the frames; a margin at the left and top; lines between cells.
    add("title_band.png", placed(grid_sheet(rng, 2, 4, (40, 40)), (160, 104), (0, 24), (8, 2, 150, 14)), [2, 4])
    add("margin.png", placed(grid_sheet(rng, 3, 4, (36, 36)), (152, 118), (6, 8)), [3, 4])
    add("separators.png", separated(rng, 3, 5, (32, 32), 2), [3, 5])
    add("thick_separators.png", separated(rng, 2, 4, (40, 40), 5), [2, 4])
    add("dithered.png", dithered(grid_sheet(rng, 1, 4, (46, 30))), [1, 4])
    for k in range(3):
        add(f"scatter{k}.png", scatter(rng, (rng.randint(200, 400), rng.randint(150, 300))), None)
    add("painting.png", painting(rng, (480, 320)), None)
    add("band_left.png", banded_left(grid_sheet(rng, 4, 2, (36, 36)), 24), [4, 2])
    # The kinds a detector most easily takes at twice or half the pitch, or a
    # pixel off. Truths with four numbers also give the pitch across and down.
    for k in range(4):
        combo = (seed * 4 + k) % (6 * 21)  # every gutter 1-6 with every offset 0-20 over the seeds
        gutter, offset = 1 + combo // 21, combo % 21
        rows, cols = rng.choice([(3, 6), (4, 4), (2, 5), (6, 3)])
        cell = (rng.randint(20, 48), rng.randint(20, 48))
        add(f"gutter{k}.png", guttered(rng, rows, cols, cell, gutter, (offset, (offset * 7) % 21)),
            [rows, cols, cell[0] + gutter, cell[1] + gutter])
    add("edge_touching.png", edge_touching(rng, 4, 4, (40, 40)), [4, 4, 40, 40])
    add("mirrored_pairs.png", mirrored_pairs(rng, 4, (40, 48)), [4, 2, 40, 48])
    add("two_part_texture.png", two_part_texture(rng, 1, 8, 32), [1, 8, 32, 32])
    add("tall_tiles.png", tall_tiles(rng, 2, 16, (32, 64)), [2, 16, 32, 64])
    add("twin_frames.png", twin_frames(rng, 2, 4, (64, 40)), [2, 4, 64, 40])
    for k, rows in enumerate((1, 1, 2)):
        cols = rng.randint(4, 9)
        cell = (rng.choice([w for w in range(18, 50) if (cols * w) & (cols * w - 1)]), rng.randint(20, 60))
        # A single row's height is the texture's or the frames': both hold them whole.
        add(f"packed_in_texture{k}.png", packed_in_texture(rng, rows, cols, cell),
            [rows, cols, cell[0], cell[1]][:3 if rows == 1 else 4])
    (out / "truth.json").write_text(json.dumps(truth, indent=1))
    return truth


def detect(program, sheet):
    """The answer as real_sheets_score reads it: (rows, cols, fw, fh, ox, oy, sx, sy), or None."""
    said = subprocess.run([program, "--detect", str(sheet)], capture_output=True, text=True).stdout.strip()
    m = real_sheets_score.LINE.search(said)
    return tuple(int(g) if g else 0 for g in m.groups()) if m else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--out", help="where the sheets go (a temporary folder if not given)")
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--cut", action="store_true",
                        help="also cut each sheet found right with -r auto -c auto; a cut that differs is wrong")
    args = parser.parse_args()
    program = Path(args.build_dir) / "src" / "cli" / "sprite-strip"
    out = Path(args.out or tempfile.mkdtemp(prefix="detection_set_"))
    out.mkdir(parents=True, exist_ok=True)
    truth = make_set(out, args.seed)
    counts = {"right": 0, "none": 0, "wrong": 0}
    for name, grid in truth.items():
        answer = detect(program, out / name)
        found = None
        if answer is not None:
            rows, cols, fw, fh, _, _, sx, sy = answer
            found = [rows, cols, fw + sx, fh + sy]
            if grid is not None:
                found = found[:len(grid)]  # the pitch is judged where the truth gives it
        verdict = "right" if found == grid else "none" if found is None else "wrong"
        if verdict == "right" and grid is not None and args.cut:
            with Image.open(out / name) as image, tempfile.TemporaryDirectory() as scratch:
                if not real_sheets_score.cut_lands_alike(program, out / name, answer, image.convert("RGBA"),
                                                         Path(scratch)):
                    verdict = "wrong"
        counts[verdict] += 1
        print(f"{verdict:5}  {name}: {found} (true {grid})")
    print(f"{counts['right']} right / {counts['none']} none / {counts['wrong']} wrong, sheets in {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
