#!/usr/bin/env python3
"""Writes the CMYK profile stored in the program
(glyve-library/src/visualize/cmyk_profile.inc), once; the array is committed.

An ICC v2.1 input ('scnr') profile, CMYK to Lab (D50), of 8464 bytes: the
header, the four tags an input profile needs (description "uCMY" and
copyright as text, media white point D50, A2B0), and an A2B0 table of type
lut16 with an identity matrix, 48-entry linear input curves, a 6 x 6 x 6 x 6
grid and 2-entry linear output curves.

The grid follows a multiplicative ink model in linear light: each ink filters
X, Y and Z by its own transmittance raised to the ink amount, and a factor
(1 - c*m*y*k) takes the four-ink corner to black. The paper white, each
single ink at 100 % and the four inks together land exactly on their Lab
targets; L* falls smoothly and strictly with every ink.
"""
import pathlib
import struct
import sys

WHITE = (0.9642, 1.0, 0.8249)  # D50
INKS = {  # Lab of each ink alone at 100 %
    "c": (62.35, -44.17, -50.17),
    "m": (52.04, 80.62, -7.05),
    "y": (94.97, -6.45, 95.52),
    "k": (12.31, 1.99, 0.11),
}
GRID = 6
CURVE = 48
SIZE = 8464
EPS = (6 / 29) ** 3


def lab_to_xyz(lab):
    l, a, b = lab
    fy = (l + 16) / 116
    fs = (fy + a / 500, fy, fy - b / 200)

    def inv(f):
        return f ** 3 if f > 6 / 29 else 3 * (6 / 29) ** 2 * (f - 4 / 29)

    return tuple(w * inv(f) for w, f in zip(WHITE, fs))


def xyz_to_lab(xyz):
    def f(t):
        return t ** (1 / 3) if t > EPS else t / (3 * (6 / 29) ** 2) + 4 / 29

    fx, fy, fz = (f(v / w) for v, w in zip(xyz, WHITE))
    return (116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz))


TRANSMITTANCE = {
    ink: tuple(v / w for v, w in zip(lab_to_xyz(lab), WHITE)) for ink, lab in INKS.items()
}


def model(c, m, y, k):
    amounts = {"c": c, "m": m, "y": y, "k": k}
    xyz = []
    for ch, w in enumerate(WHITE):
        v = w * (1 - c * m * y * k)
        for ink, x in amounts.items():
            v *= TRANSMITTANCE[ink][ch] ** x
        xyz.append(v)
    return xyz_to_lab(xyz)


def u16(v):
    return max(0, min(0xFFFF, round(v)))


def s15f16(v):
    return struct.pack(">i", round(v * 65536))


def encode_lab(lab):
    # The 16-bit Lab encoding of version 2 tables: L 100 at 0xFF00, a and b
    # offset by 128 in steps of 1/256.
    l, a, b = lab
    return struct.pack(">3H", u16(l * 65280 / 100), u16((a + 128) * 256), u16((b + 128) * 256))


def text_tag(text):
    return b"text" + bytes(4) + text.encode("ascii") + b"\0"


def xyz_tag(xyz):
    return b"XYZ " + bytes(4) + b"".join(s15f16(v) for v in xyz)


def lut16_tag():
    out = bytearray(b"mft2" + bytes(4))
    out += bytes([4, 3, GRID, 0])
    for row in range(3):
        for col in range(3):
            out += s15f16(1.0 if row == col else 0.0)
    out += struct.pack(">2H", CURVE, 2)
    curve = b"".join(struct.pack(">H", round(i * 0xFFFF / (CURVE - 1))) for i in range(CURVE))
    out += curve * 4
    steps = [i / (GRID - 1) for i in range(GRID)]
    for c in steps:  # the first input varies slowest
        for m in steps:
            for y in steps:
                for k in steps:
                    out += encode_lab(model(c, m, y, k))
    out += struct.pack(">2H", 0, 0xFFFF) * 3
    return bytes(out)


def pad4(data):
    return data + bytes(-len(data) % 4)


def profile():
    tags = [
        (b"desc", text_tag("uCMY")),
        (b"cprt", text_tag("Public Domain")),
        (b"wtpt", xyz_tag(WHITE)),
        (b"A2B0", lut16_tag()),
    ]
    offset = 128 + 4 + 12 * len(tags)
    table = bytearray(struct.pack(">I", len(tags)))
    body = bytearray()
    for sig, data in tags:
        table += sig + struct.pack(">2I", offset + len(body), len(data))
        body += pad4(data)
    size = offset + len(body)
    header = bytearray()
    header += struct.pack(">I", size)
    header += bytes(4)  # preferred CMM
    header += struct.pack(">I", 0x02100000)  # version 2.1
    header += b"scnr" + b"CMYK" + b"Lab "
    header += struct.pack(">6H", 2024, 1, 1, 0, 0, 0)
    header += b"acsp"
    header += bytes(4 + 4 + 4 + 4 + 8)  # platform, flags, manufacturer, model, attributes
    header += struct.pack(">I", 0)  # perceptual
    header += b"".join(s15f16(v) for v in WHITE)  # the connection space's illuminant
    header += bytes(4 + 16 + 28)  # creator, profile identifier, reserved
    assert len(header) == 128
    data = bytes(header + table + body)
    assert len(data) == SIZE, len(data)
    return data


def main():
    data = profile()
    root = pathlib.Path(__file__).resolve().parents[1]
    target = root / "src" / "visualize" / "cmyk_profile.inc"
    lines = ["// Generated once by glyve-library/tools/gen_cmyk_profile.py; committed.",
             f"// The stored CMYK profile ({len(data)} bytes)."]
    for i in range(0, len(data), 16):
        lines.append(", ".join(f"0x{b:02x}" for b in data[i:i + 16]) + ",")
    target.write_text("\n".join(lines) + "\n")
    print(f"wrote {target} ({len(data)} bytes)", file=sys.stderr)


if __name__ == "__main__":
    main()
