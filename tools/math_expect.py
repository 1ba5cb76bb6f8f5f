#!/usr/bin/python3
"""Writes what the math layout tests compare with, read by fontTools.

    /usr/bin/python3 tools/math_expect.py

Reads glyve-assets/fonts/NewCMMath-Regular.otf and NewCM10-Regular.otf and
writes glyve-layout/src/math/testdata/math_expect.json (units per em, the
axis height, and per test glyph its id, advance, outline box, italics
correction, top accent attachment, extended-shape mark and constructions).
The stored fonts carry no MathKernInfo, so it also writes a small fixture
face, glyve-layout/src/math/testdata/math-kern-fixture.ttf, whose kern
tables (listed in the JSON as well) cover the staircase cases.
"""

import json
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables as ot

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONTS = os.path.join(ROOT, "glyve-assets", "fonts")
OUT = os.path.join(ROOT, "glyve-layout", "src", "math", "testdata")


def box_of(font, name):
    gs = font.getGlyphSet()
    from fontTools.pens.boundsPen import BoundsPen

    pen = BoundsPen(gs)
    gs[name].draw(pen)
    if pen.bounds is None:
        return None
    return [round(v) for v in pen.bounds]  # x min, y min, x max, y max


def coverage_index(cov, name):
    if cov is None or name not in cov.glyphs:
        return None
    return cov.glyphs.index(name)


def glyph_entry(font, name):
    math = font["MATH"].table
    gi = math.MathGlyphInfo
    e = {"id": font.getGlyphID(name), "advance": font["hmtx"][name][0], "box": box_of(font, name)}
    ic = gi.MathItalicsCorrectionInfo
    i = coverage_index(ic.Coverage, name) if ic else None
    e["italics"] = ic.ItalicsCorrection[i].Value if i is not None else 0
    ta = gi.MathTopAccentAttachment
    i = coverage_index(ta.TopAccentCoverage, name) if ta else None
    e["top_accent"] = ta.TopAccentAttachment[i].Value if i is not None else None
    e["extended"] = bool(gi.ExtendedShapeCoverage and name in gi.ExtendedShapeCoverage.glyphs)
    variants = math.MathVariants
    for axis, cov, cons in (("vertical", variants.VertGlyphCoverage, variants.VertGlyphConstruction),
                            ("horizontal", variants.HorizGlyphCoverage, variants.HorizGlyphConstruction)):
        i = coverage_index(cov, name)
        if i is None:
            continue
        c = cons[i]
        out = {"variants": [[font.getGlyphID(r.VariantGlyph), r.AdvanceMeasurement] for r in c.MathGlyphVariantRecord]}
        if c.GlyphAssembly:
            out["assembly_italics"] = c.GlyphAssembly.ItalicsCorrection.Value
            out["parts"] = [[font.getGlyphID(p.glyph), p.StartConnectorLength, p.EndConnectorLength, p.FullAdvance,
                             p.PartFlags, box_of(font, p.glyph), font["hmtx"][p.glyph][0]]
                            for p in c.GlyphAssembly.PartRecords]
        e[axis] = out
    return e


def dtls_of(font, name):
    """The glyph the font's dtls lookups put in place of `name`."""
    gsub = font["GSUB"].table
    for rec in gsub.FeatureList.FeatureRecord:
        if rec.FeatureTag != "dtls":
            continue
        for li in rec.Feature.LookupListIndex:
            for sub in gsub.LookupList.Lookup[li].SubTable:
                mapping = getattr(sub, "mapping", None)
                if mapping and name in mapping:
                    return font.getGlyphID(mapping[name])
    return None


def font_facts(path, chars):
    font = TTFont(path)
    cmap = font.getBestCmap()
    out = {"upem": font["head"].unitsPerEm, "axis_height": font["MATH"].table.MathConstants.AxisHeight.Value,
           "notdef_advance": font["hmtx"][".notdef"][0],
           "min_overlap": font["MATH"].table.MathVariants.MinConnectorOverlap,
           "gsub_dtls": any(r.FeatureTag == "dtls" for r in font["GSUB"].table.FeatureList.FeatureRecord),
           "glyphs": {}}
    for c in chars:
        name = cmap[c]
        e = glyph_entry(font, name)
        d = dtls_of(font, name)
        if d is not None:
            e["dtls"] = d
        out["glyphs"]["U+%04X" % c] = e
    return out


# The fixture: "A" and "B" with kern tables, "P" with an assembly (on both
# axes) of a bottom, an extender and a top piece whose kerns differ.
KERNS = {
    "A": {"top_right": [[100, 300], [50, 20, -10]], "bottom_left": [[0], [5, 15]]},
    "B": {"top_left": [[200], [30, 60]], "top_right": [[], [7]]},
    "P.top": {"top_right": [[], [40]], "bottom_right": [[], [4]]},
    "P.bot": {"top_right": [[], [8]], "bottom_right": [[], [80]]},
}


