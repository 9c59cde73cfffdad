#!/usr/bin/python3
"""Makes the two faces the launcher carries, cut down to the characters it draws.

  song.otf  Noto Serif CJK SC Regular (SIL Open Font License 1.1), the notice's Song (Ming)
            face: every character of the texts the window definition draws, as the build's
            own reader (rescomp --texts) finds them.
  sans.ttf  DejaVu Sans Book (Bitstream Vera licence; DejaVu changes in the public domain), the
            failure box's face: printable ASCII, which holds the box's own texts ("OK"), every
            failure message the component layer can show and the box's caption.

Run it after changing the texts of resources/Unit1.dfm:

  resources/fonts/subset.py [RESCOMP]

RESCOMP is a built rescomp; without it, one is built in build/subset. Needs what
`scripts/deps.sh build fonts` installs (fontTools, fonts-noto-cjk, fonts-dejavu-core).
"""
import os
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SONG_SOURCE = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc"
SONG_FAMILY = "Noto Serif CJK SC"
SANS_SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
PRINTABLE_ASCII = "".join(chr(c) for c in range(0x20, 0x7F))
# Texts the failure box draws that come from code rather than the definition. Printable ASCII
# holds them; they are named here so that a message in another script cannot slip by.
BOX_TEXTS = ["OK", "Not enough timers available."]


def drawn_texts(rescomp):
    if not rescomp:
        build = os.path.join(ROOT, "build", "subset")
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DAUTORUN_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "-j2", "--target", "rescomp"], check=True,
                       stdout=subprocess.DEVNULL)
        rescomp = os.path.join(build, "rescomp")
    out = subprocess.run([rescomp, "--texts", os.path.join(ROOT, "resources")], check=True,
                         stdout=subprocess.PIPE)
    return out.stdout.decode("utf-8")


def song_face():
    collection = TTCollection(SONG_SOURCE, recalcTimestamp=False)
    for font in collection.fonts:
        if font["name"].getDebugName(1) == SONG_FAMILY:
            return font
    sys.exit(f"subset.py: {SONG_SOURCE} holds no face named {SONG_FAMILY}")


def cut(font, text, path):
    options = subset.Options()
    options.notdef_outline = True  # a character no face has shows as the face's own box
    options.layout_features = []   # the text is drawn glyph by glyph, never shaped
    options.drop_tables += ["MATH", "FFTM"]  # formulas and a tool's timestamps: never drawn
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 7, 13, 14]  # names, copyright, licence
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    font.save(path)
    print(f"{os.path.relpath(path, ROOT)}: {len(set(text))} characters, "
          f"{os.path.getsize(path)} bytes")


def main():
    texts = drawn_texts(sys.argv[1] if len(sys.argv) > 1 else None)
    missing = sorted(set("".join(BOX_TEXTS)) - set(PRINTABLE_ASCII))
    if missing:
        sys.exit(f"subset.py: box texts outside printable ASCII: {missing}; add them to sans")
    # Fixed timestamps, so an unchanged text makes the very same files.
    cut(song_face(), texts, os.path.join(HERE, "song.otf"))
    cut(TTFont(SANS_SOURCE, recalcTimestamp=False), PRINTABLE_ASCII,
        os.path.join(HERE, "sans.ttf"))


if __name__ == "__main__":
    main()
