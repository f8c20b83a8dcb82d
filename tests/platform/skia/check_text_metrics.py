#!/usr/bin/env python3
"""The backend's text widths and heights against fontTools reading the same font files.

Width at size S is S x (sum of the glyphs' advances, no kerning) / (hhea ascender - descender),
characters without a glyph taking the advance of glyph 0; the height is S.

usage: check_text_metrics.py TEXT_METRICS_DUMP FONTS_FOLDER
"""
import pathlib
import subprocess
import sys

from fontTools.ttLib import TTFont

SIZE = 100.0
TOLERANCE = 0.05


def expected_width(font, text):
    cmap = font.getBestCmap()
    metrics = font["hmtx"].metrics
    order = font.getGlyphOrder()
    advance = sum(metrics[cmap.get(ord(c), order[0])][0] for c in text)
    hhea = font["hhea"]
    return SIZE * advance / (hhea.ascent - hhea.descent)


def main():
    dump, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    files = sorted(str(p) for p in folder.glob("*.ttf"))
    out = subprocess.run([dump] + files, check=True, capture_output=True, text=True).stdout
    fonts = {pathlib.Path(f).name: TTFont(f) for f in files}
    failures = 0
    lines = out.splitlines()
    for line in lines:
        name, text, width, height = line.split("\t")
        want = expected_width(fonts[name], text)
        if abs(float(width) - want) > TOLERANCE or abs(float(height) - SIZE) > 1e-3:
            print(f"{name} {text!r}: width {width} height {height}, fontTools {want:.4f}")
            failures += 1
    if len(lines) != 4 * len(files):
        print(f"expected {4 * len(files)} lines, got {len(lines)}")
        failures += 1
    print(f"{len(lines)} texts compared, {failures} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
