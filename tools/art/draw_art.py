#!/usr/bin/env python3
"""Draws the reader's artwork as PNG files, byte for byte the same on every run.

  tools/art/draw_art.py resources/art

writes
  toolbar.png     the 112 x 16 strip of the seven tool-button images, in
                  button order: previous lesson, today, next lesson, font,
                  search, search again, choose lesson
  toolbar@2x.png  the same strip at twice the size, pixel for pixel, for
                  screens of twice the density
  icon.svg        the program icon, scalable
  icon-16.png     the icon drawn for 16 pixels (a pixel grid of its own)
  icon-SIZE.png   for SIZE 24, 32, 48, 64, 128, 256: icon.svg rendered at
                  that size (with rsvg-convert, from Debian's librsvg2-bin)
  bitmap-113.png  the About box's picture: 53 x 67, monochrome (1 bit a
                  pixel): the almanac as a bound book with an alef on its cover
  bitmap-201.png, bitmap-202.png, bitmap-203.png   the outline's 9 x 9
                  monochrome markers: a boxed plus (a closed group), a boxed
                  minus (an open group) and a small page (any other entry)
  bitmap-119.png  the search dialog's keyboard: 154 x 95, monochrome

The small pictures are drawn from the character grids below (one character
a pixel, "." transparent) with the 16-colour palette of the handheld's
bitmaps; nothing but the standard library draws them. The icon is vector
art, so that it is sharp at every size a desktop asks for. The keyboard's
letters are grids too, taken once from the Culmus font "Simple CLM" Bold
(GPL with the font exception) at 20 points, thresholded to one bit, so that
drawing them needs no font and gives the same bytes on every machine.
"""

import os
import struct
import subprocess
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
.kwdwdwdwdwdwk..
.kwwwwwwwwwwwk..
.kwdwdwRRRwdwk..
.kwwwwwRRRwwwk..
.kwdwdwRRRwdwk..
.kwwwwwwwwwwwk..
.kwdwdwdwdwwwk..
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


# The alef on the About picture's cover, drawn twice its size there.
ALEF = """
kkk..........
.kkk.....kk..
..kkk....kk..
...kkk...kk..
....kkk.kk...
.....kkkk....
....kkkkk....
...kk..kkk...
...kk...kkk..
...kk....kkk.
...kk.....kkk
.kkkk......kk
.kkk.........
"""

ABOUT_WIDTH = 53
ABOUT_HEIGHT = 67


def about_picture():
    """The About picture as rows of 0 (black) and 1 (white)."""
    w, h = ABOUT_WIDTH, ABOUT_HEIGHT
    px = [[1] * w for _ in range(h)]

    def hline(x0, x1, y):
        for x in range(x0, x1 + 1):
            px[y][x] = 0

    def vline(x, y0, y1):
        for y in range(y0, y1 + 1):
            px[y][x] = 0

    def frame(x0, y0, x1, y1):
        hline(x0, x1, y0)
        hline(x0, x1, y1)
        vline(x0, y0, y1)
        vline(x1, y0, y1)

    # The cover, its spine on the left and the page edges below it.
    frame(8, 1, 50, 59)
    frame(3, 3, 8, 61)
    for y in (10, 52):
        hline(3, 8, y)
    hline(9, 50, 61)
    hline(9, 50, 63)
    vline(50, 59, 63)
    hline(3, 8, 65)
    vline(3, 61, 65)
    vline(8, 61, 65)
    for x in range(10, 50, 2):
        px[62][x] = 0
    # An inner frame on the cover, with the alef in it.
    frame(12, 5, 46, 55)
    frame(14, 7, 44, 53)
    rows = [r for r in ALEF.strip("\n").split("\n")]
    top, left = 13, 16
    for j, row in enumerate(rows):
        for i, ch in enumerate(row):
            if ch == "k":
                for dy in range(2):
                    for dx in range(2):
                        px[top + 2 * j + dy][left + 2 * i + dx] = 0
    # Three lines of a title below it.
    hline(19, 39, 43)
    hline(22, 36, 46)
    hline(25, 33, 49)
    return px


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


def write_png_mono(path, rows):
    """A 1-bit greyscale PNG: 0 black, 1 white."""
    height = len(rows)
    width = len(rows[0])
    raw = b""
    for row in rows:
        line = bytearray((width + 7) // 8)
        for x, bit in enumerate(row):
            if bit:
                line[x // 8] |= 0x80 >> (x % 8)
        raw += b"\x00" + bytes(line)
    write_png_chunks(path, struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0), raw)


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
    write_png_chunks(path, struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0), raw)


def write_png_chunks(path, header, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", header)
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# The icon as vector art: an open book, the letter alef on its right page,
# a red ribbon down the middle; drawn on a 256-unit square.
ICON_SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <title>Tavrelon</title>
  <path d="M24 56 Q72 36 124 56 L124 212 Q72 194 24 212 Z" fill="#fdfbf4" stroke="#1b1b1b"
        stroke-width="8" stroke-linejoin="round"/>
  <path d="M132 56 Q184 36 232 56 L232 212 Q184 194 132 212 Z" fill="#fdfbf4" stroke="#1b1b1b"
        stroke-width="8" stroke-linejoin="round"/>
  <g stroke="#9a9a9a" stroke-width="7" stroke-linecap="round">
    <path d="M44 86 Q72 78 104 86"/>
    <path d="M44 112 Q72 104 104 112"/>
    <path d="M44 138 Q72 130 104 138"/>
    <path d="M44 164 Q72 156 104 164"/>
  </g>
  <g stroke="#16327a" stroke-width="16" stroke-linecap="round" stroke-linejoin="round"
     fill="none">
    <path d="M150 80 L214 178"/>
    <path d="M210 76 Q214 104 182 124"/>
    <path d="M178 130 Q170 152 166 176 L146 176"/>
  </g>
  <path d="M120 208 L120 244 L128 232 L136 244 L136 208 Z" fill="#c0261b"/>
</svg>
"""

ICON_SIZES = (24, 32, 48, 64, 128, 256)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_art.py OUTPUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    buttons = [grid(g) for g in (PREVIOUS, TODAY, NEXT, FONT, SEARCH, SEARCH_AGAIN, CHOOSE)]
    strip = [sum((b[y] for b in buttons), []) for y in range(16)]
    write_png(os.path.join(out, "toolbar.png"), strip)
    write_png(os.path.join(out, "toolbar@2x.png"), scale(strip, 2))
    write_png(os.path.join(out, "icon-16.png"), grid(ICON))
    svg = os.path.join(out, "icon.svg")
    with open(svg, "w", encoding="utf-8") as f:
        f.write(ICON_SVG)
    for size in ICON_SIZES:
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o",
                        os.path.join(out, "icon-%d.png" % size), svg], check=True)
    picture = about_picture()
    assert len(picture) == ABOUT_HEIGHT and len(picture[0]) == ABOUT_WIDTH
    write_png_mono(os.path.join(out, "bitmap-113.png"), picture)
    markers = {201: MARKER_COLLAPSED, 202: MARKER_EXPANDED, 203: MARKER_PAGE}
    for bitmap, picture in markers.items():
        pixels = grid(picture, 9)
        assert all(p in (PALETTE["k"], PALETTE["w"]) for row in pixels for p in row), "monochrome"
        write_png(os.path.join(out, "bitmap-%d.png" % bitmap), pixels)
    write_png_mono(os.path.join(out, "bitmap-119.png"), draw_keyboard())


if __name__ == "__main__":
    main()
