#!/usr/bin/python3
"""Joins the slices of a web font back into one TrueType file.

Web font packages split a large face into many small files, each holding the glyphs of
one range of characters. The fallback face that the programs build in must be one
TrueType font, so its slices are joined here, once, and the result is kept in the
source tree (src/text/fonts) beside the font's licence:

  npm pack @fontsource/shippori-mincho@5.3.0 && tar xzf fontsource-shippori-mincho-5.3.0.tgz
  tools/join_font_slices.py package/files shippori-mincho 400-normal \\
      src/text/fonts/ShipporiMincho-Regular.ttf

Every file named {family}-{slice}-{weight}.woff in the folder is taken, the numbered
slices in their order and then the named ones (latin, latin-ext) in name order. The
result carries the first slice's font header unchanged, so the same slices always give
the same bytes. Needs python3-fonttools.
"""
import io
import re
import sys
from pathlib import Path

from fontTools.merge import Merger, Options
from fontTools.ttLib import TTFont


def slice_files(folder: Path, family: str, weight: str) -> list[Path]:
    pattern = re.compile(re.escape(family) + r"-(.+)-" + re.escape(weight) + r"\.woff$")
    numbered, named = [], []
    for path in folder.iterdir():
        m = pattern.fullmatch(path.name)
        if not m or m.group(1) == "japanese":  # the short Japanese set repeats the slices
            continue
        (numbered if m.group(1).isdigit() else named).append((m.group(1), path))
    numbered.sort(key=lambda e: int(e[0]))
    named.sort()
    return [p for _, p in numbered + named]


def main(argv: list[str]) -> int:
    if len(argv) != 5:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder, family, weight, out = Path(argv[1]), argv[2], argv[3], Path(argv[4])
    files = slice_files(folder, family, weight)
    if not files:
        print(f"no {family}-*-{weight}.woff files in {folder}", file=sys.stderr)
        return 1
    plain, stamps = [], None
    for path in files:
        font = TTFont(path, recalcTimestamp=False)
        font.flavor = None  # as TrueType: the merger reads sfnt data
        if stamps is None:
            stamps = font["head"].created, font["head"].modified
        data = io.BytesIO()
        font.save(data)
        data.seek(0)
        plain.append(data)
    joined = Merger(options=Options(drop_tables=[])).merge(plain)
    joined["head"].created, joined["head"].modified = stamps  # the merger stamps the time of the run
    joined.recalcTimestamp = False
    joined.save(out)
    print(f"{out}: {len(files)} slices, {joined['maxp'].numGlyphs} glyphs")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
