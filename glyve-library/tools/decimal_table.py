#!/usr/bin/env python3
"""Writes the reference table of the decimal arithmetic test
(glyve-library/src/foundations/decimal_table.inc), once; the table is committed.

Each result follows the engine's rule: compute exactly; keep the natural scale
(add/sub: the larger; mul: the sum; div: the smallest scale >= max(s1 - s2, 0)
at which the quotient is exact; rem: the larger) when it is at most 28 and the
mantissa fits 96 bits; else the largest scale at which the value, rounded half
to even, fits; when not even scale 0 fits, the operation fails ("err").

The float rows transcribe the conversion steps of the engine (halve, or times
five, per binary digit), which is not Python's exact Decimal(float).
"""
import random
import struct
from fractions import Fraction

LIMIT = 1 << 96
MAX_SCALE = 28


def text(negative, mantissa, scale):
    digits = str(mantissa).rjust(scale + 1, "0")
    if scale:
        digits = digits[:-scale] + "." + digits[-scale:]
    return ("-" if negative and mantissa else "") + digits


def value(t):
    neg = t.startswith("-")
    body = t.lstrip("-")
    scale = len(body.split(".")[1]) if "." in body else 0
    q = Fraction(int(body.replace(".", "")), 10 ** scale)
    return (-q if neg else q), scale


def fit(exact, natural):
    neg = exact < 0
    mag = abs(exact)
    if natural <= MAX_SCALE:
        m = mag * 10 ** natural
        if m.denominator == 1 and m < LIMIT:
            return text(neg, int(m), natural)
    for t in range(min(natural, MAX_SCALE), -1, -1):
        m = round(mag * 10 ** t)  # Fraction rounds half to even
        if m < LIMIT:
            return text(neg, m, t)
    return "err"


def div_natural(q, s1, s2):
    for t in range(max(s1 - s2, 0), MAX_SCALE + 1):
        if (q * 10 ** t).denominator == 1:
            return t
    return MAX_SCALE


def operate(op, a, b):
    x, s1 = value(a)
    y, s2 = value(b)
    if op == "add":
        return fit(x + y, max(s1, s2))
    if op == "sub":
        return fit(x - y, max(s1, s2))
    if op == "mul":
        return fit(x * y, s1 + s2)
    if op in ("div", "rem") and y == 0:
        return "err"
    if op == "div":
        q = x / y
        return fit(q, div_natural(q, s1, s2))
    if op == "rem":
        n = x / y
        trunc = n.numerator // n.denominator if n >= 0 else -((-n.numerator) // n.denominator)
        return fit(x - y * trunc, max(s1, s2))
    if op == "cmp":
        return str((x > y) - (x < y))
    raise ValueError(op)


def operand(rng):
    kind = rng.random()
    if kind < 0.1:
        m = rng.randrange(0, 20)
    elif kind < 0.4:
        m = rng.getrandbits(rng.randrange(1, 40))
    else:
        m = rng.getrandbits(rng.randrange(40, 97))
    m = min(m, LIMIT - 1)
    scale = rng.randrange(0, MAX_SCALE + 1) if rng.random() < 0.8 else 0
    return text(rng.random() < 0.4, m, scale)


def float_steps(x):
    bits = struct.unpack("<Q", struct.pack("<d", x))[0]
    neg = bits >> 63
    e = (bits >> 52) & 0x7FF
    f = bits & ((1 << 52) - 1)
    if e == 2047:
        return "err"
    if e == 0 and f == 0:
        return text(neg, 0, 0)
    m = f if e == 0 else f | (1 << 52)
    p = -1074 if e == 0 else e - 1075
    scale = 0
    if p < 0:
        for _ in range(-p):
            if m % 2 == 0:
                m //= 2
            elif m * 5 < LIMIT:
                m *= 5
                scale += 1
            else:
                m //= 2
        while scale > MAX_SCALE:
            if m <= 9:
                return text(neg, 0, 0)
            digit = m % 10
            m = m // 10 + (1 if digit >= 5 else 0)
            scale -= 1
        return text(neg, m, scale)
    m <<= p
    if m >= LIMIT:
        return "err"
    return text(neg, m, 0)


def main():
    rng = random.Random(14)
    rows = []
    for _ in range(3000):
        op = rng.choice(["add", "sub", "mul", "div", "rem", "cmp"])
        a, b = operand(rng), operand(rng)
        if op in ("add", "sub") and rng.random() < 0.3:
            b = text(rng.random() < 0.5, LIMIT - 1 - rng.getrandbits(20), 0)
        rows.append((op, a, b, operate(op, a, b)))
    floats = [0.5, 0.1, 1e28, 8e28, 5e-324, -2.5, 3.14, 1e-29, 123456789.125, 2.0 ** 95, 2.0 ** 96]
    for _ in range(600):
        bits = rng.getrandbits(64)
        x = struct.unpack("<d", struct.pack("<Q", bits))[0]
        if rng.random() < 0.7:
            x = rng.uniform(-1e6, 1e6) * 10.0 ** rng.randrange(-30, 25)
        floats.append(x)
    with open("glyve-library/src/foundations/decimal_table.inc", "w") as out:
        out.write("// Generated once by glyve-library/tools/decimal_table.py; committed.\n")
        out.write("// {operation, a, b, expected}\n")
        out.write("#ifdef DECIMAL_OP_ROWS\n")
        for op, a, b, want in rows:
            out.write(f'{{"{op}", "{a}", "{b}", "{want}"}},\n')
        out.write("#endif\n#ifdef DECIMAL_FLOAT_ROWS\n// {float bits, expected}\n")
        for x in floats:
            bits = struct.unpack("<Q", struct.pack("<d", x))[0]
            out.write(f'{{0x{bits:016x}ULL, "{float_steps(x)}"}},\n')
        out.write("#endif\n")


if __name__ == "__main__":
    main()
