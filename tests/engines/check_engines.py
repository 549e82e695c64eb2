"""Converts generated sheets with sprite-strip in the ways engines take them
(plain, trimmed, resized, wrapped with padding and extrusion, a strip a row)
and loads every frame data file in PixiJS's and Phaser's own parsers
(load_frame_data.mjs).

check_engines.py SPRITE_STRIP PARSERS
Exits 77 (skipped) when node or the parsers are missing: scripts/engine_parsers.sh installs them.
"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

SKIPPED = 77


def sheet(path, rows, cols, cell, box):
    """Figures in `box` (x0, y0, x1, y1) of every cell, each its own colours."""
    image = Image.new("RGBA", (cols * cell[0], rows * cell[1]), (0, 0, 0, 0))
    for r in range(rows):
        for c in range(cols):
            for y in range(box[1], box[3]):
                for x in range(box[0], box[2]):
                    image.putpixel((c * cell[0] + x, r * cell[1] + y), (40 * c + x, 50 * r + y, 9 * x, 255))
    image.save(path)


def main():
    sprite_strip, parsers = sys.argv[1], pathlib.Path(sys.argv[2])
    node = shutil.which("node")
    if not node or not (parsers / "node_modules" / "pixi.js").is_dir() or not (parsers / "node_modules" / "phaser").is_dir():
        print(f"skipped: no node or no engine parsers in {parsers}; run scripts/engine_parsers.sh")
        return SKIPPED
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        sheet(work / "walk.png", 4, 3, (16, 12), (3, 2, 12, 10))
        runs = {
            "plain": [],
            "trimmed": ["-t"],
            "resized": ["-t", "-s", "18x16"],
            "laid_out": ["-t", "--max-width", "40", "--padding", "2", "--extrude", "1", "--tags", "rows"],
            "nearest": ["-s", "32x24", "--resize-filter", "nearest", "--tags", "rows"],
            "rows": ["-t", "--split", "rows", "--padding", "1"],
        }
        checks = []
        for name, extra in runs.items():
            out = work / name
            out.mkdir()
            args = [sprite_strip, "-q", "-r", "4", "-c", "3", "--json", "--godot", "-o", str(out / "walk.png")] + extra
            done = subprocess.run(args + [str(work / "walk.png")], capture_output=True, text=True)
            if done.returncode != 0:
                print(f"{name}: sprite-strip failed: {done.stderr}")
                return 1
            for data in sorted(out.glob("*.json")):
                strip = out / json.loads(data.read_text())["meta"]["image"]
                with Image.open(strip) as image:
                    checks += [str(data), str(image.width), str(image.height)]
        script = pathlib.Path(__file__).with_name("load_frame_data.mjs")
        loaded = subprocess.run([node, str(script), str(parsers)] + checks, capture_output=True, text=True)
        print(loaded.stdout + loaded.stderr)
        expected = len(checks) // 3
        if loaded.returncode != 0 or loaded.stdout.count("load in PixiJS and Phaser") != expected:
            print(f"expected {expected} files to load")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
