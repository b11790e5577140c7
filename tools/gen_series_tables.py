#!/usr/bin/env python3
"""Generate the coefficient tables of the series of the Sun, the planets and the Moon.

Reads the tab-separated term lists (sun.tsv, mercury.tsv, ..., moon.tsv) and writes one
header and one source per body into ephemeris/ (SunTerms.h/.cpp ... MoonTerms.h/.cpp).
Each perturber routine of a body becomes one constant std::array of the body's term type,
one row per term, in the order of addition. The numbers are copied as written in the data
files (same digits), so the tables hold exactly the published values.

The build never reads the data files: the generated sources are committed. Run this script
again only when the data change:

    python3 tools/gen_series_tables.py [--series-dir DIR] [--out-dir DIR]

By default DIR is ../shared/series next to the repository and the output goes to
ephemeris/ of the repository.
"""

import argparse
import os
import re
import sys

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_SERIES_DIR = os.path.join(os.path.dirname(REPO_ROOT), "shared", "series")
DEFAULT_OUT_DIR = os.path.join(REPO_ROOT, "ephemeris")
SCRIPT_NAME = "tools/gen_series_tables.py"

INT_RE = re.compile(r"^-?[0-9]+$")
REAL_RE = re.compile(r"^-?[0-9]+\.[0-9]+$")

# Planetary series: columns routine, I1, I, IT, DLC, DLS, DRC, DRS, DBC, DBS.
PLANET_COLUMNS = ["routine", "I1", "I", "IT", "DLC", "DLS", "DRC", "DRS", "DBC", "DBS"]
PLANET_INT = 3
# Pluto: as above without IT.
PLUTO_COLUMNS = ["routine", "I1", "I", "DLC", "DLS", "DRC", "DRS", "DBC", "DBS"]
PLUTO_INT = 2
# Moon: routine, the four coefficients, then the multiples p, q, r, s.
MOON_COLUMNS = ["routine", "SumLambda", "SumS", "SumGamma", "SumParallax", "p", "q", "r", "s"]

# body: (file stem, unit name, own anomaly, radius unit, [(routine, perturber text, terms)])
PLANETS = [
    ("Sun", "sun", "M3 (the Earth's mean anomaly)", "1e-6 AU", [
        ("SunVenusTerms", "Keplerian terms of the Earth's orbit, then perturbations by Venus (M2)", 23),
        ("SunMarsTerms", "perturbations by Mars (M4)", 13),
        ("SunJupiterTerms", "perturbations by Jupiter (M5)", 12),
        ("SunSaturnTerms", "perturbations by Saturn (M6)", 4),
    ]),
    ("Mercury", "mercury", "M1", "1e-6 AU", [
        ("MercuryVenusTerms", "Keplerian terms, then perturbations by Venus (M2)", 36),
        ("MercuryEarthTerms", "perturbations by the Earth (M3)", 7),
        ("MercuryJupiterTerms", "perturbations by Jupiter (M5)", 10),
        ("MercurySaturnTerms", "perturbations by Saturn (M6)", 1),
    ]),
    ("Venus", "venus", "M2", "1e-6 AU", [
        ("VenusMercuryTerms", "perturbations by Mercury (M1)", 4),
        ("VenusEarthTerms", "Keplerian terms, then perturbations by the Earth (M3)", 27),
        ("VenusMarsTerms", "perturbations by Mars (M4)", 3),
        ("VenusJupiterTerms", "perturbations by Jupiter (M5)", 6),
        ("VenusSaturnTerms", "perturbations by Saturn (M6)", 2),
    ]),
    ("Mars", "mars", "M4", "1e-6 AU", [
        ("MarsVenusTerms", "perturbations by Venus (M2)", 12),
        ("MarsEarthTerms", "Keplerian terms, then perturbations by the Earth (M3)", 53),
        ("MarsJupiterTerms", "perturbations by Jupiter (M5)", 29),
        ("MarsSaturnTerms", "perturbations by Saturn (M6)", 12),
    ]),
    ("Jupiter", "jupiter", "M5", "1e-5 AU", [
        ("JupiterSaturnTerms", "perturbations by Saturn (M6), the Keplerian terms among them", 48),
        ("JupiterUranusTerms", "perturbations by Uranus (M7)", 2),
    ]),
    ("Saturn", "saturn", "M6", "1e-5 AU", [
        ("SaturnJupiterTerms", "perturbations by Jupiter (M5), the Keplerian terms among them", 54),
        ("SaturnUranusTerms", "perturbations by Uranus (M7)", 14),
        ("SaturnNeptuneTerms", "perturbations by Neptune (M8)", 3),
    ]),
    ("Uranus", "uranus", "M7", "1e-5 AU", [
        ("UranusJupiterTerms", "perturbations by Jupiter (M5)", 7),
        ("UranusSaturnTerms", "perturbations by Saturn (M6)", 19),
        ("UranusNeptuneTerms", "Keplerian terms, then perturbations by Neptune (M8)", 35),
        ("UranusCombinationTerms",
         "perturbations by Jupiter and Saturn; I selects the perturber-table entry that holds "
         "a combination angle of M5 and M6", 9),
    ]),
    ("Neptune", "neptune", "M8", "1e-5 AU", [
        ("NeptuneJupiterTerms", "perturbations by Jupiter (M5)", 5),
        ("NeptuneSaturnTerms", "perturbations by Saturn (M6)", 6),
        ("NeptuneUranusTerms", "Keplerian terms, then perturbations by Uranus (M7)", 24),
    ]),
]

