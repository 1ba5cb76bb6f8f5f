#!/usr/bin/python3
"""Writes the small fonts the font-instance and shaping tests load.

    python3 glyve-library/tools/make_test_varfonts.py [OUTPUT-FOLDER]

The output (default: glyve-library/src/text/testdata/fonts) is committed; run
this again only to change the fixtures. Every font has the same few glyphs
(boxes), so the tests can compare advances and metrics exactly:

- VarAll.ttf: axes ital 0-1, slnt -12-0, wght 100-900, wdth 75-100,
  opsz 8-72, built from masters so that it carries HVAR (advances) and MVAR
  (x-height 400 at wght 100, 600 at wght 900, 500 by default);
- VarSlntPositive.ttf: slnt 0-10 only; VarSlntZero.ttf: slnt 0-0 only;
  VarWght700.ttf: wght 100-700 only (fvar alone: axes without deltas);
- StaticWideNbsp.ttf: U+00A0 wider than the space;
  StaticNoHyphen.ttf: no "-"; StaticNoOs2.ttf: no OS/2 table.
"""

import os
import sys
import tempfile

from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools import varLib

UPEM = 1000
CHARS = {"space": 0x20, "hyphen": 0x2D, "A": 0x41, "x": 0x78, "nbspace": 0xA0}


def box(width, height):
    pen = TTGlyphPen(None)
    if width > 0 and height > 0:
        pen.moveTo((50, 0))
        pen.lineTo((50, height))
        pen.lineTo((width - 50, height))
        pen.lineTo((width - 50, 0))
        pen.closePath()
    return pen.glyph()


def build(name, advance=500, x_height=500, nbsp=250, hyphen=True, os2=True, axes=None):
    order = [".notdef", "space", "A", "x", "nbspace"] + (["hyphen"] if hyphen else [])
    fb = FontBuilder(UPEM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({cp: g for g, cp in CHARS.items() if g in order})
    glyphs = {".notdef": box(advance, 700), "space": box(0, 0), "A": box(advance, 700),
              "x": box(advance, x_height), "nbspace": box(0, 0), "hyphen": box(advance // 2, 300)}
    metrics = {".notdef": advance, "space": 250, "A": advance, "x": advance, "nbspace": nbsp, "hyphen": advance // 2}
    fb.setupGlyf({g: glyphs[g] for g in order})
    fb.setupHorizontalMetrics({g: (metrics[g], 50 if metrics[g] > 100 else 0) for g in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": name, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                sxHeight=x_height, sCapHeight=700, ySubscriptXSize=650, ySubscriptYSize=600,
                ySubscriptXOffset=0, ySubscriptYOffset=75, ySuperscriptXSize=650, ySuperscriptYSize=600,
                ySuperscriptXOffset=0, ySuperscriptYOffset=350)
    fb.setupPost()
    if axes:
        fb.setupFvar(axes, [])
    font = fb.font
    if not os2:
        del font["OS/2"]
    return font


def build_var_all(path):
    axes = [("ital", 0, 0, 1), ("slnt", -12, 0, 0), ("wght", 100, 400, 900), ("wdth", 75, 100, 100),
            ("opsz", 8, 12, 72)]
    # The default master, then one master per axis end; x-height and advance
    # follow the weight.
    masters = [({}, 500, 500), ({"wght": 100}, 400, 400), ({"wght": 900}, 600, 600), ({"wdth": 75}, 500, 400),
               ({"ital": 1}, 500, 500), ({"slnt": -12}, 500, 500), ({"opsz": 8}, 500, 520),
               ({"opsz": 72}, 500, 480)]
    doc = DesignSpaceDocument()
    for tag, lo, default, hi in axes:
        a = AxisDescriptor()
        a.tag, a.name, a.minimum, a.default, a.maximum = tag, tag, lo, default, hi
        doc.addAxis(a)
    with tempfile.TemporaryDirectory() as tmp:
        for i, (loc, x_height, advance) in enumerate(masters):
            master = build("Glyve Test Var", advance=advance, x_height=x_height)
            file = os.path.join(tmp, f"m{i}.ttf")
            master.save(file)
            s = SourceDescriptor()
            s.path = file
            s.location = {tag: loc.get(tag, default) for tag, _, default, _ in axes}
            doc.addSource(s)
        font, _, _ = varLib.build(doc)
    assert "MVAR" in font and "HVAR" in font
    font.save(path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src", "text", "testdata", "fonts")
    os.makedirs(out, exist_ok=True)
    build_var_all(os.path.join(out, "VarAll.ttf"))
    build("Glyve Test Slnt Positive", axes=[("slnt", 0, 0, 10, "Slant")]).save(os.path.join(out, "VarSlntPositive.ttf"))
    build("Glyve Test Slnt Zero", axes=[("slnt", 0, 0, 0, "Slant")]).save(os.path.join(out, "VarSlntZero.ttf"))
    build("Glyve Test Wght", axes=[("wght", 100, 400, 700, "Weight")]).save(os.path.join(out, "VarWght700.ttf"))
    build("Glyve Test Wide Nbsp", nbsp=400).save(os.path.join(out, "StaticWideNbsp.ttf"))
    build("Glyve Test No Hyphen", hyphen=False).save(os.path.join(out, "StaticNoHyphen.ttf"))
    build("Glyve Test No OS2", os2=False).save(os.path.join(out, "StaticNoOs2.ttf"))


if __name__ == "__main__":
    main()
