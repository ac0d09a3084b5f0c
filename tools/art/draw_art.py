#!/usr/bin/env python3
"""Draws the reader's artwork as PNG files, byte for byte the same on every run.

  tools/art/draw_art.py resources/art

writes
  toolbar.png   the 112 x 16 strip of the seven tool-button images, in button
                order: previous lesson, today, next lesson, font, search,
                search again, choose lesson
  icon-16.png, icon-32.png, icon-64.png, icon-128.png   the program icon
  bitmap-119.png   the search dialog's keyboard: 154 x 95, one bit per pixel

Only the standard library is used: the pictures are drawn from the
character grids below (one character a pixel, "." transparent) with the
16-colour palette of the handheld's bitmaps, and scaled by whole pixels.
The keyboard's letters are grids too, taken once from the Culmus font
"Simple CLM" Bold (GPL with the font exception) at 20 points, thresholded
to one bit, so that drawing them needs no font and gives the same bytes on
every machine.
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


# The keyboard of the search dialog (bitmap 119): three rows of nine keys,
# each 17 x 25 pixels with its left and top border, the grid closed by the
# ninth column's right border (x = 153) and a line under the third row
# (y = 75); below it a space bar from x = 34 to x = 118, over key columns 2
# to 6, down to y = 94. Keys are numbered from the right, as Hebrew is read:
# the key in row r, column c is (r + 1) * 9 - c, and key k shows the letter
# KEY_LETTERS[k - 1] (LetterForm: "a" is alef, the Unicode order from there,
# each final form moved behind its regular form).
KEYBOARD_WIDTH = 154
KEYBOARD_HEIGHT = 95
KEY_WIDTH = 17
KEY_HEIGHT = 25
KEY_LETTERS = "abcdefghijlkmonqprsutwvxyz{"
SPACE_BAR = (34, 118)

# The 27 letters in Unicode order (U+05D0 alef .. U+05EA tav, each final form
# before its regular form), each with its first row below the top of the
# tallest letter, lamed.
LETTER_GLYPHS = [
    # U+05D0
    (4, """
####....###.
.####..####.
..####..###.
...###..###.
..########..
.###.#####..
.##...###...
.##....###..
###....###..
####....###.
####.....###
"""),
    # U+05D1
    (4, """
.#####....
.#######..
.....###..
......###.
......###.
......###.
......###.
......###.
......###.
##########
#########.
"""),
    # U+05D2
    (4, """
.####..
.#####.
....##.
....###
....###
....###
...####
..#####
.######
###.###
##..###
"""),
    # U+05D3
    (4, """
#########
#########
.....###.
.....###.
.....###.
.....###.
.....###.
.....###.
.....###.
.....###.
.....###.
"""),
    # U+05D4
    (4, """
.########..
##########.
.......####
........###
.##.....###
.##.....###
.##.....###
.##.....###
.##.....###
.##.....###
.##.....###
"""),
    # U+05D5
    (4, """
####
####
.###
.###
.###
.###
.###
.###
.###
.###
.###
"""),
    # U+05D6
    (4, """
#######
#######
..###..
..##...
.###...
.###...
.###...
.###...
.###...
.###...
.###...
"""),
    # U+05D7
    (4, """
#########..
###########
.###....###
.##......##
.##......##
.##......##
.##......##
.##......##
.##......##
.##......##
.##......##
"""),
    # U+05D8
    (4, """
####..####..
####.######.
.###.#..####
.###.....###
.###.....###
.###......##
.###.....###
.###.....###
.###.....##.
..########..
...######...
"""),
    # U+05D9
    (4, """
.##
###
.##
.##
.##
.##
"""),
    # U+05DA
    (4, """
#######..
########.
......###
.......##
.......##
.......##
.......##
.......##
.......##
.......##
.......##
.......##
.......##
.......##
.......##
"""),
    # U+05DB
    (4, """
.######...
########..
.....####.
.......###
.......###
.......###
.......###
.......###
.....####.
#########.
#######...
"""),
    # U+05DC
    (0, """
####......
####......
.###......
.###......
.#########
.#########
.......###
.......###
.......##.
......###.
......###.
.....###..
.....###..
....###...
....###...
"""),
    # U+05DD
    (4, """
########..
#########.
##.....###
##.....###
##.....###
##.....###
##.....###
##.....###
##.....###
##########
##########
"""),
    # U+05DE
    (4, """
###..####...
###.#######.
.#####..####
.####....###
.###......##
.###......##
.###......##
.###.....###
.##..#######
.##..######.
###..####...
"""),
    # U+05DF
    (4, """
###
###
.##
.##
.##
.##
.##
.##
.##
.##
.##
.##
.##
.##
.##
"""),
    # U+05E0
    (4, """
.####.
.#####
...###
...###
...###
...###
...###
...###
...###
######
######
"""),
    # U+05E1
    (4, """
.########...
##########..
###....####.
###......##.
###......###
###......###
###......###
.###....###.
.####..####.
..########..
...######...
"""),
    # U+05E2
    (4, """
