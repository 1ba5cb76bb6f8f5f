#!/usr/bin/env python3
"""Writes the reference table of the integer and float byte conversions and
the float text parse (glyve-library/src/foundations/testdata/number_table.txt),
once; the table is committed.

Rows:
  i <int> <size> <little hex> <big hex>    int.to-bytes; the engine pads with
      zero bytes above 8 and keeps the low-order bytes below 8, where Python's
      to_bytes pads negatives with 0xFF and refuses to truncate.
  b <hex> <signed 0/1> <little int> <big int>    int.from-bytes of 1-8 bytes;
      with signed false and 8 bytes a set top bit still reads negative (Python
      reads it as positive), so such rows take the signed reading.
  f <float hex bits> <little8 hex> <big8 hex> <little4 hex> <big4 hex>
  t <text> <float bits hex>    float(text): texts of the engine's grammar,
      which Python's float() also reads.
"""
import random
import struct

random.seed(16)
out = []

def hx(b):
    return b.hex() if b else "-"

for _ in range(200):
    x = random.choice([random.randint(-(1 << 63), (1 << 63) - 1), random.randint(-70000, 70000)])
    size = random.choice([0, 1, 2, 3, 4, 7, 8, 9, 12])
    le = struct.pack('<q', x)
    be = struct.pack('>q', x)
    if size <= 8:
        little = le[:size]
        big = be[8 - size:]
    else:
        little = le + bytes(size - 8)
        big = bytes(size - 8) + be
    out.append(f"i {x} {size} {hx(little)} {hx(big)}")

for _ in range(200):
    n = random.randint(1, 8)
    raw = bytes(random.randint(0, 255) for _ in range(n))
    signed = random.randint(0, 1)
    use_signed = signed == 1 or n == 8
    little = int.from_bytes(raw, 'little', signed=use_signed)
    big = int.from_bytes(raw, 'big', signed=use_signed)
    out.append(f"b {raw.hex()} {signed} {little} {big}")

for _ in range(100):
    bits = random.getrandbits(64)
    x = struct.unpack('<d', struct.pack('<Q', bits))[0]
    if x != x:
        continue
    l8 = struct.pack('<d', x)
    b8 = struct.pack('>d', x)
    try:
        l4 = struct.pack('<f', x)
        b4 = struct.pack('>f', x)
    except OverflowError:
        inf = float('inf') if x > 0 else float('-inf')
        l4 = struct.pack('<f', inf)
        b4 = struct.pack('>f', inf)
    out.append(f"f {bits:016x} {l8.hex()} {b8.hex()} {l4.hex()} {b4.hex()}")

texts = ["0", "1", "-1", "+1", "2.7", "1e5", "1E5", ".5", "5.", "-.5e-3", "1e400", "-1e400", "1e-400",
         "inf", "INF", "Infinity", "-inf", "+infinity", "123456789012345678901234567890",
         "0.1", "2.2250738585072014e-308", "4.9e-324", "1.7976931348623157e308", "9007199254740993"]
for _ in range(60):
    digits = str(random.randint(0, 10 ** random.randint(1, 20)))
    frac = str(random.randint(0, 10 ** random.randint(0, 12)))
    exp = random.randint(-30, 30)
    texts.append(random.choice(["", "-"]) + digits + "." + frac + random.choice(["", f"e{exp}"]))
for t in texts:
    v = float(t)
    out.append(f"t {t} {struct.unpack('<Q', struct.pack('<d', v))[0]:016x}")

with open("glyve-library/src/foundations/testdata/number_table.txt", "w") as f:
    f.write("\n".join(out) + "\n")
