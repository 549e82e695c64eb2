"""Times `sprite-strip --detect` a sheet at a time for two builds side by
side: 40 sheets of the tuning part of a real-sheet manifest (a fixed draw),
each three times a build, the builds alternated, and prints each build's
median a sheet (with its process's start) and its slowest sheet.

    detect_timing.py OLD_SPRITE_STRIP NEW_SPRITE_STRIP MANIFEST
"""
import argparse
import json
import pathlib
import random
import statistics
import subprocess
import sys
import time

SHEETS = 40
RUNS = 3


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("manifest", type=pathlib.Path)
    args = parser.parse_args()
    tune = [e for e in json.loads(args.manifest.read_text()) if not e.get("held_out")]
    random.Random(SHEETS).shuffle(tune)
    builds = {"old": args.old, "new": args.new}
    medians = {name: [] for name in builds}
    for entry in tune[:SHEETS]:
        path = str(args.manifest.parent / entry["file"])
        runs = {name: [] for name in builds}
        for run in range(RUNS):
            for name in (("old", "new") if run % 2 == 0 else ("new", "old")):
                start = time.perf_counter()
                subprocess.run([builds[name], "--detect", path], capture_output=True)
                runs[name].append(time.perf_counter() - start)
        for name in builds:
            medians[name].append(statistics.median(runs[name]))
    for name in builds:
        print(f"{name}: median {statistics.median(medians[name]):.3f} s a sheet, slowest {max(medians[name]):.2f} s")


if __name__ == "__main__":
    sys.exit(main())
