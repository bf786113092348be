#!/usr/bin/env python3
"""Packs PNG pictures into one Windows icon file (.ico), each picture an image of its own as PNG.

  make_ico.py OUT.ico PNG...

Every PNG must be square, at most 256 pixels a side; the icon lists them in the order given.
"""
import struct
import sys


def png_size(data, path):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"make_ico.py: {path} is not a PNG file")
    width, height = struct.unpack(">II", data[16:24])
    if width != height or not 1 <= width <= 256:
        sys.exit(f"make_ico.py: {path} is {width}x{height}; an icon image is square, 1 to 256 pixels")
    return width


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: make_ico.py OUT.ico PNG...")
    images = []
    for path in argv[2:]:
        with open(path, "rb") as f:
            data = f.read()
        images.append((png_size(data, path), data))
    header = struct.pack("<HHH", 0, 1, len(images))  # reserved, type 1 = icon, count
    offset = len(header) + 16 * len(images)
    entries = b""
    for side, data in images:
        # width and height (0 means 256), colours in a palette (none), reserved, planes, bits
        # per pixel, size of the image, where it starts
        entries += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(argv[1], "wb") as f:
        f.write(header + entries + b"".join(data for _, data in images))


if __name__ == "__main__":
    main(sys.argv)