PLUTO = ("Pluto", "pluto", [
    ("PlutoJupiterTerms", "Keplerian terms, then perturbations by Jupiter (M5)", 18),
    ("PlutoSaturnTerms", "perturbations by Saturn (M6)", 8),
])

MOON = ("Moon", "moon", [("LunarSolarTerms", "solar terms of the lunar series", 104)])


def fail(msg):
    sys.stderr.write("gen_series_tables: " + msg + "\n")
    sys.exit(1)


def read_tsv(path, columns):
    """Rows of a data file as lists of the text fields, with the column line checked."""
    if not os.path.isfile(path):
        fail("missing data file " + path)
    header = None
    rows = []
    with open(path, encoding="ascii") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line:
                continue
            if line.startswith("#"):
                header = line
                continue
            fields = line.split("\t")
            if len(fields) != len(columns):
                fail("%s:%d: %d fields, expected %d" % (path, lineno, len(fields), len(columns)))
            rows.append((lineno, fields))
    if header is None or header.lstrip("# ").split("\t") != columns:
        fail("%s: column line does not name %s" % (path, ", ".join(columns)))
    return rows


def check_fields(path, lineno, fields, int_cols, real_cols):
    for k in int_cols:
        if not INT_RE.match(fields[k]):
            fail("%s:%d: field %d (%r) is not an integer" % (path, lineno, k + 1, fields[k]))
    for k in real_cols:
        if not REAL_RE.match(fields[k]):
            fail("%s:%d: field %d (%r) is not a decimal number" % (path, lineno, k + 1, fields[k]))


def group_by_routine(path, rows, routines):
    """Split rows into the routines' lists, checking calling order and term counts."""
    groups = {name: [] for name, _, _ in routines}
    order = [name for name, _, _ in routines]
    pos = 0
    for lineno, fields in rows:
        name = fields[0]
        if name not in groups:
            fail("%s:%d: unknown routine %s" % (path, lineno, name))
        idx = order.index(name)
        if idx < pos:
            fail("%s:%d: routine %s out of calling order" % (path, lineno, name))
        pos = idx
        groups[name].append((lineno, fields[1:]))
    for name, _, count in routines:
        if len(groups[name]) != count:
            fail("%s: %s has %d terms, expected %d" % (path, name, len(groups[name]), count))
    return groups


