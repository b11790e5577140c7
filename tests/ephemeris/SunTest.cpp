/*
 * Checks the Sun's series through its four term tables, the perturber entries its routines work
 * with, and the positions that come out at the end. Most of the file is expected data handed to
 * shared checkers. The table facts and the perturber lists describe the same multiples from two
 * sides, so a change to a table's range of multiples touches both.
 */
#include "ephemeris/Sun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ephemeris/SunTerms.h"
#include "tests/ephemeris/InnerSeriesChecks.h"

using namespace inner_series;

namespace {
// Marks an expected value that is not given; ExpectPositions tests for it with isnan and skips the
// comparison.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(SunTest, TermTables)
{
    // A row starts with its place in the table, as an index, Anywhere or Last, followed by I1, I,
    // IT and the six coefficients. The fourth and fifth numbers of a routine bound its perturber
    // multiples: -6 and 0 for Venus, -8 and -1 for Mars.
    const TRoutineFacts facts[] = {
        {"SunVenusTerms",
         SunVenusTable,
         23,
         0,
         7,
         -6,
         0,
         {"(1, 0, 0)", "(1, 0, 1)", "(1, 0, 2)", "(2, 0, 0)", "(2, 0, 1)", "(3, 0, 0)",
          "(0, -1, 0)"},
         {"(1, 0, 1)", "(1, 0, 2)", "(2, 0, 1)"},
         {
             {0, 1, 0, 0, -0.22, 6892.76, -16707.37, -0.54, 0, 0},
             {1, 1, 0, 1, -0.06, -17.35, 42.04, -0.15, 0, 0},
             {2, 1, 0, 2, -0.01, -0.05, 0.13, -0.02, 0, 0},
             {3, 2, 0, 0, 0, 71.98, -139.57, 0, 0, 0},
             {4, 2, 0, 1, 0, -0.36, 0.70, 0, 0, 0},
             {5, 3, 0, 0, 0, 1.04, -1.75, 0, 0, 0},
             {Anywhere, 2, -2, 0, -4.70, 2.90, 8.28, 13.42, 0.01, -0.01},
             {Last, 7, -5, 0, -0.12, -0.03, -0.08, 0.31, -0.02, -0.01},
         }},
        {"SunMarsTerms",
         SunMarsTable,
         13,
         1,
         5,
         -8,
         -1,
         {},
         {},
         {
             {0, 1, -1, 0, -0.22, 0.17, -0.21, -0.27, 0, 0},
             {Anywhere, 2, -2, 0, 1.96, 0.57, -1.32, 4.55, 0, 0.01},
             {Last, 5, -8, 0, 0.05, 0.01, -0.02, 0.10, 0, 0},
         }},
        {"SunJupiterTerms",
         SunJupiterTable,
         12,
         -1,
         3,
         -4,
         -1,
         {},
         {},
         {
             {0, -1, -1, 0, 0.01, 0.07, 0.18, -0.02, 0, -0.02},
             {Anywhere, 1, -1, 0, -7.21, -0.06, 0.13, -16.27, 0, -0.02},
             {Anywhere, 2, -2, 0, 0.14, -2.73, 9.23, 0.48, 0, 0},
         }},
        {"SunSaturnTerms",
         SunSaturnTable,
         4,
         0,
         2,
         -2,
         -1,
         {},
         {},
         {
             {0, 0, -1, 0, 0, 0.32, 0.01, 0, 0, 0},
             {Anywhere, 1, -1, 0, -0.08, -0.41, 0.97, -0.18, 0, -0.01},
         }},
    };
    for (const TRoutineFacts& f : facts) ExpectRoutine(f);
}

TEST(SunTest, PerturberTables)
{
    TSeriesState prepared(0.3);
    // The full sums run first, so the routines below are checked on a state that has already been
    // through a complete evaluation.
    SunSeriesSums(prepared);
    // Each case ties a routine to the mean anomaly of its perturber and to the table entries
    // expected for it. Venus alone lists entry 0, because its table also holds the terms with I =
    // 0, such as (1, 0, 0).
    const TFillCase cases[] = {
        {"SunVenusTerms", SunVenusTerms, &TSeriesState::M2, {0, -1, -2, -3, -4, -5, -6}},
        {"SunMarsTerms", SunMarsTerms, &TSeriesState::M4, {-1, -2, -3, -4, -5, -6, -7, -8}},
        {"SunJupiterTerms", SunJupiterTerms, &TSeriesState::M5, {-1, -2, -3, -4}},
        {"SunSaturnTerms", SunSaturnTerms, &TSeriesState::M6, {-1, -2}},
    };
    ExpectPerturberFills(prepared, cases);
}

TEST(SunTest, SunPosition)
{
    // Tolerances are half a unit of the last decimal given: the fifth for the angles, the sixth
    // for the distance. The 0.0 beside NaN is never used.
    const TPositionCase cases[] = {
        // J2000.0
        {0.0, 280.37746, 0.00021, 0.983327, 5e-6, 5e-6, 5e-7},
        // JD 2415020.0
        {-1.0, 279.64438, 0.00005, 0.983268, 5e-6, 5e-6, 5e-7},
        // 2050 January 1.5; no latitude given
        {0.5, 280.74857, NaN, 0.983349, 5e-6, 0.0, 5e-7},
    };
    ExpectPositions("SunPosition", SunPosition, cases);
    ExpectRangeAndRepeatability("SunPosition", SunPosition);
}
