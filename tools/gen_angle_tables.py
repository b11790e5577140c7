#!/usr/bin/env python3
"""Generates foundation/AngleTables.h, the tables of the extended-precision
sine, cosine and arc tangent kernels of foundation/Angles.cpp.

    sin(j/64), cos(j/64)   j = -51..51 (radians)
    atan(k/64)             k = 0..64

Each value is given in two parts: the value correctly rounded to the x87
extended format (64-bit significand, round to nearest even), written as an
exact hexadecimal long double literal, and the rest (the value minus that
part) correctly rounded to double, written as an exact hexadecimal double
literal. The values are computed with exact rational arithmetic
(Taylor series summed in fractions.Fraction to far beyond 2^-64 of the
result, with a bound on the remainder), and the script stops if a value lies
too close to a rounding boundary to be rounded with certainty.

Usage: tools/gen_angle_tables.py > foundation/AngleTables.h
"""
from fractions import Fraction
import sys

SIGNIFICAND_BITS = 64
# Absolute accuracy of the series sums: far below 2^-64 of the smallest
# nonzero table value (about 2^-7).
EPS = Fraction(1, 2 ** 160)
SIN_COS_MAX = 51
ATAN_MAX = 64


def sin_cos(x):
    """sin x and cos x of a Fraction |x| < 1, each within EPS."""
    s = Fraction(0)
    c = Fraction(0)
    term = Fraction(1)  # x^n / n!
    n = 0
    while True:
        if n % 4 == 0:
            c += term
        elif n % 4 == 1:
            s += term
        elif n % 4 == 2:
            c -= term
        else:
            s -= term
        n += 1
        term = term * x / n
        # Alternating series of decreasing terms: the remainder is below the
        # first omitted term.
        if abs(term) < EPS:
            return s, c


def atan_series(x):
    """atan x of a Fraction |x| <= 1/3, within EPS (alternating series of
    decreasing terms: the remainder is below the first omitted term)."""
    total = Fraction(0)
    power = x
    n = 1
    while abs(power) / n >= EPS:
        total += power / n if n % 4 == 1 else -power / n
        power = power * x * x
        n += 2
    return total


# pi/4 = 4 atan(1/5) - atan(1/239) (Machin) and atan(1/2) = pi/4 - atan(1/3),
# each within 6 EPS.
QUARTER_PI = 4 * atan_series(Fraction(1, 5)) - atan_series(Fraction(1, 239))
ATAN_HALF = QUARTER_PI - atan_series(Fraction(1, 3))


def atan(x):
    """atan x of a Fraction 0 <= x <= 1, within 7 EPS, by
    atan x = atan c + atan((x - c) / (1 + x c)) for c = 0, 1/2 or 1, whichever
    is nearest (the remaining argument is below 1/4 in magnitude)."""
    c, atan_c = min([(Fraction(0), Fraction(0)), (Fraction(1, 2), ATAN_HALF),
                     (Fraction(1), QUARTER_PI)], key=lambda b: abs(x - b[0]))
    return atan_c + atan_series((x - c) / (1 + x * c))


def round_binary(v, bits):
    """(significand, exponent) of the nearest binary value of the given
    significand width to the Fraction v > 0; v = significand * 2^exponent with
    2^(bits-1) <= significand < 2^bits. Stops if v lies too near a tie."""
    assert v > 0
    e = v.numerator.bit_length() - v.denominator.bit_length()
    while Fraction(2) ** e > v:
        e -= 1
    while Fraction(2) ** (e + 1) <= v:
        e += 1
    exponent = e - (bits - 1)
    scaled = v / Fraction(2) ** exponent  # 2^(bits-1) <= scaled < 2^bits
    m = scaled.numerator // scaled.denominator
    frac = scaled - m
    # The value is known within a few EPS: it must not lie near a tie.
    margin = 8 * EPS / Fraction(2) ** exponent
    if abs(frac - Fraction(1, 2)) <= margin:
        sys.exit("value too close to a rounding boundary: %s" % float(v))
    if frac > Fraction(1, 2):
        m += 1
    if m == 2 ** bits:
        m //= 2
        exponent += 1
    return m, exponent


def split(v):
    """The two parts of v: (extended part, double rest) as Fractions."""
    if v == 0:
        return Fraction(0), Fraction(0)
    m, exponent = round_binary(abs(v), SIGNIFICAND_BITS)
    hi = Fraction(m) * Fraction(2) ** exponent
    if v < 0:
        hi = -hi
    rest = v - hi
    if rest == 0:
        return hi, Fraction(0)
    m, exponent = round_binary(abs(rest), 53)
    lo = Fraction(m) * Fraction(2) ** exponent
    return hi, (lo if rest > 0 else -lo)


def hex_literal(v, digits, suffix):
    """Exact hexadecimal literal of the binary value v (a Fraction)."""
    if v == 0:
        return "0.0" + suffix
    sign = "-" if v < 0 else ""
    a = abs(v)
    exponent = 0
    while a.denominator != 1:
        a *= 2
        exponent -= 1
    m = a.numerator
    while m % 2 == 0 and m.bit_length() > 4 * digits:
        m //= 2
        exponent += 1
    shift = 4 * digits - m.bit_length()
    m <<= shift
    exponent -= shift
    return "%s0x%0*xp%d%s" % (sign, digits, m, exponent, suffix)


def literals(v):
    """Literals of the two parts of v: extended (64-bit significand) and double."""
    hi, lo = split(v)
    # 64 significant bits in 16 hex digits; a double's 53 bits in 14 digits.
    return hex_literal(hi, 16, "L"), hex_literal(lo, 14, "")


def rows(values, per_row):
    out = []
    for i in range(0, len(values), per_row):
        out.append("    " + ", ".join(values[i:i + per_row]) + ",")
    return "\n".join(out)


def table(name, comment, values, per_row):
    """A pair of constexpr arrays, NameHi (long double) and NameLo (double)."""
    parts = [literals(v) for v in values]
    n = len(values)
    return """// %s
inline constexpr long double %sHi[%d] = {
%s
};
inline constexpr double %sLo[%d] = {
%s
};""" % (comment, name, n, rows([p[0] for p in parts], per_row), name, n,
         rows([p[1] for p in parts], per_row))


def main():
    js = range(-SIN_COS_MAX, SIN_COS_MAX + 1)
    sc = [sin_cos(Fraction(j, 64)) for j in js]
    atans = [atan(Fraction(k, 64)) for k in range(ATAN_MAX + 1)]
    print("""// Generated by tools/gen_angle_tables.py; do not edit.
// Tables of the extended-precision sine, cosine and arc tangent kernels of
// foundation/Angles.cpp. Each value v is given in two parts: ...Hi, v
// correctly rounded to extended precision, and ...Lo, v - Hi correctly
// rounded to double.
#pragma once

// Largest |j| of the sine and cosine tables.
inline constexpr int AngleTableSinCosMax = %d;

%s

%s

%s""" % (SIN_COS_MAX,
         table("AngleTableSin", "sin(j/64), j = -%d..%d, at index j + %d." % (SIN_COS_MAX, SIN_COS_MAX, SIN_COS_MAX),
               [v[0] for v in sc], 3),
         table("AngleTableCos", "cos(j/64), j = -%d..%d, at index j + %d." % (SIN_COS_MAX, SIN_COS_MAX, SIN_COS_MAX),
               [v[1] for v in sc], 3),
         table("AngleTableAtan", "atan(k/64), k = 0..%d." % ATAN_MAX, atans, 3)))


if __name__ == "__main__":
    main()
