#!/usr/bin/env python3
"""The font reader against fontTools: every font in the given folder, and a collection of two of
them built by fontTools, must give the same names and metrics.

usage: check_font_metrics.py FONT_BYTES_DUMP FONTS_FOLDER
"""
import json
import pathlib
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection


def name_of(font, name_id):
    """Name ID from the English Windows Unicode record, else the Mac Roman one (as bytes)."""
    table = font["name"]
    record = table.getName(name_id, 3, 1, 0x409)
    if record is not None and record.toUnicode():
        return record.toUnicode()
    record = table.getName(name_id, 1, 0, 0)
    if record is not None:
        return record.string.split(b"\0")[0].decode("latin-1")
    return ""


def expected(font, face):
    return {
        "usable": True,
        "face": face,
        "family": name_of(font, 1),
        "style": name_of(font, 2),
        "unitsPerEm": font["head"].unitsPerEm,
        "macStyle": font["head"].macStyle,
        "ascender": font["hhea"].ascent,
        "descender": font["hhea"].descent,
        "lineGap": font["hhea"].lineGap,
    }


def dump(tool, path, faces):
    out = subprocess.run([tool, str(path)] + [str(f) for f in faces], check=True,
                         capture_output=True, text=True).stdout
    return [json.loads(line) for line in out.splitlines()]


def main():
    tool, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    fonts = sorted(folder.glob("*.ttf"))
    if len(fonts) < 9:
        print(f"expected the nine editor fonts in {folder}, found {len(fonts)}")
        return 1
    failures = 0

    def compare(label, got, want):
        nonlocal failures
        if got != want:
            failures += 1
            print(f"FAIL {label}\n  reader:   {got}\n  fontTools: {want}")

    for path in fonts:
        font = TTFont(path)
        single, beyond = dump(tool, path, [0, 1])
        compare(path.name, single, expected(font, 0))
        compare(path.name + " face 1", beyond["usable"], False)

    with tempfile.TemporaryDirectory() as temp:
        pair = [TTFont(fonts[0]), TTFont(fonts[1])]
        collection = TTCollection()
        collection.fonts = pair
        ttc = pathlib.Path(temp) / "pair.ttc"
        collection.save(ttc)
        saved = TTCollection(ttc)
        for face, got in enumerate(dump(tool, ttc, [0, 1, 2])):
            if face < 2:
                compare(f"collection face {face}", got, expected(saved[face], face))
            else:
                compare("collection face 2", got["usable"], False)

    print(f"{len(fonts)} fonts and a collection compared, {failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
