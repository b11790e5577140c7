/*
 * Checks Mercury's series: the four term tables, the tables of cosines and sines that the terms
 * read, and the positions at three moments. The body table is compared directly with std::cos and
 * std::sin of multiples of M1, while the perturber entries go through a shared helper. Both of
 * these need MercurySeriesSums to have run, since it sets M1 and fills the body table.
 */
#include "ephemeris/Mercury.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ephemeris/MercuryTerms.h"
#include "tests/ephemeris/InnerSeriesChecks.h"

using namespace inner_series;

TEST(MercuryTest, TermTables)
{
    // The Keplerian terms lead the Venus table: 17 of them fill indexes 0 to 16, from (1, 0, 0) to
    // (9, 0, 0), and the first true Venus term (-1, -2, 0) follows at index 17. The second list of
    // keys holds the terms with a power of T, here eight, all Keplerian.
    const TRoutineFacts facts[] = {
        {"MercuryVenusTerms",
         MercuryVenusTable,
         36,
         -1,
         9,
         -5,
         0,
         {"(1, 0, 0)", "(1, 0, 1)", "(1, 0, 2)", "(2, 0, 0)", "(2, 0, 1)", "(2, 0, 2)", "(3, 0, 0)",
          "(3, 0, 1)", "(4, 0, 0)", "(4, 0, 1)", "(5, 0, 0)", "(5, 0, 1)", "(6, 0, 0)", "(6, 0, 1)",
          "(7, 0, 0)", "(8, 0, 0)", "(9, 0, 0)", "(-1, -2, 0)"},
         {"(1, 0, 1)", "(1, 0, 2)", "(2, 0, 1)", "(2, 0, 2)", "(3, 0, 1)", "(4, 0, 1)", "(5, 0, 1)",
          "(6, 0, 1)"},
         {
             {0, 1, 0, 0, 259.74, 84547.39, -78342.34, 0.01, 11683.22, 21203.79},
             {1, 1, 0, 1, 2.30, 5.04, -7.52, 0.02, 138.55, -71.01},
             {2, 1, 0, 2, 0.01, -0.01, 0.01, 0.01, -0.19, -0.54},
             {3, 2, 0, 0, -549.71, 10394.44, -7955.45, 0, 2390.29, 4306.79},
             {4, 2, 0, 1, -4.77, 8.97, -1.53, 0, 28.49, -14.18},
             {5, 2, 0, 2, 0, 0, 0, 0, -0.04, -0.11},
             {6, 3, 0, 0, -234.04, 1748.74, -1212.86, 0, 535.41, 984.33},
             {16, 9, 0, 0, -0.15, 0.13, -0.11, 0, 0.10, 0.25},
             {17, -1, -2, 0, -0.17, -0.06, -0.05, 0.14, -0.06, -0.07},
             {Anywhere, 2, -5, 0, 7.19, 1.56, -0.05, 0.12, 0.06, 0.05},
             {Anywhere, 1, -2, 0, -3.51, -1.23, 0.23, -0.63, -0.05, -0.06},
             {Anywhere, 3, -5, 0, 2.77, 0.49, -0.45, 2.56, 0.40, -0.12},
             {Last, 5, -5, 0, 0.18, 0.03, -0.02, 0.12, 0.09, -0.03},
         }},
        {"MercuryEarthTerms",
         MercuryEarthTable,
         7,
         0,
         2,
         -4,
         -1,
         {},
         {},
         {
             {0, 0, -4, 0, -0.11, -0.07, -0.08, 0.11, -0.02, -0.04},
             {Anywhere, 1, -4, 0, -0.67, -0.45, 0, 0.01, -0.01, -0.01},
         }},
        {"MercuryJupiterTerms",
         MercuryJupiterTable,
         10,
         -1,
         3,
         -3,
         -1,
         // The first two terms by Jupiter read body-table entry -1.
         {"(-1, -1, 0)", "(-1, -2, 0)"},
         {},
         {
             {0, -1, -1, 0, -0.08, 0.16, 0.15, 0.08, -0.04, 0.01},
             {Anywhere, 1, -2, 0, 2.61, -1.97, 1.74, 2.32, 0.01, 0.01},
         }},
        {"MercurySaturnTerms",
         MercurySaturnTable,
         1,
         1,
         1,
         -2,
         -2,
         {},
         {},
         {
             {0, 1, -2, 0, -0.19, 0.33, 0, 0, 0, 0},
         }},
    };
    for (const TRoutineFacts& f : facts) ExpectRoutine(f);
}

TEST(MercuryTest, BodyAndPerturberTables)
{
    // One state serves both halves of the test: the body table is read from it directly, then it
    // is handed to the fill checks.
    TSeriesState prepared(-0.7);
    MercurySeriesSums(prepared);
    // Body table of M1 over -1..9; entry -1 mirrors entry 1.
    for (int k = -1; k <= 9; ++k) {
        // The range -1 to 9 is the span of I1 over the four term tables, so a term with a larger
        // multiple would need a longer table and a wider loop here.
        EXPECT_NEAR(prepared.BodyCos[k], std::cos(k * prepared.M1), 1e-12) << "entry " << k;
        // The sine is what tells a proper mirror from a plain copy: entry -1 must be minus entry
        // 1, whereas the cosines of the two are equal.
        EXPECT_NEAR(prepared.BodySin[k], std::sin(k * prepared.M1), 1e-12) << "entry " << k;
    }
    // Venus includes entry 0 because its table carries the I = 0 terms. Saturn needs -2 only, as
    // its single term is (1, -2, 0).
    const TFillCase cases[] = {
        {"MercuryVenusTerms", MercuryVenusTerms, &TSeriesState::M2, {0, -1, -2, -3, -4, -5}},
        {"MercuryEarthTerms", MercuryEarthTerms, &TSeriesState::M3, {-1, -2, -3, -4}},
        {"MercuryJupiterTerms", MercuryJupiterTerms, &TSeriesState::M5, {-1, -2, -3}},
        // Entry -2 alone, straight from the cosine and sine of 2 M6.
        {"MercurySaturnTerms", MercurySaturnTerms, &TSeriesState::M6, {-2}},
    };
    ExpectPerturberFills(prepared, cases);
}

TEST(MercuryTest, MercuryPosition)
{
    const TPositionCase cases[] = {
        // J2000.0
        {0.0, 253.78299, -3.02249, 0.466472, 5e-6, 5e-6, 5e-7},
        // JD 2415020.0
        {-1.0, 199.68264, 3.24234, 0.418344, 5e-6, 5e-6, 5e-7},
        // 2050 January 1.5
        {0.5, 124.53311, 6.78787, 0.324682, 5e-6, 5e-6, 5e-7},
    };
    // MercuryPosition already takes T first, so it is passed without an adapter.
    ExpectPositions("MercuryPosition", MercuryPosition, cases);
    ExpectRangeAndRepeatability("MercuryPosition", MercuryPosition);
}
