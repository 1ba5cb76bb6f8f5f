#!/usr/bin/env python3
"""Writes the built-in colour maps (glyve-library/src/visualize/color_maps.inc),
once; the table is committed and the build never runs this.

    gen_color_maps.py [SEABORN_CM_PY [MATPLOTLIB_CM_PY]]

The two files default to Debian's python3-seaborn (seaborn/cm.py) and
python3-matplotlib (matplotlib/_cm.py) as installed; they are read as data
(their literal tables, through `ast`), never imported or run.

- turbo, cividis: the polynomial approximations of d3-scale-chromatic
  (interpolateTurbo, interpolateCividis; the coefficients below are copied from
  that package) at t = i/255 in doubles, rounded half up, clamped to 0..255.
- spectral: schemeSpectral[11] of d3-scale-chromatic (ColorBrewer).
- viridis, inferno, magma, plasma: the short scales as listed below.
- rocket, mako, vlag, icefire, flare, crest: seaborn's 256-entry tables.
- coolwarm: matplotlib's 33-point segment data sampled at 256 points as its
  LinearSegmentedColormap does (linear between the points, N = 256).
- rainbow: ours; a periodic uniform Catmull-Rom curve in 8-bit RGB through
  sixteen anchors at every sixteenth index, the last segment (240 to 255)
  closing on the first anchor, so index 255 equals index 0.
The 256-entry maps are channel * 255 rounded to the nearest integer.

Every check value published for the maps is asserted before anything is
written.
"""
import ast
import math
import pathlib
import sys

SEABORN = "/usr/lib/python3/dist-packages/seaborn/cm.py"
MATPLOTLIB = "/usr/lib/python3/dist-packages/matplotlib/_cm.py"
OUT = pathlib.Path(__file__).resolve().parents[1] / "src" / "visualize" / "color_maps.inc"

ORDER = ["turbo", "cividis", "rainbow", "spectral", "viridis", "inferno", "magma", "plasma",
         "rocket", "mako", "coolwarm", "vlag", "icefire", "flare", "crest"]


def half_up(x):
    return math.floor(x + 0.5)


def clamp_byte(x):
    return max(0, min(255, half_up(x)))


def turbo(t):
    return (
        clamp_byte(34.61 + t * (1172.33 - t * (10793.56 - t * (33300.12 - t * (38394.49 - t * 14825.05))))),
        clamp_byte(23.31 + t * (557.33 + t * (1225.33 - t * (3574.96 - t * (1073.77 + t * 707.56))))),
        clamp_byte(27.2 + t * (3211.1 - t * (15327.97 - t * (27814 - t * (22569.18 - t * 6838.66))))),
    )


def cividis(t):
    return (
        clamp_byte(-4.54 - t * (35.34 - t * (2381.73 - t * (6402.7 - t * (7024.72 - t * 2710.57))))),
        clamp_byte(32.49 + t * (170.73 + t * (52.82 - t * (131.46 - t * (176.58 - t * 67.37))))),
        clamp_byte(81.24 + t * (442.36 - t * (2482.43 - t * (6167.24 - t * (6614.94 - t * 2475.67))))),
    )


def hexes(text):
    return [tuple(int(h[i:i + 2], 16) for i in (0, 2, 4)) for h in text.split()]


SPECTRAL = hexes("9e0142 d53e4f f46d43 fdae61 fee08b ffffbf e6f598 abdda4 66c2a5 3288bd 5e4fa2")
SHORT = {
    "viridis": "440154 482777 3f4a8a 31678e 26838f 1f9d8a 6cce5a b6de2b fee825",
    "inferno": "000004 170b3a 420a68 6b176e 932667 bb3654 dd513a f3771a fca50a f6d644 fcffa4",
    "magma": "000004 140e37 3b0f70 641a80 8c2981 b63679 de4968 f66f5c fe9f6d fece91 fcfdbf",
    "plasma": "0d0887 42039d 6a00a8 900da3 b12a90 cb4678 e16462 f1834b fca636 fccd25 f0f921",
}
RAINBOW_ANCHORS = hexes("7c4bbb ad47c0 dd47b1 ff5191 ff666a ff8547 f0ab35 cdd13b "
                        "adf05a 7bf75e 6cf579 5fe6a1 54cbc9 4ba9e4 4c85ea 6864da")


