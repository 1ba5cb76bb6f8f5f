#!/usr/bin/env python3
"""Writes accuracy_table.txt: arguments of the calc functions with their
values to 50 digits, for calc_test's ulp check.

Each line is "name arg... value": the name of a calc function (log2 is
`log` with `base: 2`), its float arguments as exact hex floats (root's
index as a decimal integer), and the exact value at those arguments
rounded to 21 significant digits. The arguments come from a fixed seed,
so a rerun writes the same file:

    python3 gen_accuracy_table.py > accuracy_table.txt

root(x, n) is x to the power of the float nearest 1/n, which is what the
function computes; its value is taken at that float exponent, so the
check measures the power itself and not the rounding of 1/n.
"""

import math
import random

import mpmath

mpmath.mp.dps = 50
COUNT = 2000
rng = random.Random(112)


def log_uniform(lo, hi):
    return math.exp(rng.uniform(math.log(lo), math.log(hi)))


def signed(draw):
    x = draw()
    return -x if rng.random() < 0.5 else x


def mix(*draws):
    return lambda: rng.choice(draws)()


def uniform(lo, hi):
    return lambda: rng.uniform(lo, hi)


def logu(lo, hi):
    return lambda: log_uniform(lo, hi)


def value(v):
    return mpmath.nstr(v, 21, min_fixed=1, max_fixed=0, strip_zeros=False)


def one_arg(name, draw, f):
    for _ in range(COUNT):
        x = draw()
        print(name, float.hex(x), value(f(mpmath.mpf(x))))


def main():
    one_arg("exp", mix(uniform(-700, 700), uniform(-1, 1)), mpmath.exp)
    one_arg("sqrt", logu(1e-300, 1e300), mpmath.sqrt)
    one_arg("sin", mix(uniform(-10, 10), uniform(-1e5, 1e5)), mpmath.sin)
    one_arg("cos", mix(uniform(-10, 10), uniform(-1e5, 1e5)), mpmath.cos)
    one_arg("tan", mix(uniform(-10, 10), uniform(-1e5, 1e5)), mpmath.tan)
    one_arg("asin", uniform(-1, 1), mpmath.asin)
    one_arg("acos", uniform(-1, 1), mpmath.acos)
    one_arg("atan", mix(uniform(-5, 5), lambda: signed(lambda: log_uniform(1e-10, 1e10))), mpmath.atan)
    one_arg("sinh", mix(uniform(-700, 700), uniform(-5, 5)), mpmath.sinh)
    one_arg("cosh", mix(uniform(-700, 700), uniform(-5, 5)), mpmath.cosh)
    one_arg("tanh", uniform(-20, 20), mpmath.tanh)
    one_arg("asinh", lambda: signed(lambda: log_uniform(1e-10, 1e100)), mpmath.asinh)
    one_arg("acosh", lambda: 1 + log_uniform(1e-10, 1e100), mpmath.acosh)
    one_arg("atanh", uniform(-0.999999, 0.999999), mpmath.atanh)
    one_arg("ln", logu(1e-300, 1e300), mpmath.ln)
    one_arg("log", logu(1e-300, 1e300), mpmath.log10)
    one_arg("log2", logu(1e-300, 1e300), lambda x: mpmath.log(x, 2))
    one_arg("erf", uniform(-6, 6), mpmath.erf)

    for _ in range(COUNT):
        x, y = rng.uniform(-10, 10), rng.uniform(-10, 10)
        print("atan2", float.hex(x), float.hex(y), value(mpmath.atan2(mpmath.mpf(y), mpmath.mpf(x))))
    for _ in range(COUNT):
        # The library's power: a float exponent that is not a whole number,
        # a base that is neither e nor 2.
        base = log_uniform(1e-2, 1e2)
        exponent = rng.uniform(-50, 50)
        print("pow", float.hex(base), float.hex(exponent), value(mpmath.power(mpmath.mpf(base), mpmath.mpf(exponent))))
    for _ in range(COUNT):
        n = rng.choice([k for k in range(-12, 13) if k != 0])
        x = log_uniform(1e-100, 1e100)
        if n % 2 != 0 and rng.random() < 0.5:
            x = -x
        e = mpmath.mpf(1.0 / n)
        v = -mpmath.power(mpmath.mpf(-x), e) if x < 0 else mpmath.power(mpmath.mpf(x), e)
        print("root", float.hex(x), n, value(v))


main()
