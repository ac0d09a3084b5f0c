#!/usr/bin/env python3
"""Draws the reader's artwork as PNG files, byte for byte the same on every run.

  tools/art/draw_art.py resources/art

writes
  toolbar.png   the 112 x 16 strip of the seven tool-button images, in button
                order: previous lesson, today, next lesson, font, search,
                search again, choose lesson
  icon-16.png, icon-32.png, icon-64.png, icon-128.png   the program icon
  bitmap-201.png, bitmap-202.png, bitmap-203.png   the outline's 9 x 9
                monochrome markers: a boxed plus (a closed group), a boxed
                minus (an open group) and a small page (any other entry)

Only the standard library is used: the pictures are drawn from the
character grids below (one character a pixel, "." transparent) with the
16-colour palette of the handheld's bitmaps, and scaled by whole pixels.
"""

import os
import struct
import sys
import zlib

# The classic 16-colour palette, RGBA.
PALETTE = {
    ".": (0, 0, 0, 0),
    "k": (0, 0, 0, 255),
    "r": (128, 0, 0, 255),
    "g": (0, 128, 0, 255),
    "y": (128, 128, 0, 255),
    "b": (0, 0, 128, 255),
    "m": (128, 0, 128, 255),
    "c": (0, 128, 128, 255),
    "s": (192, 192, 192, 255),
    "d": (128, 128, 128, 255),
    "R": (255, 0, 0, 255),
    "G": (0, 255, 0, 255),
    "Y": (255, 255, 0, 255),
    "B": (0, 0, 255, 255),
    "M": (255, 0, 255, 255),
    "C": (0, 255, 255, 255),
    "w": (255, 255, 255, 255),
}

PREVIOUS = """
................
................
......kk........
.....kBk........
....kBBk........
...kBBBkkkkkkk..
..kBBBBBBBBBBk..
.kBBBBBBBBBBBk..
.kBBBBBBBBBBBk..
..kBBBBBBBBBBk..
...kBBBkkkkkkk..
....kBBk........
.....kBk........
......kk........
................
................
"""

TODAY = """
................
..kk.......kk...
.kddkkkkkkkddk..
.kRRRRRRRRRRRk..
.kRRRRRRRRRRRk..
.kkkkkkkkkkkkk..
.kwwwwwwwwwwwk..
.kwwwwbbbwwwwk..
.kwwwbwwwbwwwk..
.kwwwwwwwbwwwk..
.kwwwwwwbwwwwk..
.kwwwwwbwwwwwk..
.kwwwwbbbbwwwk..
.kwwwwwwwwwwwk..
.kkkkkkkkkkkkk..
................
"""

NEXT = """
................
................
........kk......
........kBk.....
........kBBk....
..kkkkkkkBBBk...
..kBBBBBBBBBBk..
..kBBBBBBBBBBBk.
..kBBBBBBBBBBBk.
..kBBBBBBBBBBk..
..kkkkkkkBBBk...
........kBBk....
........kBk.....
........kk......
................
................
"""

FONT = """
................
.....kkk........
.....kbk........
....kbbbk.......
....kbkbk.......
...kbk.kbk......
...kbk.kbk......
..kbbbbbbbk.....
..kbkkkkkbk.....
.kbk.....kbk....
kbbbk...kbbbk...
kkkkk...kkkkk...
..........kkkk..
.........kRk....
........kRk.....
.......kkkk.....
"""

SEARCH = """
................
....kkkkk.......
...kCCCCCk......
..kCwwCCCCk.....
.kCwCCCCCCCk....
.kCwCCCCCCCk....
.kCCCCCCCCCk....
.kCCCCCCCCCk....
..kCCCCCCCk.....
...kCCCCCkkk....
....kkkkkkddk...
..........kddk..
...........kddk.
............kddk
.............kk.
................
"""

SEARCH_AGAIN = """
................
....kkkkk.......
...kCCCCCk......
..kCwwCCCCk.....
.kCwCCCCCCCk....
.kCwCCCCCCCk....
.kCCCCCCCCCk....
.kCCCCCCCCCk....
..kCCCCCCCk.....
...kCCCCCkkk....
....kkkkkkddk...
.....kk...kddk..
.....kGk...kddk.
kkkkkkGGk...kddk
kGGGGGGGGk...kk.
kkkkkkGGk.......
"""

CHOOSE = """
................
.kkkkkkkkkkkkk..
.kwwwwwwwwwwwk..
.kwbbbbbbbbwwk..
.kwwwwwwwwwwwk..
.kwwkwdddddwwk..
.kwwwwwwwwwwwk..
.kwwkwdddddwwk..
.kwwwwwwwwwwwk..
.kwbbbbbbbbwwk..
.kwwwwwwwwwwwk..
.kwwkwdddddwwk..
.kwwwwwwwwwwwk..
.kwwkwdddddwwk..
.kkkkkkkkkkkkk..
................
"""

# The icon: an open book with the letter alef on its right page.
ICON = """
................
................
..kkkkkk.kkkkkk.
.kwwwwwwkwwwwwwk
.kwddddwkwbwwbwk
.kwwwwwwkwwbwbwk
.kwddddwkwwwbwwk
.kwwwwwwkwwbwbwk
.kwddddwkwbwwbwk
.kwwwwwwkwwwwwwk
.kwddddwkwwwwwwk
.kwwwwwwkwwwwwwk
..kkkkkkRkkkkkk.
........R.......
........R.......
................
"""


# The outline's markers: black on white, nothing else.
MARKER_COLLAPSED = """
kkkkkkkkk
kwwwwwwwk
kwwwkwwwk
kwwwkwwwk
kwkkkkkwk
kwwwkwwwk
kwwwkwwwk
kwwwwwwwk
kkkkkkkkk
"""

MARKER_EXPANDED = """
kkkkkkkkk
kwwwwwwwk
kwwwwwwwk
kwwwwwwwk
kwkkkkkwk
kwwwwwwwk
kwwwwwwwk
kwwwwwwwk
kkkkkkkkk
"""

MARKER_PAGE = """
wkkkkkwww
wkwwwkkww
wkwwwkwkw
wkwwwkkkw
wkwkkkwkw
wkwwwwwkw
wkwkkkwkw
wkwwwwwkw
wkkkkkkkw
"""


def grid(text, size=16):
    rows = [r for r in text.strip("\n").split("\n")]
    assert len(rows) == size and all(len(r) == size for r in rows), (
        "each picture is %d x %d" % (size, size))
    return [[PALETTE[ch] for ch in row] for row in rows]


def scale(pixels, factor):
    return [[p for p in row for _ in range(factor)] for row in pixels for _ in range(factor)]


def write_png(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_art.py OUTPUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    buttons = [grid(g) for g in (PREVIOUS, TODAY, NEXT, FONT, SEARCH, SEARCH_AGAIN, CHOOSE)]
    strip = [sum((b[y] for b in buttons), []) for y in range(16)]
    write_png(os.path.join(out, "toolbar.png"), strip)
    icon = grid(ICON)
    for size in (16, 32, 64, 128):
        write_png(os.path.join(out, "icon-%d.png" % size), scale(icon, size // 16))
    markers = {201: MARKER_COLLAPSED, 202: MARKER_EXPANDED, 203: MARKER_PAGE}
    for bitmap, picture in markers.items():
        pixels = grid(picture, 9)
        assert all(p in (PALETTE["k"], PALETTE["w"]) for row in pixels for p in row), "monochrome"
        write_png(os.path.join(out, "bitmap-%d.png" % bitmap), pixels)


if __name__ == "__main__":
    main()
