/*
 * Checks the Mars series from its four perturber tables up to the finished position. The tables
 * are compared as data first, then the entries each routine fills for its perturber, then the
 * running sums and the positions. Unlike the tables, the sums depend on the order of calls,
 * because MarsLongPeriodTerms adds to the state that MarsSeriesSums leaves.
 */
#include "ephemeris/Mars.h"

#include <gtest/gtest.h>

#include "ephemeris/MarsTerms.h"
#include "tests/ephemeris/InnerSeriesChecks.h"

using namespace inner_series;

namespace {
// Puts T first for the shared checks, as MarsPosition expects it after the three outputs.
void MarsAtT(double T, double& L, double& B, double& R)
{
    MarsPosition(L, B, R, T);
}
}  // namespace

TEST(MarsTest, TermTables)
{
    // A row with a number must stand at that index, one marked Last at the end, and one marked
    // Anywhere is tied to no place. In the Earth table index 12 is (-1, -1, 0), the thirteenth and
    // last of the leading keys, so the two lists confirm each other.
    const TRoutineFacts facts[] = {
        {"MarsVenusTerms",
         MarsVenusTable,
         12,
         0,
         7,
         -2,
         -1,
         {},
         {},
         {
             {0, 0, -1, 0, -0.01, -0.03, 0.10, -0.04, 0.00, 0.00},
             {Anywhere, 3, -1, 0, 3.41, 5.38, 1.87, -1.15, 0.01, -0.01},
         }},
        {"MarsEarthTerms",
         MarsEarthTable,
         53,
         -1,
         16,
         -9,
         0,
         // The 12 Keplerian terms, then the first term by the Earth.
         {"(1, 0, 0)", "(1, 0, 1)", "(1, 0, 2)", "(2, 0, 0)", "(2, 0, 1)", "(2, 0, 2)", "(3, 0, 0)",
          "(3, 0, 1)", "(4, 0, 0)", "(4, 0, 1)", "(5, 0, 0)", "(6, 0, 0)", "(-1, -1, 0)"},
         {"(1, 0, 1)", "(1, 0, 2)", "(2, 0, 1)", "(2, 0, 2)", "(3, 0, 1)", "(4, 0, 1)"},
         {
             {0, 1, 0, 0, -5.32, 38481.97, -141856.04, 0.40, -6321.67, 1876.89},
             {1, 1, 0, 1, -1.12, 37.98, -138.67, -2.93, 37.28, 117.48},
             {2, 1, 0, 2, -0.32, -0.03, 0.12, -1.19, 1.04, -0.40},
             {3, 2, 0, 0, 28.28, 2285.80, -6608.37, 0.00, -589.35, 174.81},
             {12, -1, -1, 0, 0.09, 0.06, 0.14, -0.22, 0.02, -0.02},
             {Anywhere, 2, -1, 0, 13.08, 4.89, -4.53, 10.01, -0.05, 0.13},
             {Anywhere, 1, -1, 0, 7.00, 4.92, 13.93, -20.48, 0.08, -0.13},
             {Anywhere, 3, -2, 0, -6.85, 2.68, 8.38, 21.42, 0.00, 0.03},
             {Last, 16, -9, 0, 0.03, -0.06, -0.25, -0.11, 0.00, 0.00},
         }},
        {"MarsJupiterTerms",
         MarsJupiterTable,
         29,
         -2,
         5,
         -5,
         -1,
         {},
         {},
         {
             {0, -2, -1, 0, 0.05, 0.03, 0.08, -0.14, 0.01, -0.01},
             {Anywhere, 1, -1, 0, 16.67, -19.15, 61.00, 53.36, -0.06, -0.07},
             {Anywhere, 1, -2, 0, -21.64, 3.18, -7.77, -54.64, -0.31, 0.50},
             {Anywhere, 2, -2, 0, -15.69, 3.31, -15.70, -73.17, -0.17, -0.25},
         }},
        {"MarsSaturnTerms",
         MarsSaturnTable,
         12,
         -1,
         3,
         -4,
         -1,
         {},
         {},
         {
             {0, -1, -1, 0, 0.03, 0.13, 0.48, -0.13, 0.02, 0.00},
             {Anywhere, 1, -2, 0, 1.49, -0.95, 3.07, 4.83, 0.04, -0.05},
         }},
    };
    for (const TRoutineFacts& f : facts) ExpectRoutine(f);
}

TEST(MarsTest, PerturberTables)
{
    // The sums run first, so that the routines below start from a state with its arguments and
    // tables already set.
    TSeriesState prepared(-0.4);
    MarsSeriesSums(prepared);
    // Entry 0 is listed with Venus, although the Venus terms use only I = -1 and -2. The terms
    // that need it are the Keplerian ones in the Earth table, whose own list starts at -1. Moving
    // either routine or its entry 0 therefore affects the other.
    const TFillCase cases[] = {
        {"MarsVenusTerms", MarsVenusTerms, &TSeriesState::M2, {0, -1, -2}},
        {"MarsEarthTerms", MarsEarthTerms, &TSeriesState::M3, {-1, -2, -3, -4, -5, -6, -7, -8, -9}},
        {"MarsJupiterTerms", MarsJupiterTerms, &TSeriesState::M5, {-1, -2, -3, -4, -5}},
        {"MarsSaturnTerms", MarsSaturnTerms, &TSeriesState::M6, {-1, -2, -3, -4}},
    };
    ExpectPerturberFills(prepared, cases);
}

TEST(MarsTest, MarsPosition)
{
    // Sums at J2000.0 after the four perturber routines, then after the long-period terms and
    // the secular correction.
    TSeriesState s(0.0);
    // DL, DR and DB have to be read before the next routine runs, because it works on the same
    // state.
    MarsSeriesSums(s);
    EXPECT_NEAR(s.DL, 14403.163, 5e-4);
    EXPECT_NEAR(s.DR, -139131.087, 5e-4);
    EXPECT_NEAR(s.DB, -5706.796, 5e-4);
    // Raises DL by 14451.383 - 14403.163 = 48.220 at T = 0. Running it a second time on this state
    // would be expected to break the check below.
    MarsLongPeriodTerms(s);
    EXPECT_NEAR(s.DL, 14451.383, 5e-4);

    // At T = 0 the terms with a power of T vanish, so the row at T = -1 is the one that brings
    // them into the position.
    const TPositionCase cases[] = {
        // J2000.0
        {0.0, 359.44746, -1.41958, 1.391204, 5e-6, 5e-6, 5e-7},
        // JD 2415020.0
        {-1.0, 286.14653, -1.55825, 1.421873, 5e-6, 5e-6, 5e-7},
    };
    ExpectPositions("MarsPosition", MarsAtT, cases);
    ExpectRangeAndRepeatability("MarsPosition", MarsAtT);
}
