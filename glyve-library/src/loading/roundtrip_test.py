#!/usr/bin/python3
"""The four encoders' output read back by each format's own Python reader.

Usage: roundtrip_test.py GLYVE-DRIVER

One `glyve-driver --eval` writes every value with `json.encode`,
`toml.encode` (under the key "v", TOML's top level being a table),
`yaml.encode` and `cbor.encode`, as arrays of byte values; json, tomllib,
yaml and cbor2 must read each back to the same item (floats by their bits,
so -0.0 stays -0.0, and ints stay ints).
"""

import json
import math
import re
import struct
import subprocess
import sys
import tomllib

import cbor2
import yaml

# (markup, the item every reader must give back)
VALUES = [
    ('(a: (1, (b: "x")), c: (), d: (:))', {"a": [1, {"b": "x"}], "c": [], "d": {}}),
    ('"q\\"b\\\\s\\n\\t\\r\\u{8}\\u{c}\\u{1}/é"', 'q"b\\s\n\t\r\b\f\x01/é'),
    ("(0, 9223372036854775807, -9223372036854775807 - 1)", [0, 9223372036854775807, -9223372036854775808]),
    ("(0.1, 1e300, 5e-324, -0.0, 1.0, 1.5e-7)", [0.1, 1e300, 5e-324, -0.0, 1.0, 1.5e-7]),
    ('("a b": 1, "1": 2, "": 3, "true": 4, "x.y": 5, "é": 6)', {"a b": 1, "1": 2, "": 3, "true": 4, "x.y": 5, "é": 6}),
    ('("", "123", "true", "Yes", "~", ".inf", "-x", "null", "0x1F", "a: b", "#c")',
     ["", "123", "true", "Yes", "~", ".inf", "-x", "null", "0x1F", "a: b", "#c"]),
    ("(true, false)", [True, False]),
]


def same(a, b):
    if type(a) is not type(b):
        return False
    if isinstance(a, float):
        return struct.pack("<d", a) == struct.pack("<d", b) or (math.isnan(a) and math.isnan(b))
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict):
        return list(a) == list(b) and all(same(a[k], b[k]) for k in a)
    return a == b


def main():
    driver = sys.argv[1]
    items = ", ".join(m for m, _ in VALUES)
    # Representations show 40 items of an array at most: each encoding
    # travels as its byte values in chunks of 40.
    code = (
        f"let vs = ({items},); "
        "let formats = (v => bytes(json.encode(v)), v => bytes(json.encode(v, pretty: false)), "
        "v => bytes(toml.encode((v: v))), v => bytes(toml.encode((v: v), pretty: false)), "
        "v => bytes(yaml.encode(v)), v => cbor.encode(v)); "
        "formats.map(f => vs.map(v => array(f(v)).chunks(40)))"
    )
    out = subprocess.run([driver, "--eval", code], capture_output=True, text=True, check=True).stdout
    nested = json.loads(re.sub(r",(\s*)\)", r"\1)", out).replace("(", "[").replace(")", "]"))
    outputs = [[[b for chunk in one for b in chunk] for one in fmt] for fmt in nested]
    readers = [
        ("json", lambda b: json.loads(b.decode())),
        ("json compact", lambda b: json.loads(b.decode())),
        ("toml", lambda b: tomllib.loads(b.decode())["v"]),
        ("toml compact", lambda b: tomllib.loads(b.decode())["v"]),
        ("yaml", lambda b: yaml.safe_load(b.decode())),
        ("cbor", lambda b: cbor2.loads(b)),
    ]
    failed = 0
    for (name, read), encoded in zip(readers, outputs):
        for (markup, expected), data in zip(VALUES, encoded):
            raw = bytes(data)
            try:
                got = read(raw)
            except Exception as e:  # a reader that refuses the output is a failure too
                got = f"<{type(e).__name__}: {e}>"
            if not same(got, expected):
                failed += 1
                print(f"FAILED {name}: {markup}\n  wrote {raw!r}\n  read  {got!r}")
    total = len(readers) * len(VALUES)
    print(f"{total - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