def check_power_chain(path, name, terms):
    """A term with IT = n > 0 stands directly behind the term with the same multiples and n - 1."""
    prev = None
    for lineno, f in terms:
        i1, i, it = int(f[0]), int(f[1]), int(f[2])
        if it > 0:
            if prev is None or prev != (i1, i, it - 1):
                fail("%s:%d: %s term with IT %d does not follow its IT %d term" %
                     (path, lineno, name, it, it - 1))
        prev = (i1, i, it)


def format_rows(terms):
    """Rows of text fields, right-aligned per column, as C++ initialisers."""
    widths = [max(len(f[k]) for _, f in terms) for k in range(len(terms[0][1]))]
    lines = []
    for _, f in terms:
        cells = [f[k].rjust(widths[k]) for k in range(len(f))]
        lines.append("    { " + ", ".join(cells) + " },")
    return lines


def banner(data_file):
    return [
        "// Generated by " + SCRIPT_NAME + " from the series data file " + data_file + ".",
        "// Do not edit by hand: change the data and run the script again.",
    ]


def table_name(routine):
    return routine[:-len("Terms")] + "Table"


def write(path, lines):
    text = "\n".join(lines) + "\n"
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


def gen_planet(series_dir, out_dir, body, stem, anomaly, unit, routines):
    data_file = stem + ".tsv"
    path = os.path.join(series_dir, data_file)
    rows = read_tsv(path, PLANET_COLUMNS)
    for lineno, f in rows:
        check_fields(path, lineno, f, range(1, 1 + PLANET_INT), range(1 + PLANET_INT, len(f)))
        if int(f[3]) < 0:
            fail("%s:%d: negative power of T" % (path, lineno))
    groups = group_by_routine(path, rows, routines)
    for name, _, _ in routines:
        check_power_chain(path, name, groups[name])

    unit_name = body + "Terms"
    h = banner(data_file) + [
        "//",
        "// Periodic terms of the series of " + ("the Sun" if body == "Sun" else body) + ", in the order of addition.",
        "// Each row is one TSeriesTerm (I1, I, IT, DLC, DLS, DRC, DRS, DBC, DBS): I1 multiplies",
        "// " + anomaly + ", I the perturber's mean anomaly, IT is the power of T;",
        "// DLC, DLS, DBC, DBS in arcseconds, DRC, DRS in " + unit + ".",
        "// A row with IT > 0 reuses the argument of the row directly before it.",
        "#pragma once",
        "",
        "#include <array>",
        "",
        '#include "ephemeris/SeriesEngine.h"',
        "",
    ]
    c = banner(data_file) + [
        '#include "ephemeris/' + unit_name + '.h"',
        "",
    ]
    for name, text, count in routines:
        h.append("// Terms of " + name + ": " + text + "; " + str(count) + " terms.")
        h.append("extern const std::array<TSeriesTerm, " + str(count) + "> " + table_name(name) + ";")
        h.append("")
        c.append("const std::array<TSeriesTerm, " + str(count) + "> " + table_name(name) + " {{")
        c.extend(format_rows(groups[name]))
        c.append("}};")
        c.append("")
    write(os.path.join(out_dir, unit_name + ".h"), h[:-1])
    write(os.path.join(out_dir, unit_name + ".cpp"), c[:-1])


