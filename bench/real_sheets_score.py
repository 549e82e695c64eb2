"""Scores grid detection on sheets whose true grids are known, such as
sheets from games' data with the grids their own sprite files state:

    real_sheets_score.py SPRITE_STRIP MANIFEST [--part tune|held-out|all].json

MANIFEST lists {"file", "kind", "rows", "cols", "frame_w", "frame_h",
"offset_x", "offset_y", "spacing_x", "spacing_y"} (file relative to the
manifest). An answer is right when it has the true counts and pitch and its cells
hold every true frame's content whole: offsets and spacings that cut the
same figures at the same pitch are all right. None is "no regular grid found".
Entries marked "held_out" are scored only with --part held-out (or all):
tune on the rest, and score the held-out part only to report. Prints a line
a sheet, then right / none / wrong for each kind; sheets whose true grid
has a single cell with content are counted apart ("KIND, one filled
cell"), as no grid shows in their pixels.
"""
import argparse
import json
import pathlib
import re
import subprocess
import sys
import tempfile
from collections import defaultdict

from PIL import Image

LINE = re.compile(r": (\d+) rows x (\d+) columns, frames (\d+)x(\d+) px(?:, offset (\d+),(\d+) px)?(?:, spacing (\d+),(\d+) px)?(?:, confidence [0-9.]+)?$")


def content_box(image, box):
    """The box of what differs from the sheet's corner colour (or is not clear) within `box`."""
    crop = image.crop(box)
    corner = image.getpixel((0, 0))
    pixels = crop.load()
    xs, ys = [], []
    for y in range(crop.height):
        for x in range(crop.width):
            p = pixels[x, y]
            if (p[3] > 0 and corner[3] == 0) or (corner[3] > 0 and p != corner):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return (box[0] + min(xs), box[1] + min(ys), box[0] + max(xs) + 1, box[1] + max(ys) + 1)


def judge(entry, answer, image):
    if answer is None:
        return "none"
    rows, cols, fw, fh, ox, oy, sx, sy = answer
    if (rows, cols) != (entry["rows"], entry["cols"]):
        return "wrong"
    # Another pitch: the frames would move from one to the next. A single
    # row (column) has no pitch down (across): its frames need only be whole.
    if cols > 1 and fw + sx != entry["frame_w"] + entry["spacing_x"]:
        return "wrong"
    if rows > 1 and fh + sy != entry["frame_h"] + entry["spacing_y"]:
        return "wrong"
    for i in range(rows * cols):
        r, c = divmod(i, cols)
        tx = entry["offset_x"] + c * (entry["frame_w"] + entry["spacing_x"])
        ty = entry["offset_y"] + r * (entry["frame_h"] + entry["spacing_y"])
        true = content_box(image, (tx, ty, min(image.width, tx + entry["frame_w"]), min(image.height, ty + entry["frame_h"])))
        if true is None:
            continue
        dx, dy = ox + c * (fw + sx), oy + r * (fh + sy)
        if not (dx <= true[0] and dy <= true[1] and true[2] <= dx + fw and true[3] <= dy + fh):
            return "wrong"
    return "right"


def filled_cells(entry, image):
    """How many of the true grid's cells hold a drawn frame: a tenth of the
    content of the fullest cell or more (a few pixels of a figure reaching
    over a cell's edge are no frame). A sheet with one shows no grid in its
    pixels (a blink whose other frames are blank): no detector can find it,
    and "none" is the honest answer there."""
    corner = image.getpixel((0, 0))
    counts = []
    for i in range(entry["rows"] * entry["cols"]):
        r, c = divmod(i, entry["cols"])
        tx = entry["offset_x"] + c * (entry["frame_w"] + entry["spacing_x"])
        ty = entry["offset_y"] + r * (entry["frame_h"] + entry["spacing_y"])
        cell = image.crop((tx, ty, min(image.width, tx + entry["frame_w"]), min(image.height, ty + entry["frame_h"])))
        counts.append(sum(1 for p in cell.getdata() if (p[3] > 0 and corner[3] == 0) or (corner[3] > 0 and p != corner)))
    most = max(counts, default=0)
    return sum(1 for n in counts if n > 0 and n * 10 >= most)


def cut_lands_alike(sprite_strip, path, answer, image, scratch):
    """Whether `-r auto -c auto` cuts the cells --detect gave: each frame of the
    strip is the sheet's pixels at that cell, so with the true pitch every
    figure lands in the same place in its frame."""
    rows, cols, fw, fh, ox, oy, sx, sy = answer
    out = scratch / "strip.png"
    done = subprocess.run([sprite_strip, "-r", "auto", "-c", "auto", "-o", str(out), str(path)],
                          capture_output=True, text=True)
    if done.returncode != 0 or not out.exists():
        return False
    with Image.open(out) as strip:
        strip = strip.convert("RGBA")
        if strip.size != (cols * rows * fw, fh):
            return False
        for i in range(rows * cols):
            r, c = divmod(i, cols)
            x, y = ox + c * (fw + sx), oy + r * (fh + sy)
            if strip.crop((i * fw, 0, (i + 1) * fw, fh)).tobytes() != image.crop((x, y, x + fw, y + fh)).tobytes():
                return False
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("sprite_strip")
    parser.add_argument("manifest", type=pathlib.Path)
    parser.add_argument("--part", choices=["tune", "held-out", "all"], default="tune")
    parser.add_argument("--cut", action="store_true",
                        help="also cut each sheet found right with -r auto -c auto; a cut that differs is wrong")
    args = parser.parse_args()
    sprite_strip, manifest = args.sprite_strip, args.manifest
    entries = [e for e in json.loads(manifest.read_text())
               if args.part == "all" or bool(e.get("held_out")) == (args.part == "held-out")]
    score = defaultdict(lambda: defaultdict(int))
    for entry in entries:
        path = manifest.parent / entry["file"]
        done = subprocess.run([sprite_strip, "--detect", str(path)], capture_output=True, text=True)
        m = LINE.search(done.stdout.strip())
        answer = None
        if m:
            answer = tuple(int(g) if g else 0 for g in m.groups())
        with Image.open(path) as image:
            rgba = image.convert("RGBA")
            verdict = judge(entry, answer, rgba)
            if verdict == "right" and args.cut:
                with tempfile.TemporaryDirectory() as scratch:
                    if not cut_lands_alike(sprite_strip, path, answer, rgba, pathlib.Path(scratch)):
                        verdict = "wrong"
                        done.stdout += " (the cut differs)"
            kind = entry["kind"] if filled_cells(entry, rgba) >= 2 else entry["kind"] + ", one filled cell"
        score[kind][verdict] += 1
        told = done.stdout.strip().split(": ", 1)[-1] if done.stdout else done.stderr.strip()
        print(f"{verdict:6} {entry['kind']:9} {entry['file']}: {told} (true {entry['rows']} x {entry['cols']}, "
              f"{entry['frame_w']}x{entry['frame_h']}, offset {entry['offset_x']},{entry['offset_y']}, "
              f"spacing {entry['spacing_x']},{entry['spacing_y']})")
    for kind, counts in sorted(score.items()):
        print(f"{kind}: {counts['right']} right / {counts['none']} none / {counts['wrong']} wrong")
    total = {v: sum(c[v] for c in score.values()) for v in ("right", "none", "wrong")}
    print(f"all ({args.part}): {total['right']} right / {total['none']} none / {total['wrong']} wrong")


if __name__ == "__main__":
    sys.exit(main())
