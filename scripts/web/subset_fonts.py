#!/usr/bin/python3
"""Cuts the packaged fonts down to the glyphs the game can show, for the page's first download:

    /usr/bin/python3 scripts/web/subset_fonts.py ASSETS OUT_DIR FONT...

The glyphs: every character of the assets' JSON files (the locale tables, the settings' texts), printable
ASCII and Latin-1, and the punctuation, arrows and symbols blocks the interface draws from code (the back
arrow, the gear). Hinting is dropped: the text renderer rasterises outlines without it. Needs Debian's
python3-fonttools (scripts/web/deps.sh installs it); without it the fonts are copied whole, with a warning.
"""
import glob
import os
import shutil
import sys

RANGES = [(0x20, 0x7E), (0xA0, 0xFF), (0x2000, 0x206F), (0x20AC, 0x20AC), (0x2190, 0x21FF),
          (0x2600, 0x26FF), (0x2700, 0x27BF), (0xFFFD, 0xFFFD)]


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: subset_fonts.py ASSETS OUT_DIR FONT...")
    assets, out_dir, fonts = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(out_dir, exist_ok=True)
    codes = set()
    for lo, hi in RANGES:
        codes.update(range(lo, hi + 1))
    for path in glob.glob(os.path.join(assets, "**", "*.json"), recursive=True):
        with open(path, encoding="utf-8", errors="replace") as f:
            codes.update(ord(c) for c in f.read() if ord(c) >= 0x20)
    try:
        from fontTools import subset
    except ImportError:
        print("subset_fonts: warning: no fontTools (Debian's python3-fonttools); the fonts are packaged whole")
        for font in fonts:
            shutil.copy(font, out_dir)
        return
    for font in fonts:
        out = os.path.join(out_dir, os.path.basename(font))
        options = subset.Options()
        options.hinting = False
        options.layout_features = ["*"]
        options.notdef_outline = True
        loaded = subset.load_font(font, options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=sorted(codes))
        subsetter.subset(loaded)
        subset.save_font(loaded, out + ".tmp", options)
        os.replace(out + ".tmp", out)
        print(f"subset_fonts: {os.path.basename(font)} {os.path.getsize(font)} -> {os.path.getsize(out)} bytes")


if __name__ == "__main__":
    main()