def value_record(v):
    r = ot.MathValueRecord()
    r.Value = v
    r.DeviceTable = None
    return r


def coverage(names):
    c = ot.Coverage()
    c.glyphs = list(names)
    return c


def kern_table(heights, values):
    k = ot.MathKern()
    k.HeightCount = len(heights)
    k.CorrectionHeight = [value_record(h) for h in heights]
    k.KernValue = [value_record(v) for v in values]
    return k


def make_fixture(path):
    names = [".notdef", "A", "B", "P", "P.top", "P.ext", "P.bot"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x41: "A", 0x42: "B", 0x50: "P"})
    glyphs = {}
    for n in names:
        pen = TTGlyphPen(None)
        if n != ".notdef":
            pen.moveTo((50, -100))
            pen.lineTo((50, 600))
            pen.lineTo((450, 600))
            pen.lineTo((450, -100))
            pen.closePath()
        glyphs[n] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (500, 50) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Math Kern Fixture", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()

    math = ot.MATH()
    math.Version = 0x00010000
    consts = ot.MathConstants()
    for field in ot.MathConstants.__dict__.get("converters", []):
        pass
    # Every constant 0 but the axis height.
    for conv in ot.MathConstants().getConverters():
        if conv.name in ("ScriptPercentScaleDown", "ScriptScriptPercentScaleDown", "DelimitedSubFormulaMinHeight",
                         "DisplayOperatorMinHeight", "RadicalDegreeBottomRaisePercent"):
            setattr(consts, conv.name, 0)
        else:
            setattr(consts, conv.name, value_record(250 if conv.name == "AxisHeight" else 0))
    math.MathConstants = consts

    info = ot.MathGlyphInfo()
    info.MathItalicsCorrectionInfo = None
    info.MathTopAccentAttachment = None
    info.ExtendedShapeCoverage = None
    kinfo = ot.MathKernInfo()
    kinfo.MathKernCoverage = coverage(sorted(KERNS, key=names.index))
    records = []
    for n in kinfo.MathKernCoverage.glyphs:
        rec = ot.MathKernInfoRecord()
        for corner, attr in (("top_right", "TopRightMathKern"), ("top_left", "TopLeftMathKern"),
                             ("bottom_right", "BottomRightMathKern"), ("bottom_left", "BottomLeftMathKern")):
            t = KERNS[n].get(corner)
            setattr(rec, attr, kern_table(*t) if t else None)
        records.append(rec)
    kinfo.MathKernInfoRecords = records
    kinfo.MathKernCount = len(records)
    info.MathKernInfo = kinfo
    math.MathGlyphInfo = info

    variants = ot.MathVariants()
    variants.MinConnectorOverlap = 20
    variants.VertGlyphCoverage = coverage(["P"])
    # "P" stretches both ways, which no sound font does.
    variants.HorizGlyphCoverage = coverage(["P"])
    cons = ot.MathGlyphConstruction()
    assembly = ot.GlyphAssembly()
    assembly.ItalicsCorrection = value_record(0)
    parts = []
    for g, flags in (("P.bot", 0), ("P.ext", 1), ("P.top", 0)):
        p = ot.GlyphPartRecord()
        p.glyph = g
        p.StartConnectorLength = 100
        p.EndConnectorLength = 100
        p.FullAdvance = 700
        p.PartFlags = flags
        parts.append(p)
    assembly.PartRecords = parts
    assembly.PartCount = len(parts)
    cons.GlyphAssembly = assembly
    cons.MathGlyphVariantRecord = []
    cons.VariantCount = 0
    variants.VertGlyphConstruction = [cons]
    variants.VertGlyphCount = 1
    variants.HorizGlyphConstruction = [cons]
    variants.HorizGlyphCount = 1
    math.MathVariants = variants

    from fontTools.ttLib import newTable

    table = newTable("MATH")
    table.table = math
    fb.font["MATH"] = table
    fb.save(path)
    f = TTFont(path)
    return {"upem": 1000, "ids": {n: f.getGlyphID(n) for n in names}, "kerns": KERNS}


def main():
    os.makedirs(OUT, exist_ok=True)
    expect = {
        "NewCMMath-Regular": font_facts(os.path.join(FONTS, "NewCMMath-Regular.otf"),
                                        [0x66, 0x2211, 0x28, 0x20, 0x131, 0x1D456]),
        "NewCM10-Regular": font_facts(os.path.join(FONTS, "NewCM10-Regular.otf"), [0x131]),
        "math-kern-fixture": make_fixture(os.path.join(OUT, "math-kern-fixture.ttf")),
    }
    with open(os.path.join(OUT, "math_expect.json"), "w") as out:
        json.dump(expect, out, indent=1, sort_keys=True)
        out.write("\n")


if __name__ == "__main__":
    sys.exit(main())