def gen_pluto(series_dir, out_dir):
    body, stem, routines = PLUTO
    data_file = stem + ".tsv"
    path = os.path.join(series_dir, data_file)
    rows = read_tsv(path, PLUTO_COLUMNS)
    for lineno, f in rows:
        check_fields(path, lineno, f, range(1, 1 + PLUTO_INT), range(1 + PLUTO_INT, len(f)))
    groups = group_by_routine(path, rows, routines)

    h = banner(data_file) + [
        "//",
        "// Periodic terms of the series of Pluto, in the order of addition. Pluto's terms carry",
        "// no power of T. Coordinates referred to the ecliptic and equinox of 1950.",
        "#pragma once",
        "",
        "#include <array>",
        "#include <cstdint>",
        "",
        "// One term of Pluto's series: it adds DLC cos x + DLS sin x to DL (arcseconds),",
        "// DRC cos x + DRS sin x to DR (1e-5 AU) and DBC cos x + DBS sin x to DB (arcseconds),",
        "// x = I1 M9 + I Mp, M9 Pluto's mean anomaly and Mp the perturber's (M5 or M6).",
        "struct TPlutoTerm {",
        "    int32_t I1;",
        "    int32_t I;",
        "    double DLC, DLS, DRC, DRS, DBC, DBS;",
        "};",
        "",
    ]
    c = banner(data_file) + ['#include "ephemeris/PlutoTerms.h"', ""]
    for name, text, count in routines:
        h.append("// Terms of " + name + ": " + text + "; " + str(count) + " terms.")
        h.append("extern const std::array<TPlutoTerm, " + str(count) + "> " + table_name(name) + ";")
        h.append("")
        c.append("const std::array<TPlutoTerm, " + str(count) + "> " + table_name(name) + " {{")
        c.extend(format_rows(groups[name]))
        c.append("}};")
        c.append("")
    write(os.path.join(out_dir, "PlutoTerms.h"), h[:-1])
    write(os.path.join(out_dir, "PlutoTerms.cpp"), c[:-1])


def gen_moon(series_dir, out_dir):
    body, stem, routines = MOON
    data_file = stem + ".tsv"
    path = os.path.join(series_dir, data_file)
    rows = read_tsv(path, MOON_COLUMNS)
    for lineno, f in rows:
        check_fields(path, lineno, f, range(5, 9), range(1, 5))
    groups = group_by_routine(path, rows, routines)

    h = banner(data_file) + [
        "//",
        "// Solar terms of the lunar series, in the order of addition.",
        "#pragma once",
        "",
        "#include <array>",
        "#include <cstdint>",
        "",
        "// One solar term of the lunar series. With X and Y the weighted cosine and sine of",
        "// p l + q l' + r F + s D (l, l' the mean anomalies of the Moon and the Sun, F the",
        "// Moon's argument of latitude, D its mean elongation), the term adds",
        "// CoefLambda * Y to SumLambda, CoefS * Y to SumS, CoefGamma * X to SumGamma and",
        "// CoefParallax * X to SumParallax. Coefficients in arcseconds.",
        "struct TLunarTerm {",
        "    double CoefLambda, CoefS, CoefGamma, CoefParallax;",
        "    int32_t p, q, r, s;",
        "};",
        "",
    ]
    c = banner(data_file) + ['#include "ephemeris/MoonTerms.h"', ""]
    for name, text, count in routines:
        h.append("// Terms of " + name + ": " + text + "; " + str(count) + " terms.")
        h.append("extern const std::array<TLunarTerm, " + str(count) + "> " + table_name(name) + ";")
        h.append("")
        c.append("const std::array<TLunarTerm, " + str(count) + "> " + table_name(name) + " {{")
        c.extend(format_rows(groups[name]))
        c.append("}};")
        c.append("")
    write(os.path.join(out_dir, "MoonTerms.h"), h[:-1])
    write(os.path.join(out_dir, "MoonTerms.cpp"), c[:-1])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--series-dir", default=DEFAULT_SERIES_DIR)
    ap.add_argument("--out-dir", default=DEFAULT_OUT_DIR)
    args = ap.parse_args()
    for body, stem, anomaly, unit, routines in PLANETS:
        gen_planet(args.series_dir, args.out_dir, body, stem, anomaly, unit, routines)
    gen_pluto(args.series_dir, args.out_dir)
    gen_moon(args.series_dir, args.out_dir)


if __name__ == "__main__":
    main()
