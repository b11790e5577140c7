/*
 * Pins the Venus perturbation series at three levels: the stored term tables, the perturber
 * entries each routine fills, and the final longitude, latitude and radius. The tables are
 * compared as plain data, the fills start from a state that VenusSeriesSums has prepared, and the
 * positions run the whole calculation. The checking code is shared through InnerSeriesChecks.h, so
 * what stands here is mainly expected values.
 */
#include "ephemeris/Venus.h"

#include <gtest/gtest.h>

#include "ephemeris/VenusTerms.h"
#include "tests/ephemeris/InnerSeriesChecks.h"

using namespace inner_series;

TEST(VenusTest, TermTables)
{
    // After the table come the term count, the lowest and highest I1, then the lowest and highest
    // I: 27 terms, 1..8 and -8..0 for the Earth table. The keys with IT above 0 are listed again
    // because such a term multiplies the previous cosine and sine by T, so (1, 0, 1) has to stand
    // behind (1, 0, 0).
    const TRoutineFacts facts[] = {
        {"VenusMercuryTerms",
         VenusMercuryTable,
         4,
         1,
         5,
         -2,
         -1,
         {},
         {},
         {
             {0, 1, -1, 0, 0, 0, 0.06, -0.09, 0.01, 0},
             {Anywhere, 5, -2, 0, -0.35, 0.08, 0.02, 0.09, 0, 0},
         }},
        {"VenusEarthTerms",
         VenusEarthTable,
         27,
         1,
         8,
         -8,
         0,
         {"(1, 0, 0)", "(1, 0, 1)", "(1, 0, 2)", "(2, 0, 0)", "(2, 0, 1)", "(3, 0, 0)",
          "(1, -1, 0)"},
         {"(1, 0, 1)", "(1, 0, 2)", "(2, 0, 1)"},
         {
             {0, 1, 0, 0, 2.37, 2793.23, -4899.07, 0.11, 9995.27, 7027.22},
             {1, 1, 0, 1, 0.10, -19.65, 34.40, 0.22, 64.95, -86.10},
             {2, 1, 0, 2, 0.06, 0.04, -0.07, 0.11, -0.55, -0.07},
             {3, 2, 0, 0, -170.42, 73.13, -16.59, 0, 67.71, 47.56},
             {4, 2, 0, 1, 0.93, 2.91, 0.23, 0, -0.03, -0.92},
             {5, 3, 0, 0, -2.31, 0.90, -0.08, 0, 0.04, 2.09},
             {Anywhere, 2, -2, 0, -9.57, -5.93, 8.57, -13.83, -0.01, -0.01},
             {Anywhere, 3, -3, 0, 7.12, 0.32, -0.62, 13.76, -0.07, 0.01},
             {Last, 8, -8, 0, -0.03, -0.02, 0.06, -0.08, 0, 0},
         }},
        {"VenusMarsTerms",
         VenusMarsTable,
         3,
         1,
         2,
         -3,
         -2,
         {},
         {},
         {
             {0, 1, -3, 0, -0.65, 1.02, -0.04, -0.02, -0.02, 0},
             {Anywhere, 2, -3, 0, -0.50, 0.45, -0.79, -0.89, 0.01, 0.03},
         }},
        {"VenusJupiterTerms",
         VenusJupiterTable,
         6,
         0,
         3,
         -3,
         -1,
         {},
         {},
         {
             {0, 0, -1, 0, -0.05, 1.56, 0.16, 0.04, -0.08, -0.04},
             {Anywhere, 1, -1, 0, -2.62, 1.40, -2.35, -4.40, 0.02, 0.03},
         }},
        {"VenusSaturnTerms",
         VenusSaturnTable,
         2,
         0,
         1,
         -1,
         -1,
         {},
         {},
         {
             {0, 0, -1, 0, 0, 0.21, 0, 0, 0, -0.01},
             {1, 1, -1, 0, -0.11, -0.14, 0.24, -0.20, 0.01, 0},
         }},
    };
    for (const TRoutineFacts& f : facts) ExpectRoutine(f);
}

TEST(VenusTest, PerturberTables)
{
    // The fills depend on the mean anomalies M1 to M6, so the state has to go through
    // VenusSeriesSums before any single routine is checked.
    TSeriesState prepared(0.8);
    VenusSeriesSums(prepared);
    // VenusEarthTerms fills only entries -1..-8: its Keplerian terms read the entry 0 that
    // VenusMercuryTerms set.
    const TFillCase cases[] = {
        {"VenusMercuryTerms", VenusMercuryTerms, &TSeriesState::M1, {0, -1, -2}},
        {"VenusEarthTerms", VenusEarthTerms, &TSeriesState::M3, {-1, -2, -3, -4, -5, -6, -7, -8}},
        {"VenusMarsTerms", VenusMarsTerms, &TSeriesState::M4, {-1, -2, -3}},
        {"VenusJupiterTerms", VenusJupiterTerms, &TSeriesState::M5, {-1, -2, -3}},
        {"VenusSaturnTerms", VenusSaturnTerms, &TSeriesState::M6, {-1}},
    };
    ExpectPerturberFills(prepared, cases);
}

TEST(VenusTest, VenusPosition)
{
    // T counts Julian centuries from J2000.0: (2415020 - 2451545) / 36525 = -1. The tolerances are
    // half a unit of the last digit given, five decimals for the angles and six for the radius.
    const TPositionCase cases[] = {
        // J2000.0
        {0.0, 182.60303, 3.26460, 0.720212, 5e-6, 5e-6, 5e-7},
        // JD 2415020.0
        {-1.0, 342.34010, -3.38766, 0.727472, 5e-6, 5e-6, 5e-7},
        // 2050 January 1.5
        {0.5, 281.93963, -1.42571, 0.727561, 5e-6, 5e-6, 5e-7},
    };
    ExpectPositions("VenusPosition", VenusPosition, cases);
    ExpectRangeAndRepeatability("VenusPosition", VenusPosition);
}
