#!/usr/bin/python3
"""Builds a set of real sprite sheets whose grids come from the games' own data.

    /usr/bin/python3 build_set.py [CACHE_DIR]      (default /work/real-sheets-cache)

Downloads pinned Debian packages into CACHE_DIR/debs, unpacks them into
CACHE_DIR/x, reads each game's layout data to find its sheets' grids, copies the
sheets that pass the checks below into CACHE_DIR/sheets and writes
CACHE_DIR/MANIFEST.json (entries as bench/real_sheets_score.py reads them, plus
"source" and "held_out"). Nothing downloaded belongs in git.

A sheet is kept when its grid holds at least two cells, fits inside the image,
and leaves nothing but empty pixels to its right and below it (so the grid
accounts for the whole sheet).
"""
import collections
import hashlib
import io
import json
import math
import pathlib
import random
import re
import shutil
import subprocess
import sys
import tarfile
import xml.etree.ElementTree as ET
import zipfile

from PIL import Image, ImageChops

# package -> exact version, so a rebuild finds the same bytes
PACKAGES = {
    "naev-data": "0.8.2-1",
    "btanks-data": "0.9.8083-9",
    "warmux-data": "1:11.04.1+repack2-4",
    "enigma-data": "1.20-dfsg.1-2.2",
    "lordsawar-data": "0.3.2+frogknows-1",
    "manaplus-data": "2.1.3.17-5",
    "tiled": "1.8.2-1",
    "angband-data": "1:3.5.1-2.5",
    "flare-game": "1.14-1",
    "mrrescue": "1.02e-3",
    "xye-data": "0.12.2+dfsg-12",
    "tuxpaint-data": "1:0.9.28-sdl2-1",
    "lgeneral-data": "1.1.1-1",
}
CAP_PER_SOURCE = 80
HELD_OUT_SEED = 20261218


def Grid(path, source, kind, rows, cols, fw, fh, ox=0, oy=0, sx=0, sy=0):
    return {"path": pathlib.Path(path), "source": source, "kind": kind, "rows": rows, "cols": cols,
            "frame_w": fw, "frame_h": fh, "offset_x": ox, "offset_y": oy, "spacing_x": sx, "spacing_y": sy}


def image_size(path):
    with Image.open(path) as im:
        return im.size


def cells_over(path, fw, fh, ox=0, oy=0, sx=0, sy=0):
    """(rows, cols) that cells of fw x fh at this offset and spacing fill in the image."""
    w, h = image_size(path)
    return (h - oy + sy) // (fh + sy), (w - ox + sx) // (fw + sx)


# ---------------------------------------------------------------- fetching

def fetch(cache):
    debs, unpacked = cache / "debs", cache / "x"
    debs.mkdir(parents=True, exist_ok=True)
    for pkg, version in PACKAGES.items():
        target = unpacked / pkg
        if (target / ".done").exists():
            continue
        found = list(debs.glob(f"{pkg}_*.deb"))
        if not found:
            subprocess.run(["apt-get", "download", f"{pkg}={version}"], cwd=debs, check=True)
            found = list(debs.glob(f"{pkg}_*.deb"))
        shutil.rmtree(target, ignore_errors=True)
        target.mkdir(parents=True)
        subprocess.run(["dpkg-deb", "-x", str(found[0]), str(target)], check=True)
        (target / ".done").touch()
    return unpacked


# ---------------------------------------------------------------- parsers

