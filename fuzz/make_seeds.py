#!/usr/bin/python3
"""Writes the fuzz targets' seed corpora into the given folder: small sheets
in every PNG mode and the other formats we read, option headers that reach
every step, the PNG files alone for the PNG decoder, and settings files of
each shape."""

import io
import json
import os
import struct
import sys

from PIL import Image, PngImagePlugin


def options(rows, cols, trim=False, resize=None, mode=None):
    """The option bytes as the targets read them, front to back."""
    out = struct.pack(">HH", rows - 1, cols - 1)
    choices = (1 if trim else 0) | (2 if resize else 0) | (4 if mode is not None else 0)
    out += bytes([choices])
    if resize:
        out += struct.pack(">HH", resize[0] - 1, resize[1] - 1)
    if mode is not None:
        out += bytes([mode, 0, 0, 0])
    return out


def sheet(mode, size=(16, 8)):
    image = Image.new("RGBA", size)
    for y in range(size[1]):
        for x in range(size[0]):
            inside = 2 <= x % 8 < 6 and 2 <= y % 8 < 6
            image.putpixel((x, y), (x * 16 % 256, y * 32 % 256, 128, 255 if inside else 0))
    if mode == "RGBA":
        return image
    if mode == "P":
        return image.convert("RGB").quantize(8)
    if mode == "I":  # 16-bit grey in a PNG
        return image.convert("L").convert("I")
    return image.convert(mode)


def encoded(image, fmt, **params):
    buffer = io.BytesIO()
    image.save(buffer, fmt, **params)
    return buffer.getvalue()


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main(root):
    files = {}
    for mode in ("1", "L", "LA", "P", "RGB", "RGBA", "I"):
        files["png_" + mode] = encoded(sheet(mode), "PNG")
    files["jpeg"] = encoded(sheet("RGB"), "JPEG", quality=80)
    files["bmp"] = encoded(sheet("RGB"), "BMP")
    files["bmp_grey"] = encoded(sheet("L"), "BMP")
    files["gif"] = encoded(sheet("P"), "GIF")
    headers = [
        options(1, 2),
        options(2, 2, trim=True),
        options(1, 4, resize=(3, 5)),
        options(1, 2, trim=True, resize=(8, 8), mode=1),
        options(2, 1, mode=2),
        options(1, 1, mode=3),
    ]
    for name, data in files.items():
        for i, header in enumerate(headers):
            write(os.path.join(root, "sheet_file"), f"{name}_{i}", header + data)

    # grid, choices, then format, width, height, and pixel bytes
    for i, header in enumerate(headers):
        for fmt in (3, 5, 6, 13, 24, 28, 34):
            shape = struct.pack(">HHH", fmt - 1, 16, 8)
            write(os.path.join(root, "synthesized_sheet"), f"{i}_{fmt}", header + shape + bytes(range(64)))

    # PNG files alone, for the fast decoder against Qt's: every mode it takes,
    # some it leaves to Qt, and a palette with transparent entries.
    for mode in ("1", "L", "LA", "P", "RGB", "RGBA", "I"):
        write(os.path.join(root, "png_decoder"), f"png_{mode}", files["png_" + mode])
    write(os.path.join(root, "png_decoder"), "png_P_alphas",
          encoded(sheet("P"), "PNG", transparency=bytes([0, 128, 255])))
    write(os.path.join(root, "png_decoder"), "png_RGB_wide", encoded(sheet("RGB", (300, 5)), "PNG"))
    # What Qt reads besides the pixels: colour space, resolution, text.
    info = PngImagePlugin.PngInfo()
    info.add(b"sRGB", b"\x00")
    info.add(b"gAMA", struct.pack(">I", 45455))
    info.add_text("Title", "walk")
    info.add_text("Comment", "frames 1-8", zip=True)
    info.add_itxt("Author", "é")
    write(os.path.join(root, "png_decoder"), "png_RGBA_metadata", encoded(sheet("RGBA"), "PNG", pnginfo=info, dpi=(96, 96)))

    settings = [
        {"main_geometry": "700x750+240+96", "preview_geometry": "1000x900+10+10"},
        {"user": [1, 2.5, -3e300, None, True, {"deep": "ü😀"}], "preview_geometry": 3},
        [],
        "text",
    ]
    for i, value in enumerate(settings):
        write(os.path.join(root, "settings_file"), f"{i}", bytes([14]) + b"800x760+10+20" + json.dumps(value).encode())
    write(os.path.join(root, "settings_file"), "damaged", b"\x00{\"main_geometry\": ")


if __name__ == "__main__":
    main(sys.argv[1])
