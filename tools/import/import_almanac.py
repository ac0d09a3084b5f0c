#!/usr/bin/env python3
"""Regenerates the almanac's sources (resources/almanac/*.txt) from the
public-domain texts in the Debian package bibledit-cloud-data.

    python3 tools/import/import_almanac.py [--data DIR] [--out DIR]

Lessons 1-150 are Psalms 1-150, 151-158 the Song of Songs 1-8 and 159-163
Lamentations 1-5. Each lesson holds the Hebrew of the Westminster Leningrad
Codex (morphhb OSIS files), reduced to its consonants, and the English of the
King James Version of 1769 (kjv.xml). The output is in the source format of
docs/almanac-format.md and is the same on every run for the same input.

Hebrew: the written text (ketiv) of every <w>; morpheme slashes are removed;
points and cantillation marks are dropped; maqaf becomes "-", sof pasuq ":",
paseq "|". Notes (with their alternative readings) are dropped, and so are the
section marks pe and samekh and the inverted nun of Psalm 107: they are scribal
marks between verses, not words. Any other character that the letter encoding
cannot hold stops the import with an error.

English: the verse text without notes; the divine name is written in capitals
(LORD, as printed); the typographic apostrophe and en dash become "'" and "-".
Any other character above U+00FF stops the import with an error.

Standard library only.
"""

import argparse
import os
import re
import sys
import unicodedata
import xml.etree.ElementTree as ET

OSIS = "{http://www.bibletechnologies.net/2003/OSIS/namespace}"
DEFAULT_DATA = "/usr/share/bibledit-cloud/sources"

# (OSIS book, chapters, first lesson, Hebrew name, English name)
BOOKS = [
    ("Ps", 150, 1, "תהלים", "Psalm"),
    ("Song", 8, 151, "שיר השירים", "Song of Songs"),
    ("Lam", 5, 159, "איכה", "Lamentations"),
]

# Level-1 groups of the outline: (number, Hebrew text, book, first, last chapter).
GROUPS = [
    (201, "תהלים, ספר ראשון", "Ps", 1, 41),
    (202, "תהלים, ספר שני", "Ps", 42, 72),
    (203, "תהלים, ספר שלישי", "Ps", 73, 89),
    (204, "תהלים, ספר רביעי", "Ps", 90, 106),
    (205, "תהלים, ספר חמישי", "Ps", 107, 150),
    (206, "שיר השירים", "Song", 1, 8),
    (207, "איכה", "Lam", 1, 5),
]

ALEF, TAV = 0x05D0, 0x05EA
MAQAF, PASEQ, SOF_PASUQ = "\u05be", "\u05c0", "\u05c3"


class ImportError_(Exception):
    pass