###.....###
####...####
.###....###
.###....###
..###...###
..###...###
..###...###
...##..###.
...#######.
...######..
#######....
####.......
##.........
"""),
    # U+05E3
    (4, """
#########..
##########.
###....###.
###.....###
.####...###
.####...###
........###
........###
........###
........###
........###
........###
........###
........###
........###
"""),
    # U+05E4
    (4, """
#########..
##########.
###....####
###.....###
###......##
.####....##
..###...###
........###
.......###.
.#########.
########...
"""),
    # U+05E5
    (4, """
###....###
####...###
.###....##
..###...##
...##..###
...######.
...####...
....##....
....##....
....##....
....##....
....##....
....##....
....##....
....##....
"""),
    # U+05E6
    (4, """
###....####
####...####
..###...###
..####..##.
...####.##.
....######.
.....####..
......###..
......####.
##########.
##########.
"""),
    # U+05E7
    (4, """
.###########
############
........####
.#......###.
.##.....###.
.##....###..
.##....###..
.##....##...
.##...###...
.##...###...
.##..###....
.##.........
.##.........
.##.........
.##.........
"""),
    # U+05E8
    (4, """
#######..
########.
.....####
......###
......###
......###
......###
......###
......###
......###
......###
"""),
    # U+05E9
    (4, """
###..####..###
###..####.####
.##...###..###
.##...###..###
.##...##...###
.##..###...###
.######....###
.#####....###.
..####.######.
...#########..
....######....
"""),
    # U+05EA
    (4, """
.##########..
.###########.
..###....###.
..###.....##.
..###.....##.
..###.....###
..###.....###
..###.....###
..###.....###
#####.....###
####......###
"""),
]

# A small open box, the sign of a space, in the middle of the space bar.
SPACE_SIGN = """
#.........#
#.........#
###########
"""


def rows_of(text):
    return [r for r in text.strip("\n").split("\n")]


def draw_keyboard():
    """The keyboard as rows of 0 (black) and 1 (white)."""
    pixels = [[1] * KEYBOARD_WIDTH for _ in range(KEYBOARD_HEIGHT)]

    def black(x, y):
        pixels[y][x] = 0

    grid_bottom = 3 * KEY_HEIGHT
    for column in range(10):
        for y in range(grid_bottom + 1):
            black(column * KEY_WIDTH, y)
    for row in range(4):
        for x in range(9 * KEY_WIDTH + 1):
            black(x, row * KEY_HEIGHT)
    left, right = SPACE_BAR
    for y in range(grid_bottom, KEYBOARD_HEIGHT):
        black(left, y)
        black(right, y)
    for x in range(left, right + 1):
        black(x, KEYBOARD_HEIGHT - 1)

    # Every glyph block is 19 rows: centred in the key's 24 inner rows.
    block_top = (KEY_HEIGHT - 1 - 19) // 2 + 1
    for row in range(3):
        for column in range(9):
            key = (row + 1) * 9 - column
            offset, text = LETTER_GLYPHS[ord(KEY_LETTERS[key - 1]) - ord("a")]
            glyph = rows_of(text)
            width = len(glyph[0])
            x0 = column * KEY_WIDTH + 1 + (KEY_WIDTH - 1 - width) // 2
            y0 = row * KEY_HEIGHT + block_top + offset
            for dy, line in enumerate(glyph):
                for dx, ch in enumerate(line):
                    if ch == "#":
                        black(x0 + dx, y0 + dy)
    sign = rows_of(SPACE_SIGN)
    x0 = (left + right + 1 - len(sign[0])) // 2
    y0 = grid_bottom + (KEYBOARD_HEIGHT - grid_bottom - len(sign)) // 2
    for dy, line in enumerate(sign):
        for dx, ch in enumerate(line):
            if ch == "#":
                black(x0 + dx, y0 + dy)
    return pixels


def grid(text):
    rows = [r for r in text.strip("\n").split("\n")]
    assert len(rows) == 16 and all(len(r) == 16 for r in rows), "each picture is 16 x 16"
    return [[PALETTE[ch] for ch in row] for row in rows]


def scale(pixels, factor):
    return [[p for p in row for _ in range(factor)] for row in pixels for _ in range(factor)]


def save_png(path, width, height, bit_depth, colour_type, raw):
    """Writes a PNG of filtered scanlines `raw` (each led by its filter byte)."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_png(path, pixels):
    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row) for row in pixels)
    save_png(path, len(pixels[0]), len(pixels), 8, 6, raw)


def write_png_1bit(path, pixels):
    """A one-bit greyscale PNG: 0 black, 1 white."""
    width = len(pixels[0])
    raw = b""
    for row in pixels:
        packed = bytearray((width + 7) // 8)
        for x, bit in enumerate(row):
            if bit:
                packed[x // 8] |= 0x80 >> (x % 8)
        raw += b"\x00" + bytes(packed)
    save_png(path, width, len(pixels), 1, 0, raw)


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
    write_png_1bit(os.path.join(out, "bitmap-119.png"), draw_keyboard())


if __name__ == "__main__":
    main()
