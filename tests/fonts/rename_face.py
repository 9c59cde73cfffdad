#!/usr/bin/python3
"""Copies a face under another family name, so that a test can install "the face a definition
names" (SimSun) without having it: the copy is a different face, and the test can tell by its
pixels which of the two drew.

  rename_face.py SOURCE[#INDEX] FAMILY OUT [--ascii]

INDEX picks a face of a collection (.ttc). --ascii keeps only printable ASCII, for a small
fixture; without it the face is copied whole (its other tables are not even decoded).

tests/fonts/simsun.ttf was made with
  rename_face.py /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf SimSun tests/fonts/simsun.ttf --ascii
(DejaVu Serif, Bitstream Vera licence: resources/fonts/LICENSE-DejaVu.txt; renamed, as that
licence asks of a modified face). Its missing-glyph box is left empty, unlike the carried faces'.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def main():
    args = [a for a in sys.argv[1:] if a != "--ascii"]
    if len(args) != 3:
        sys.exit(__doc__)
    source, family, out = args
    path, _, index = source.partition("#")
    ascii_only = "--ascii" in sys.argv
    font = TTFont(path, fontNumber=int(index or 0), lazy=not ascii_only,
                  recalcTimestamp=False)
    if ascii_only:
        options = subset.Options()
        options.layout_features = []
        options.drop_tables += ["FFTM"]
        subsetter = subset.Subsetter(options)
        subsetter.populate(text="".join(chr(c) for c in range(0x20, 0x7F)))
        subsetter.subset(font)
    names = font["name"]
    for record in names.names:
        if record.nameID in (1, 3, 4, 16):
            record.string = family
        elif record.nameID == 6:
            record.string = family.replace(" ", "")
    font.save(out)


if __name__ == "__main__":
    main()