def hebrew_numeral(n):
    """The number as Hebrew letters; 15 and 16 written as 9+6 and 9+7."""
    if not 1 <= n <= 499:
        raise ImportError_(f"no Hebrew numeral for {n}")
    ones = "אבגדהוזחט"
    tens = "יכלמנסעפצ"
    hundreds = "קרשת"
    out = ""
    if n >= 100:
        out += hundreds[n // 100 - 1]
        n %= 100
    if n == 15:
        return out + "טו"
    if n == 16:
        return out + "טז"
    if n >= 10:
        out += tens[n // 10 - 1]
        n %= 10
    if n:
        out += ones[n - 1]
    return out


def numeral_with_marks(n):
    """A numeral as a chapter is cited: geresh after one letter, gershayim
    before the last of several (written with ASCII ' and ")."""
    s = hebrew_numeral(n)
    return s + "'" if len(s) == 1 else s[:-1] + '"' + s[-1]


def is_point_or_accent(ch):
    return 0x0591 <= ord(ch) <= 0x05C7 and unicodedata.category(ch) == "Mn"


def consonants(text, where):
    out = []
    for ch in text:
        if ch == "/" or is_point_or_accent(ch):
            continue
        if ALEF <= ord(ch) <= TAV:
            out.append(ch)
            continue
        raise ImportError_(
            f"{where}: U+{ord(ch):04X} {unicodedata.name(ch, '?')} cannot be stored")
    return "".join(out)


def word_text(w, where):
    """The written text of a <w>, including a suspended letter inside it."""
    parts = [w.text or ""]
    for child in w:
        if child.tag != OSIS + "seg" or child.get("type") != "x-suspended":
            raise ImportError_(f"{where}: unexpected <{child.tag}> inside a word")
        parts.append("".join(child.itertext()))
        parts.append(child.tail or "")
    return consonants("".join(parts), where)


def hebrew_verse(verse, where):
    """One verse as consonantal text in reading order."""
    tokens = []
    glue = False  # the next word joins the previous token (after a maqaf)
    for child in verse:
        tag = child.tag[len(OSIS):]
        if tag == "w":
            word = word_text(child, where)
            if glue and tokens:
                tokens[-1] += word
            else:
                tokens.append(word)
            glue = False
        elif tag == "note":
            continue  # notes and their alternative readings are not the text
        elif tag == "seg":
            kind = child.get("type")
            if kind == "x-maqqef":
                tokens[-1] += "-"
                glue = True
            elif kind == "x-sof-pasuq":
                tokens[-1] += ":"
            elif kind == "x-paseq":
                tokens.append("|")
            elif kind in ("x-pe", "x-samekh", "x-reversednun"):
                continue  # scribal marks between verses
            else:
                raise ImportError_(f"{where}: unknown segment {kind}")
        else:
            raise ImportError_(f"{where}: unexpected <{tag}>")
        if (child.tail or "").strip():
            raise ImportError_(f"{where}: loose text {child.tail.strip()!r}")
    return " ".join(tokens)


def read_hebrew(data, book):
    """{chapter: [(verse number, text)]} from a morphhb OSIS file."""
    tree = ET.parse(os.path.join(data, "morphhb", book + ".xml"))
    chapters = {}
    for chapter in tree.iter(OSIS + "chapter"):
        number = int(chapter.get("osisID").split(".")[1])
        verses = []
        for verse in chapter.iter(OSIS + "verse"):
            osis_id = verse.get("osisID")
            verses.append((int(osis_id.split(".")[2]), hebrew_verse(verse, osis_id)))
        chapters[number] = verses
    return chapters


ENGLISH_SUBSTITUTES = {"\u2019": "'", "\u2013": "-"}


def latin1(text, where):
    out = []
    for ch in text:
        ch = ENGLISH_SUBSTITUTES.get(ch, ch)
        if ord(ch) > 0xFF or ord(ch) < 0x20:
            raise ImportError_(
                f"{where}: U+{ord(ch):04X} {unicodedata.name(ch, '?')} cannot be stored")
        out.append(ch)
    return "".join(out)


def english_text(element):
    """The text of an element without notes; the divine name in capitals."""
    out = [element.text or ""]
    for child in element:
        tag = child.tag[len(OSIS):]
        if tag == "divineName":
            out.append(english_text(child).upper())
        elif tag in ("note", "milestone", "verse", "title"):
            pass
        else:
            out.append(english_text(child))
        out.append(child.tail or "")
    return "".join(out)


def normalise(text):
    return re.sub(r"\s+", " ", text).strip()


def read_english(kjv_root, book):
    """{chapter: {"title": str or None, "verses": [(n, text, acrostic or None)]}}.

    The KJV marks verses with milestones (<verse sID/> ... <verse eID/>) inside
    the chapter, so the chapter's children are walked in order, collecting
    everything between a verse's start and end.
    """
    chapters = {}
    for div in kjv_root.iter(OSIS + "div"):
        if div.get("osisID") != book:
            continue
        for chapter in div.iter(OSIS + "chapter"):
            number = int(chapter.get("osisID").split(".")[1])
            entry = {"title": None, "verses": []}
            current = None  # [n, parts, acrostic]
            for child in chapter:
                tag = child.tag[len(OSIS):]
                if tag == "verse" and child.get("sID"):
                    current = [int(child.get("sID").split(".")[2]), [], None]
                elif tag == "verse" and child.get("eID"):
                    where = child.get("eID")
                    entry["verses"].append(
                        (current[0], latin1(normalise("".join(current[1])), where), current[2]))
                    current = None
                    continue
                elif tag == "title" and child.get("type") == "psalm":
                    entry["title"] = latin1(normalise(english_text(child)), f"{book}.{number}")
                elif tag == "title" and child.get("type") == "acrostic" and current is not None:
                    foreign = child.find(OSIS + "foreign")
                    current[2] = (foreign.get("n"), latin1(normalise(english_text(child)),
                                                           f"{book}.{number}"))
                elif tag == "title":
                    pass  # "CHAPTER 1." and the book's own title
                elif current is not None and tag not in ("note", "milestone"):
                    current[1].append(english_text(child))
                if current is not None:
                    current[1].append(child.tail or "")
            chapters[number] = entry
    return chapters


def record(words, text):
    return f"{words} | {text}"


def hanging_level(labels):
    """The HangingLevel of one side of a lesson. The reader hangs each verse's
    number in a column of tmMaxCharWidth * (level + 1) / 2 pixels; one level
    for the whole side, set by its longest label, keeps the text column
    straight.

    Measured in David CLM (the reader's default face) and the other Culmus
    faces, DejaVu and Nimbus at 8..48 pixels: one letter or digit and a space
    fit 1.5 widest characters in all of them. Two need the widest column, 2
    widest characters: Hebrew pairs such as "מא" in David CLM at 12 pixels,
    digit pairs in Miriam CLM. Three get that widest column too, as the
    format has none wider: in David CLM it holds Psalm 119's numbers whole at
    every size, though at 9, 12 and 13 pixels "קמא" leaves a pixel less than
    a space before the text; narrower faces (Miriam, Simple, Yehuda CLM) can
    cut them. Monospaced faces, whose every character is the widest, hold no
    label of two characters and a space at any level."""
    return 2 if max(len(label) for label in labels) == 1 else 3


def lesson_source(lesson, book, chapter, hebrew_name, english_name, hebrew, english):
    lines = [
        f"# Lesson {lesson}: {english_name} {chapter}.",
        "# Made by tools/import/import_almanac.py from bibledit-cloud-data: the Westminster",
        "# Leningrad Codex (consonants) and the King James Version (1769), both public domain.",
        "# Edit the script and run it again rather than this file.",
        record("title hebrew", f"{hebrew_name} {numeral_with_marks(chapter)}"),
        record("subtitle", f"{english_name} {chapter}"),
    ]
    # Psalm 119 is an acrostic: the KJV names each stanza's letter; the Hebrew
    # side shows the letter itself above its stanza.
    stanza_letters = {n: acrostic for n, _, acrostic in english["verses"] if acrostic}
    hebrew_hang = hanging_level([hebrew_numeral(n) for n, _ in hebrew])
    english_hang = hanging_level([str(n) for n, _, _ in english["verses"]])
    for i, (n, text) in enumerate(hebrew):
        if n in stanza_letters:
            lines.append(record("text hebrew right bold", stanza_letters[n][0]))
        last = i == len(hebrew) - 1
        ends_stanza = (n + 1) in stanza_letters
        words = f"text hebrew right hang={hebrew_hang}" + (" gap" if last or ends_stanza else "")
        lines.append(record(words, f"{hebrew_numeral(n)} {text}"))
    lines.append("rule centre width=60% gap")
    if english["title"]:
        lines.append(record("text small gap", english["title"]))
    for i, (n, text, acrostic) in enumerate(english["verses"]):
        if acrostic:
            lines.append(record("text small bold", acrostic[1]))
        last = i == len(english["verses"]) - 1
        ends_stanza = (n + 1) in stanza_letters
        words = f"text mark hang={english_hang}" + (" gap" if ends_stanza and not last else "")
        lines.append(record(words, f"{n} {text}"))
    return "\n".join(lines) + "\n"


def outline_source():
    lines = [
        "# The almanac's outline: the five books of Psalms, the Song of Songs and",
        "# Lamentations, each a group of its chapters (lesson entries).",
        "# Made by tools/import/import_almanac.py; edit the script rather than this file.",
    ]
    first_lesson = {book: first for book, _, first, _, _ in BOOKS}
    for number, text, book, first, last in GROUPS:
        span = f"{hebrew_numeral(first)}-{hebrew_numeral(last)}"
        lines.append(record(f"entry group={number} level=1 shown bold", f"{text} ({span})"))
        for chapter in range(first, last + 1):
            lesson = first_lesson[book] + chapter - 1
            lines.append(record(f"entry lesson={lesson} level=2 mark",
                                f"פרק {numeral_with_marks(chapter)}"))
    return "\n".join(lines) + "\n"


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, path)
    return True


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--data", default=DEFAULT_DATA,
                        help="the bibledit-cloud sources folder (default: %(default)s)")
    parser.add_argument("--out", default=os.path.join(root, "resources", "almanac"),
                        help="where the sources go (default: resources/almanac)")
    args = parser.parse_args()

    try:
        kjv = ET.parse(os.path.join(args.data, "kjv.xml")).getroot()
        os.makedirs(args.out, exist_ok=True)
        changed = 0
        for book, count, first, hebrew_name, english_name in BOOKS:
            hebrew = read_hebrew(args.data, book)
            english = read_english(kjv, book)
            for chapter in range(1, count + 1):
                if chapter not in hebrew or chapter not in english:
                    raise ImportError_(f"{book} {chapter} is missing from the sources")
                lesson = first + chapter - 1
                text = lesson_source(lesson, book, chapter, hebrew_name, english_name,
                                     hebrew[chapter], english[chapter])
                path = os.path.join(args.out, f"lesson-{lesson:03d}.txt")
                changed += write_if_changed(path, text)
        changed += write_if_changed(os.path.join(args.out, "outline.txt"), outline_source())
    except (ImportError_, OSError, ET.ParseError) as e:
        print(f"import_almanac: {e}", file=sys.stderr)
        return 1
    print(f"import_almanac: 164 sources in {args.out}, {changed} changed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