def naev(root):
    """Ships: <GFX sx sy> in dat/ships/*.xml (the engine's default is 8 x 8); effects: <gfx sx sy> in spfx.xml."""
    dat = root / "naev-data/usr/share/naev/dat"
    for xml in sorted((dat / "ships").glob("*.xml")):
        gfx = ET.parse(xml).getroot().find("GFX")
        if gfx is None:
            continue
        name = gfx.text.strip()
        sx, sy = int(gfx.get("sx", 8)), int(gfx.get("sy", 8))
        for suffix in ("", "_engine"):
            png = dat / "gfx/ship" / name.split("_")[0] / f"{name}{suffix}.png"
            if png.exists():
                w, h = image_size(png)
                yield Grid(png, "naev", "animation", sy, sx, w // sx, h // sy)
    for spfx in ET.parse(dat / "spfx.xml").getroot().iter("gfx"):
        png = dat / "gfx/spfx" / f"{spfx.text.strip()}.png"
        sx, sy = int(spfx.get("sx", 1)), int(spfx.get("sy", 1))
        w, h = image_size(png)
        yield Grid(png, "naev", "animation", sy, sx, w // sx, h // sy)


def tiled_tileset(element, base, source):
    """A Tiled <tileset> with its own <image>: tile size, margin, spacing, columns, tile count."""
    image = element.find("image")
    if image is None:
        return None
    png = (base / image.get("source")).resolve()
    if not png.exists():
        return None
    tw, th = int(element.get("tilewidth")), int(element.get("tileheight"))
    margin, spacing = int(element.get("margin", 0)), int(element.get("spacing", 0))
    rows, cols = cells_over(png, tw, th, margin, margin, spacing, spacing)
    if element.get("columns"):
        cols = int(element.get("columns"))
        if element.get("tilecount"):
            rows = math.ceil(int(element.get("tilecount")) / cols)
    return Grid(png, source, "tiles", rows, cols, tw, th, margin, margin, spacing, spacing)


def tiled_files(paths, source):
    for path in sorted(paths):
        for element in ET.parse(path).getroot().iter("tileset"):
            if element.get("source"):
                continue  # an external .tsx, read on its own
            grid = tiled_tileset(element, path.parent, source)
            if grid:
                yield grid


def btanks(root):
    """<animation tile size|width,height model> in resources.xml (64 px cells unless stated): a row per
    frame the model's poses name, a column per direction; plus the maps' Tiled tilesets."""
    data = root / "btanks-data/usr/share/games/btanks/data"
    res = ET.parse(data / "resources.xml").getroot()
    frames = {}
    for model in res.iter("animation-model"):
        indices = [int(i) for pose in model.iter("pose") for i in re.findall(r"\d+", pose.text or "")]
        frames[model.get("id")] = max(indices) + 1 if indices else 0
    for anim in res.iter("animation"):
        png = (data / "tiles" / anim.get("tile")).resolve()
        size = int(anim.get("size", 64))
        tw, th = int(anim.get("width", size)), int(anim.get("height", size))
        n = frames.get(anim.get("model"), 0)
        if png.exists() and n:
            yield Grid(png, "btanks", "animation", n, image_size(png)[0] // tw, tw, th)
    yield from tiled_files((data / "maps").glob("*.tmx"), "btanks")


def warmux(root):
    """<sprite><image file><grid pos size array/></image></sprite>; body parts are looked up in every skin."""
    top = root / "warmux-data/usr/share/games/warmux"
    for xml in sorted(top.rglob("*.xml")):
        text = xml.read_text(errors="replace")
        if "<grid" not in text:
            continue
        bases = [xml.parent]
        if xml.name == "skeletons.xml":
            bases = sorted(p for p in xml.parent.iterdir() if p.is_dir())
        for image in ET.fromstring(text.encode()).iter("image"):
            grid = image.find("grid")
            if grid is None:
                continue
            fw, fh = map(int, grid.get("size").split(","))
            cols, rows = map(int, grid.get("array").split(","))
            ox, oy = map(int, grid.get("pos", "0,0").split(","))
            for base in bases:
                png = (base / image.get("file")).resolve()
                if png.exists():
                    yield Grid(png, "warmux", "animation", rows, cols, fw, fh, ox, oy)


ENIGMA_CALL = re.compile(
    r'(?:(?P<sub>DefSubimages)\("(?P<n1>\w+)",\s*\{(?P<o1>[^}]*)\}'
    r'|(?P<sprite>SpriteImages)\("(?P<n2>\w+)",\s*(?P<c2>\d+)(?:,\s*[\d.]+(?:,\s*(?P<pad>[\d.]+))?)?'
    r'|(?P<anim>NewAnim)\("(?P<n3>\w+)",\s*\{(?P<o3>[^}]*)\}'
    r'|(?P<stone>Def(?:Solid|Round)StoneWithAnim)\("(?P<n4>\w+)",\s*(?P<c4>\d+))')


def enigma(root):
    """Calls with literal arguments in models-2d.lua that cut a file into w x h cells of the tile, sprite or
    shadow size that models-NN.lua sets for each gfxNN folder; a sprite's padding (a fraction of the tile
    size) trims each cell on every side, leaving margins and gutters. Cells cut by DefSubimages are taken for tile
    variants when they span several columns or are floors, unless an animation is built from them within a
    few lines."""
    top = root / "enigma-data/usr/share/games/enigma"
    lines = (top / "models-2d.lua").read_text().splitlines()
    calls = []
    for i, line in enumerate(lines):
        if line.strip().startswith("--"):
            continue
        for m in ENIGMA_CALL.finditer(line):
            if m["sub"] or m["anim"]:
                opts = dict(re.findall(r"(\w+)\s*=\s*([\w\"]+)", m["o1"] or m["o3"]))
                if any(not re.fullmatch(r"\d+", opts.get(k, "1")) for k in ("w", "h")):
                    continue  # counts computed at run time
                name = opts.get("img", "").strip('"') or m["n1"] or m["n3"]
                size = {"ShadowSize": "shadow", None: "tile"}.get(opts.get("imgw"))
                if size is None:
                    continue
                column = opts.get("w", "1") == "1" and not name.startswith("fl_")
                animated = m["anim"] or column or re.search(r"BuildFrames|DefAnim", "\n".join(lines[i:i + 6]))
                calls.append((name, int(opts.get("h", 1)), int(opts.get("w", 1)), size,
                              "animation" if animated else "tiles", 0))
            elif m["sprite"]:
                calls.append((m["n2"], int(m["c2"]), 1, "sprite", "animation", float(m["pad"] or 0)))
            else:
                calls.append((m["n4"], int(m["c4"]), 1, "tile", "animation", 0))
    for folder in ("gfx16", "gfx32", "gfx40", "gfx48"):
        conf = (top / f"models-{folder[3:]}.lua").read_text()
        sizes = {key: int(re.search(rf"{name}\s*=\s*(\d+)", conf)[1])
                 for key, name in (("tile", "TileSize"), ("sprite", "SpriteSize"), ("shadow", "ShadowSize"))}
        best = {}
        for name, rows, cols, size, kind, pad in calls:
            if rows * cols > best.get(name, (0,))[0]:
                best[name] = (rows * cols, rows, cols, sizes[size], kind, math.floor(pad * sizes["tile"]))
        for name, (_, rows, cols, px, kind, pad) in sorted(best.items()):
            png = top / folder / f"{name}.png"
            if not png.exists():
                continue
            grid = Grid(png, "enigma", kind, rows, cols, px - 2 * pad, px - 2 * pad, pad, pad, 2 * pad, 2 * pad)
            if pad and not gutters_empty(grid, rgba(png)):
                grid = Grid(png, "enigma", kind, rows, cols, px, px)  # the padding would cut the figures
            yield grid


def lordsawar(root, unpack_to):
    """Tilesets (.lwt tar files): <d_tilesize> and a <tilestyleset> per picture, one cell per <tilestyle>."""
    top = root / "lordsawar-data/usr/share/games/lordsawar/tilesets"
    for lwt in sorted(top.glob("*.lwt")):
        dest = unpack_to / lwt.stem
        if not dest.exists():
            with tarfile.open(lwt) as tar:
                tar.extractall(dest)
        xml = ET.parse(dest / lwt.name).getroot()
        size = int(xml.findtext("d_tilesize"))
        for styles in xml.iter("tilestyleset"):
            png = dest / f"{styles.findtext('d_name')}.png"
            if png.exists():
                yield Grid(png, "lordsawar", "tiles", 1, len(styles.findall("tilestyle")), size, size)


def manaplus(root):
    """<imageset src width height>: the engine cuts the whole picture into cells of that size. A sprite whose
    animations all show one cell (emote variants) is a set of tiles."""
    data = root / "manaplus-data/usr/share/manaplus/data"
    seen = set()
    for xml in sorted(data.rglob("*.xml")):
        try:
            sprite = ET.parse(xml).getroot()
        except ET.ParseError:
            continue
        lengths = [len(a.findall("frame")) + sum(int(q.get("end", 0)) - int(q.get("start", 0)) + 1
                                                 for q in a.findall("sequence")) for a in sprite.iter("animation")]
        kind = "animation" if max(lengths, default=0) > 1 else "tiles"
        for s in sprite.iter("imageset"):
            png = data / s.get("src").split("|")[0]
            if png in seen or not png.exists():
                continue
            seen.add(png)
            fw, fh = int(s.get("width")), int(s.get("height"))
            rows, cols = cells_over(png, fw, fh)
            yield Grid(png, "manaplus", kind, rows, cols, fw, fh)


def tiled_examples(root):
    """The example tilesets shipped with the map editor (.tsx files and tilesets inside .tmx maps)."""
    examples = root / "tiled/usr/share/doc/tiled/examples"
    yield from tiled_files(list(examples.rglob("*.tsx")) + list(examples.rglob("*.tmx")), "tiled-examples")


def angband(root):
    """graphics.txt: I:width:height:file, a whole picture of tiles of that size. The 8x16 set is left out:
    its file name and its stated 16 x 16 cells disagree."""
    graf = root / "angband-data/usr/share/angband/xtra/graf"
    for w, h, name in re.findall(r"^I:(\d+):(\d+):(\S+)", (graf / "graphics.txt").read_text(), re.M):
        if name == "8x16.png":
            continue
        png = graf / name
        rows, cols = cells_over(png, int(w), int(h))
        yield Grid(png, "angband", "tiles", rows, cols, int(w), int(h))


def flare(root):
    """Animation files: frame=index,direction,x,y,w,h,... rects (kept only when they form one regular grid
    over the picture), or render_size with position/frames (frames along a row, a row per direction)."""
    mods = root / "flare-game/usr/share/games/flare/mods"
    for txt in sorted(mods.glob("*/animations/**/*.txt")):
        text = txt.read_text(errors="replace")
        image = re.search(r"^image=([^,\s]+)", text, re.M)
        if not image:
            continue
        png = txt.parents[len(txt.relative_to(mods).parts) - 2] / image[1]
        if not png.exists():
            continue
        rects = {tuple(map(int, r)) for r in re.findall(r"^frame=\d+,\d+,(\d+),(\d+),(\d+),(\d+)", text, re.M)}
        size = re.search(r"^render_size=(\d+),(\d+)", text, re.M)
        if rects:
            if len({(w, h) for _, _, w, h in rects}) != 1:
                continue  # a packed atlas
            _, _, fw, fh = next(iter(rects))
            xs, ys = sorted({r[0] for r in rects}), sorted({r[1] for r in rects})
            if xs != list(range(0, len(xs) * fw, fw)) or ys != list(range(0, len(ys) * fh, fh)) \
                    or len(rects) != len(xs) * len(ys):
                continue
            yield Grid(png, "flare", "animation", len(ys), len(xs), fw, fh)
        elif size:
            fw, fh = int(size[1]), int(size[2])
            ends = [int(p) + int(n) for p, n in re.findall(r"^position=(\d+)\s*\nframes=(\d+)", text, re.M)]
            w, h = image_size(png)
            if ends and h % fh == 0 and h // fh in (1, 8):
                yield Grid(png, "flare", "animation", h // fh, max(ends), fw, fh)


def mrrescue(root, unpack_to):
    """newAnimation(img.X, fw, fh, delay, frames) calls (frames fill rows of imgw/fw), and loops of
    newQuad(i*pitch, y, w, h, getSize(img.X)) in resources.lua."""
    love = root / "mrrescue/usr/share/games/mrrescue/mrrescue.love"
    if not unpack_to.exists():
        with zipfile.ZipFile(love) as z:
            z.extractall(unpack_to)
    sources = {p.name: p.read_text(errors="replace") for p in sorted(unpack_to.glob("*.lua"))}
    groups = {g: re.findall(r"img\.(\w+)", members)
              for g, members in re.findall(r"img\.(\w+)\s*=\s*\{([^}]*)\}", sources["resources.lua"])}
    best = {}
    for text in sources.values():
        for name, fw, fh, n in re.findall(r"newAnimation\(img\.(\w+)(?:\[[^\]]*\])?,\s*(\d+),\s*(\d+),\s*[\d.]+,\s*(\d+)", text):
            for member in groups.get(name, [name]):
                key = (member, int(fw), int(fh))
                best[key] = max(best.get(key, 0), int(n))
    for name, fw, fh in sorted(best):
        png = unpack_to / "data" / f"{name}.png"
        n = best[(name, fw, fh)]
        if sum(k[0] == name for k in best) > 1 or not png.exists():
            continue  # one picture read at two frame sizes
        per_row = image_size(png)[0] // fw
        yield Grid(png, "mrrescue", "animation", math.ceil(n / per_row), min(n, per_row), fw, fh)
    loop = re.compile(r"for i\s*=\s*0,\s*(\d+) do\s*\n\s*quad\.\w+\[i\]\s*=\s*lg\.newQuad\(\s*i\*(\d+),\s*(\d+),\s*(\d+),\s*(\d+),\s*getSize\(img\.(\w+)\)\)")
    for last, pitch, y, w, h, name in loop.findall(sources["resources.lua"]):
        png = unpack_to / "data" / f"{name}.png"
        if int(y) == 0 and not any(k[0] == name for k in best):
            yield Grid(png, "mrrescue", "animation", 1, int(last) + 1, int(w), int(h), 0, 0, int(pitch) - int(w), 0)


def xye(root):
    """Skins: <xyeskin sprites luminosity size>, square cells of `size` over the whole picture."""
    res = root / "xye-data/usr/share/xye/res"
    for xml in sorted(res.glob("*.xml")):
        skin = ET.parse(xml).getroot()
        size = int(skin.get("size"))
        for key in ("sprites", "luminosity"):
            if skin.get(key):
                png = res / skin.get(key)
                rows, cols = cells_over(png, size, size)
                yield Grid(png, "xye", "tiles", rows, cols, size, size)


def tuxpaint(root):
    """Brushes: frames=N in the .dat beside the picture lays N frames along a row; `directional` makes
    each frame a 3 x 3 block of directions."""
    brushes = root / "tuxpaint-data/usr/share/tuxpaint/brushes"
    for dat in sorted(brushes.glob("*.dat")):
        text = dat.read_text(errors="replace")
        frames = int((re.search(r"^frames=(\d+)", text, re.M) or [0, 1])[1])
        side = 3 if re.search(r"^directional", text, re.M) else 1
        png = dat.with_suffix(".png")
        w, h = image_size(png)
        cols = frames * side
        yield Grid(png, "tuxpaint", "animation", side, cols, w // cols, h // side)


def lgeneral(root):
    """Terrain database (.tdb): hex_width / hex_height cells, a row of them in each terrain picture it names;
    the unit database's strength icons at strength_icon_width / _height."""
    top = root / "lgeneral-data/usr/share/games/lgeneral"
    for tdb in sorted((top / "maps").glob("*.tdb")):
        text = tdb.read_text(encoding="latin-1")
        fw, fh = (int(re.search(rf"^{k}\W(\d+)$", text, re.M)[1]) for k in ("hex_width", "hex_height"))
        for name in sorted(set(re.findall(r"^\w+\W(\S+\.bmp)$", text, re.M))):
            bmp = top / "gfx/terrain" / name
            if bmp.exists():
                rows, cols = cells_over(bmp, fw, fh)
                yield Grid(bmp, "lgeneral", "tiles", rows, cols, fw, fh)
    for udb in sorted((top / "units").glob("*.udb")):
        text = udb.read_text(encoding="latin-1")
        name = re.search(r"^strength_icons\W(\S+)$", text, re.M)
        fw, fh = (int(re.search(rf"^{k}\W(\d+)$", text, re.M)[1]) for k in ("strength_icon_width", "strength_icon_height"))
        bmp = top / "gfx/units" / name[1]
        rows, cols = cells_over(bmp, fw, fh)
        yield Grid(bmp, "lgeneral", "tiles", rows, cols, fw, fh)


# ---------------------------------------------------------------- checks

def rgba(path):
    with Image.open(path) as im:
        return im.convert("RGBA")


def empty(image, box):
    """Nothing in `box` differs from clear, or from the sheet's corner colour on an opaque sheet."""
    if box[0] >= box[2] or box[1] >= box[3]:
        return True
    crop = image.crop(box)
    corner = image.getpixel((0, 0))
    if corner[3] == 0:
        return crop.getchannel("A").getbbox() is None
    return ImageChops.difference(crop, Image.new("RGBA", crop.size, corner)).getbbox() is None


def grid_extent(g):
    return (g["offset_x"] + g["cols"] * g["frame_w"] + (g["cols"] - 1) * g["spacing_x"],
            g["offset_y"] + g["rows"] * g["frame_h"] + (g["rows"] - 1) * g["spacing_y"])


def problem(g, image):
    """Why the grid does not account for the sheet, or None."""
    if g["rows"] * g["cols"] < 2:
        return "one cell"
    if min(g["frame_w"], g["frame_h"]) < 2:
        return "cells under 2 px"
    right, bottom = grid_extent(g)
    if right > image.width or bottom > image.height:
        return "grid larger than sheet"
    if not (empty(image, (right, 0, image.width, image.height)) and empty(image, (0, bottom, right, image.height))):
        return "content outside the grid"
    return None


def gutters_empty(g, image):
    """Margins and spacing hold no content (reported, not required)."""
    boxes = [(0, 0, g["offset_x"], image.height), (0, 0, image.width, g["offset_y"])]
    for c in range(1, g["cols"]):
        x = g["offset_x"] + c * (g["frame_w"] + g["spacing_x"])
        boxes.append((x - g["spacing_x"], 0, x, image.height))
    for r in range(1, g["rows"]):
        y = g["offset_y"] + r * (g["frame_h"] + g["spacing_y"])
        boxes.append((0, y - g["spacing_y"], image.width, y))
    return all(empty(image, b) for b in boxes)


def settle_kind(g, image):
    """An animation whose every frame is opaque and not cut out from a key colour is a rolling texture."""
    if g["kind"] != "animation" or image.getchannel("A").getextrema()[0] < 255:
        return g["kind"]
    corner = image.getpixel((0, 0))
    keyed = sum(n for n, c in image.getcolors(image.width * image.height) if c == corner)
    return "texture" if keyed < 0.2 * image.width * image.height else "animation"


# ---------------------------------------------------------------- selection

def cap(entries, limit):
    """At most `limit` sheets, taken in turn from each kind, with and without margins or gutters, so that
    no group crowds the others out."""
    if len(entries) <= limit:
        return entries
    by_kind = collections.defaultdict(list)
    for e in sorted(entries, key=lambda e: e["file"]):
        gapped = any(e[k] for k in ("offset_x", "offset_y", "spacing_x", "spacing_y"))
        by_kind[(e["kind"], gapped)].append(e)
    rng = random.Random(f"cap {entries[0]['source']}")
    for kind in by_kind.values():
        rng.shuffle(kind)
    chosen = []
    while len(chosen) < limit:
        for kind in sorted(by_kind):
            if by_kind[kind] and len(chosen) < limit:
                chosen.append(by_kind[kind].pop())
    return chosen


def hold_out(entries):
    """A third of each source's sheets, drawn once with a fixed seed over the sorted file names."""
    rng = random.Random(HELD_OUT_SEED)
    by_source = collections.defaultdict(list)
    for e in entries:
        by_source[e["source"]].append(e["file"])
    held = set()
    for source in sorted(by_source):
        files = sorted(by_source[source])
        held.update(rng.sample(files, round(len(files) / 3)))
    for e in entries:
        e["held_out"] = e["file"] in held


def main():
    cache = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/work/real-sheets-cache").resolve()
    root = fetch(cache)
    parsers = [naev(root), btanks(root), warmux(root), enigma(root), lordsawar(root, cache / "x/lordsawar-unpacked"),
               manaplus(root), tiled_examples(root), angband(root), flare(root), mrrescue(root, cache / "x/mrrescue-unpacked"),
               xye(root), tuxpaint(root), lgeneral(root)]
    sheets = cache / "sheets"
    shutil.rmtree(sheets, ignore_errors=True)
    kept, seen, rejected, open_gutters = collections.defaultdict(list), {}, collections.Counter(), []
    for grids in parsers:
        for g in grids:
            digest = hashlib.sha256(g["path"].read_bytes()).hexdigest()
            if digest in seen:
                rejected["same bytes as another sheet"] += 1
                continue
            image = rgba(g["path"])
            why = problem(g, image)
            if why:
                rejected[why] += 1
                continue
            seen[digest] = g
            g["kind"] = settle_kind(g, image)
            rel = g["path"].relative_to(root).parts
            g["file"] = "sheets/{}/{}".format(g["source"], "__".join(rel[1:]).replace(" ", "_"))
            if not gutters_empty(g, image):
                open_gutters.append(g["file"])
            kept[g["source"]].append(g)
    manifest = []
    for source in sorted(kept):
        for g in cap(kept[source], CAP_PER_SOURCE):
            target = cache / g["file"]
            target.parent.mkdir(parents=True, exist_ok=True)
            if g["path"].suffix.lower() == ".png":
                shutil.copyfile(g["path"], target)
            else:
                target = target.with_suffix(".png")
                g["file"] = str(target.relative_to(cache))
                rgba(g["path"]).save(target)
            manifest.append({k: g[k] for k in ("file", "source", "kind", "rows", "cols", "frame_w", "frame_h",
                                               "offset_x", "offset_y", "spacing_x", "spacing_y")})
    manifest.sort(key=lambda e: e["file"])
    hold_out(manifest)
    (cache / "MANIFEST.json").write_text(json.dumps(manifest, indent=1) + "\n")
    table = collections.Counter((e["source"], e["kind"], e["held_out"]) for e in manifest)
    print(f"{len(manifest)} sheets from {len(kept)} sources in {cache / 'MANIFEST.json'}")
    for (source, kind, held), n in sorted(table.items()):
        print(f"  {source:15} {kind:9} {'held out' if held else 'tuning':8} {n}")
    print("passing the checks before the cap:",
          {s: dict(collections.Counter(g["kind"] for g in kept[s])) for s in sorted(kept)})
    print("left out:", dict(rejected))
    kept_files = {e["file"] for e in manifest}
    print("margins or gutters with content:", sorted(f for f in open_gutters if f in kept_files))


if __name__ == "__main__":
    main()
