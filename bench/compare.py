#!/usr/bin/env python3
"""Times whole processes side by side: sprite-strip, the reference
implementation, ImageMagick, `vips grid` (the fastest general tool for a
plain cut and strip), and a decode + encode only pass over the same sheet;
then a batch of M sheets against `xargs -P 2` running `vips grid`. Rounds are
interleaved, each in its own shuffled order, so that load on a shared machine
hits every command alike. Prints medians, ratios, peak memory and output sizes.

usage: compare.py BUILD_DIR [--reference DIR] [--sizes M,L] [--rounds 3] [--cases plain,...] [--batch 16]
                  [--skip-im]
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

GRIDS = {"S": (512, 4), "M": (2048, 8), "L": (8192, 16)}

# name, sheet suffix, sprite-strip/reference options, and the nearest
# ImageMagick offers: operators on the whole sheet before the crop, and on
# every frame between the crop and the append. It has no unified trim.
CASES = [
    ("plain", "", [], [], []),
    # Painted frames (gradients, anti-aliased edges, noise inside the shapes):
    # a PNG of about a sixth of the raw pixels, where inflate and deflate
    # take most of the time.
    ("plain_painted", "_painted", [], [], []),
    ("trim_resize64", "", ["-t", "-s", "64x64"], [], ["-filter", "Lanczos", "-resize", "64x64!"]),
    ("darkness_trim", "", ["-m", "darkness", "-t"],
     ["(", "+clone", "-colorspace", "Gray", ")", "-alpha", "off", "-compose", "CopyOpacity", "-composite"], []),
    ("colorkey_rgb", "_rgb", ["-m", "color", "-k", "#ff00ff"], [], ["-transparent", "#ff00ff"]),
]


def run_order(cmds, r):
    """The commands' names in round r's order, shuffled the same way on every
    run of the script. Here a process that follows one which freed much memory
    can start 0.2-0.5 s faster or slower, so no peer keeps the same
    neighbour."""
    keys = list(cmds)
    random.Random(r).shuffle(keys)
    return keys


def run(cmd, env=None):
    """Wall seconds and peak resident memory (MiB) of one process."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"failed: {' '.join(map(str, cmd))}\n{err}")
    return wall, usage.ru_maxrss / 1024


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build_dir", type=Path)
    ap.add_argument("--reference", type=Path,
                    default=Path(__file__).resolve().parents[2] / "shared" / "reference")
    ap.add_argument("--sizes", default="M,L")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--cases", default=",".join(c[0] for c in CASES))
    ap.add_argument("--batch", type=int, default=16, help="M sheets in the batch comparison; 0 skips it")
    ap.add_argument("--skip-im", action="store_true", help="leave ImageMagick out (the slowest peer)")
    a = ap.parse_args()

    ours = a.build_dir / "src" / "cli" / "sprite-strip"
    roundtrip = a.build_dir / "bench" / "png_roundtrip"
    reference = a.reference / "strip_reference.py"
    im_env = dict(os.environ, MAGICK_CONFIGURE_PATH=str(a.reference / "imagemagick"))
    have_ref = reference.exists() and Path("/usr/bin/python3").exists()
    have_im = Path("/usr/bin/convert").exists() and not a.skip_im
    have_vips = Path("/usr/bin/vips").exists()
    print(f"cores: {os.cpu_count()}, rounds: {a.rounds}, reference: {have_ref}, imagemagick: {have_im}, "
          f"vips: {have_vips}")

    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        subprocess.run([a.build_dir / "bench" / "make_sheets", tmp], check=True, stdout=subprocess.DEVNULL)
        header = (f"{'case':<14}{'sheet':<6}{'ours s':>8}{'ref s':>8}{'IM s':>8}{'vips s':>8}{'d+e s':>8}"
                  f"{'ours/ref':>9}{'ours/IM':>8}{'ours/vips':>10}{'ours/d+e':>9}{'ours MiB':>9}{'x sheet':>8}"
                  f"{'vips MiB':>9}{'size/ref':>9}")
        print(header)
        for size_name in a.sizes.split(","):
            size, grid = GRIDS[size_name]
            for case, suffix, opts, im_sheet_ops, im_frame_ops in CASES:
                if case not in a.cases.split(","):
                    continue
                sheet = tmp / f"{size_name}{suffix}.png"
                grid_opts = ["-r", str(grid), "-c", str(grid)]
                cmds = {"ours": ([ours, sheet, *grid_opts, *opts, "-q", "-o", tmp / "ours.png"], None)}
                if have_ref:
                    cmds["ref"] = (["/usr/bin/python3", reference, sheet, *grid_opts, *opts,
                                    "-o", tmp / "ref.png"], None)
                if have_im:
                    cmds["im"] = (["/usr/bin/convert", sheet, *im_sheet_ops, "-crop", f"{grid}x{grid}@", "+repage",
                                   *im_frame_ops, "+append", tmp / "im.png"], im_env)
                if case in ("plain", "plain_painted"):  # the cases vips grid does as they are
                    cmds["rt"] = ([roundtrip, sheet, tmp / "rt.png"], None)
                    if have_vips:
                        cmds["vips"] = (["/usr/bin/vips", "grid", sheet, tmp / "vips.png", str(size // grid),
                                         str(grid), "1"], None)
                times = {k: [] for k in cmds}
                peak = {k: 0.0 for k in cmds}
                for r in range(a.rounds):
                    for k in run_order(cmds, r):
                        cmd, env = cmds[k]
                        wall, rss = run(cmd, env)
                        times[k].append(wall)
                        peak[k] = max(peak[k], rss)
                med = {k: statistics.median(v) for k, v in times.items()}

                def cell(k, width=8):
                    return f"{med[k]:>{width}.2f}" if k in med else f"{'-':>{width}}"

                def ratio(k, over, width):
                    return f"{med[k] / med[over]:>{width}.2f}" if k in med and over in med else f"{'-':>{width}}"

                sheet_mib = size * size * 4 / 2**20
                size_ratio = (f"{(tmp / 'ours.png').stat().st_size / (tmp / 'ref.png').stat().st_size:>9.3f}"
                              if have_ref else f"{'-':>9}")
                vips_mib = f"{peak['vips']:>9.0f}" if "vips" in peak else f"{'-':>9}"
                print(f"{case:<14}{size_name:<6}{cell('ours')}{cell('ref')}{cell('im')}{cell('vips')}{cell('rt')}"
                      f"{ratio('ours', 'ref', 9)}{ratio('ours', 'im', 8)}{ratio('ours', 'vips', 10)}"
                      f"{ratio('ours', 'rt', 9)}{peak['ours']:>9.0f}{peak['ours'] / sheet_mib:>8.2f}{vips_mib}"
                      f"{size_ratio}", flush=True)
        if a.batch and have_vips:
            batch(a, ours, tmp)
    return 0


def batch(a, ours, tmp):
    """A batch of M sheets: sprite-strip with its default jobs, against
    xargs -P 2 running vips grid on each."""
    size, grid = GRIDS["M"]
    folder = tmp / "batch"
    folder.mkdir()
    sheets = []
    for i in range(a.batch):
        sheet = folder / f"sheet{i:02d}.png"
        os.link(tmp / "M.png", sheet)
        sheets.append(sheet)
    listing = folder / "sheets.txt"
    listing.write_text("".join(f"{p}\n" for p in sheets))
    cmds = {
        "ours": [ours, *sheets, "-r", str(grid), "-c", str(grid), "-q"],
        "vips": ["/bin/sh", "-c", f"xargs -P 2 -I{{}} /usr/bin/vips grid {{}} {{}}.vips.png {size // grid} {grid} 1"
                 f" < {listing}"],
    }
    times = {k: [] for k in cmds}
    for r in range(a.rounds):
        for k in run_order(cmds, r):
            times[k].append(run(cmds[k])[0])
    med = {k: statistics.median(v) for k, v in times.items()}
    print(f"batch of {a.batch} M sheets: ours {med['ours']:.2f} s, xargs -P 2 vips {med['vips']:.2f} s, "
          f"ours/vips {med['ours'] / med['vips']:.2f}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