def rainbow():
    n = len(RAINBOW_ANCHORS)
    out = []
    for i in range(256):
        k = min(i // 16, n - 1)
        start = 16 * k
        length = 16 if k < n - 1 else 255 - start
        t = (i - start) / length
        p0, p1, p2, p3 = (RAINBOW_ANCHORS[(k + d) % n] for d in (-1, 0, 1, 2))
        entry = []
        for c in range(3):
            a, b, cc, d = p0[c], p1[c], p2[c], p3[c]
            v = 0.5 * (2 * b + (-a + cc) * t + (2 * a - 5 * b + 4 * cc - d) * t * t
                       + (-a + 3 * b - 3 * cc + d) * t * t * t)
            entry.append(clamp_byte(v))
        out.append(tuple(entry))
    return out


def literal_assignments(path):
    tree = ast.parse(pathlib.Path(path).read_text())
    found = {}
    for node in tree.body:
        if isinstance(node, ast.Assign) and len(node.targets) == 1 and isinstance(node.targets[0], ast.Name):
            try:
                found[node.targets[0].id] = ast.literal_eval(node.value)
            except ValueError:
                pass
    return found


def to_bytes(rgb):
    return tuple(int(round(c * 255)) for c in rgb)


def seaborn_maps(path):
    tables = literal_assignments(path)
    return {name: [to_bytes(e) for e in tables[f"_{name}_lut"]]
            for name in ("rocket", "mako", "vlag", "icefire", "flare", "crest")}


def segment_lut(points, n=256):
    # As matplotlib.colors._create_lookup_table with gamma 1.
    xs = [p[0] for p in points]
    y0 = [p[1] for p in points]
    y1 = [p[2] for p in points]
    out = [y1[0]]
    for i in range(1, n - 1):
        x = i / (n - 1)
        j = next(k for k in range(1, len(xs)) if xs[k] >= x)  # searchsorted, side "left"
        dist = (x - xs[j - 1]) / (xs[j] - xs[j - 1])
        out.append(dist * (y0[j] - y1[j - 1]) + y1[j - 1])
    out.append(y0[-1])
    return [min(1.0, max(0.0, v)) for v in out]


def coolwarm(path):
    data = literal_assignments(path)["_coolwarm_data"]
    channels = [segment_lut(data[c]) for c in ("red", "green", "blue")]
    return [to_bytes(rgb) for rgb in zip(*channels)]


def check(maps):
    def hx(rgb):
        return "%02x%02x%02x" % rgb

    every16 = ("7c4bbb ad47c0 dd47b1 ff5191 ff666a ff8547 f0ab35 cdd13b adf05a 7bf75e 6cf579 5fe6a1 "
               "54cbc9 4ba9e4 4c85ea 6864da 7c4bbb").split()
    checks = {
        "turbo": dict(zip((0, 64, 128, 192, 255), "23171b 26bde1 96fa50 ff801d 900c00".split())),
        "cividis": dict(zip((0, 64, 128, 192, 255), "002051 3d4d6e 807c75 bcaf71 fdea45".split())),
        "rainbow": dict(zip(list(range(0, 256, 16)) + [255], every16)),
        "spectral": {0: "9e0142", 10: "5e4fa2"},
    }
    nine = (0, 32, 64, 96, 128, 160, 192, 224, 255)
    table = {
        "rocket": "03051a 30173a 611f53 971c5b cb1b4f ec4c3e f58860 f6bc99 faebdd",
        "mako": "0b0405 2b1c35 3e356b 3b5698 357ba3 359fab 4bc2ad 99ddb6 def5e5",
        "coolwarm": "3b4cc0 6282ea 8db0fe b9d0f9 dddcdc f5c4ac f4987a dd5f4b b40426",
        "vlag": "2369bd 678bbe 9baecb cfd4e0 faf5f4 e7c8c6 d39794 bf6765 a9373b",
        "icefire": "bde7db 60abcd 4167c7 37355c 1f1e1e 5c2935 b93540 ed7e40 ffd4ac",
        "flare": "edb081 ea916e e5715e d9535d c14168 a3386f 863071 672a6b 4b2362",
        "crest": "a5cd90 81bc91 61aa90 48988f 33858d 20728b 1e5d86 27477d 2c3172",
    }
    for name, row in table.items():
        checks[name] = dict(zip(nine, row.split()))
    sizes = {"spectral": 11, "viridis": 9, "inferno": 11, "magma": 11, "plasma": 11}
    for name in ORDER:
        assert len(maps[name]) == sizes.get(name, 256), name
        for index, want in checks.get(name, {}).items():
            got = hx(maps[name][index])
            assert got == want, f"{name}[{index}] = {got}, expected {want}"


def main():
    seaborn = sys.argv[1] if len(sys.argv) > 1 else SEABORN
    matplotlib = sys.argv[2] if len(sys.argv) > 2 else MATPLOTLIB
    maps = {
        "turbo": [turbo(i / 255) for i in range(256)],
        "cividis": [cividis(i / 255) for i in range(256)],
        "rainbow": rainbow(),
        "spectral": SPECTRAL,
        "coolwarm": coolwarm(matplotlib),
    }
    maps.update({name: hexes(text) for name, text in SHORT.items()})
    maps.update(seaborn_maps(seaborn))
    check(maps)

    lines = [
        "// Generated by glyve-library/tools/gen_color_maps.py; do not edit.",
        "//",
        "// turbo, cividis and spectral: from d3-scale-chromatic, Copyright 2010-2026 Mike Bostock",
        "// (ISC licence); the Spectral scheme is ColorBrewer's, Copyright 2002 Cynthia Brewer, Mark",
        "// Harrower and The Pennsylvania State University, under the Apache License, Version 2.0.",
        "// rocket, mako, vlag, icefire, flare, crest: from seaborn, Copyright 2012-2021 Michael",
        "// Waskom, under the BSD 3-clause licence. coolwarm: from matplotlib (Copyright 2012-2016 The",
        "// matplotlib development team, matplotlib licence), after Kenneth Moreland's \"Diverging",
        "// Color Maps for Scientific Visualization\". The full terms: color_maps.LICENSE.",
        "",
    ]
    for name in ORDER:
        rows = maps[name]
        lines.append(f"constexpr uint8_t kColorMap_{name}[{len(rows)}][3] = {{")
        for k in range(0, len(rows), 8):
            lines.append("    " + " ".join("{%d, %d, %d}," % rgb for rgb in rows[k:k + 8]))
        lines.append("};")
    lines.append("")
    lines.append("constexpr ColorMapData kColorMaps[] = {")
    for name in ORDER:
        lines.append(f"    {{\"{name}\", kColorMap_{name}, std::size(kColorMap_{name})}},")
    lines.append("};")
    OUT.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
