/*
 * Checks Jupiter's series in three stages: the term tables as plain data, the tables of multiples
 * that the term routines fill, and the sums and positions that come out at the end. The expected
 * values are listed here, and the helpers of InnerSeriesChecks.h do most of the comparing. The two
 * later tests run JupiterSeriesSums on a new TSeriesState before they look at it.
 */
#include "ephemeris/Jupiter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ephemeris/JupiterTerms.h"
#include "tests/ephemeris/InnerSeriesChecks.h"

using namespace inner_series;

namespace {
// JupiterPosition takes its outputs first and T last. The shared position checks are handed a
// function with T in front, so this adapter only reorders the arguments.
void JupiterAtT(double T, double& L, double& B, double& R)
{
    JupiterPosition(L, B, R, T);
}
}  // namespace

TEST(JupiterTest, TermTables)
{
    const TRoutineFacts facts[] = {
        {"JupiterSaturnTerms",
         JupiterSaturnTable,
         48,
         -1,
         5,
         -10,
         0,
         {"(-1, -1, 0)"},
         {"(1, 0, 1)", "(1, 0, 2)", "(1, -2, 1)", "(1, -5, 1)", "(2, 0, 1)", "(2, -3, 1)",
          "(2, -5, 1)", "(2, -5, 2)", "(3, -5, 1)", "(4, -10, 1)"},
         {
             {0, -1, -1, 0, -0.2, 1.4, 2.0, 0.6, 0.1, -0.2},
             {Anywhere, 1, 0, 0, -113.1, 19998.6, -25208.2, -142.2, -4670.7, 288.9},
             {Anywhere, 1, 0, 1, -76.1, 66.9, -84.2, -95.8, 21.6, 29.4},
             {Anywhere, 2, 0, 0, -3.4, 632.0, -610.6, -6.5, -226.8, 12.7},
             {Anywhere, 2, -5, 0, 1066.2, -518.3, -1.3, -23.9, 1.8, -0.3},
             {Anywhere, 2, -5, 1, -25.4, -40.3, -0.9, 0.3, 0.0, 0.0},
             {Anywhere, 2, -5, 2, -0.7, 0.5, 0.0, 0.0, 0.0, 0.0},
             {Anywhere, 2, -2, 0, -76.4, -185.1, 260.2, -108.0, 1.6, 0.0},
             {Anywhere, 3, -5, 0, 68.5, 134.3, -166.9, 86.5, 7.1, 15.2},
             {Last, 5, -10, 0, 2.5, -2.2, 2.8, 3.1, 0.1, -0.2},
         }},
        {"JupiterUranusTerms",
         JupiterUranusTable,
         2,
         1,
         1,
         -2,
         -1,
         {},
         {},
         {
             {0, 1, -1, 0, 0.4, 0.9, 0.0, 0.0, 0.0, 0.0},
             {Last, 1, -2, 0, 0.4, 0.4, -0.4, 0.3, 0.0, 0.0},
         }},
    };
    for (const TRoutineFacts& f : facts) ExpectRoutine(f);

    // The Keplerian terms (I = 0) stand among the Saturn terms in their place by I1.
    std::vector<std::string> keplerian;
    // Collected in table order, so the comparison below catches a moved term as well as a missing
    // or extra one.
    for (const TSeriesTerm& t : JupiterSaturnTable)
        if (t.I == 0) keplerian.push_back(Key(t));
    const std::vector<std::string> expected = {"(1, 0, 0)", "(1, 0, 1)", "(1, 0, 2)", "(2, 0, 0)",
                                               "(2, 0, 1)", "(3, 0, 0)", "(4, 0, 0)"};
    EXPECT_EQ(keplerian, expected);
}

TEST(JupiterTest, PerturberTables)
{
    TSeriesState prepared(1.2);
    JupiterSeriesSums(prepared);
    const TFillCase cases[] = {
        {"JupiterSaturnTerms",
         JupiterSaturnTerms,
         &TSeriesState::M6,
         {0, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10}},
        {"JupiterUranusTerms", JupiterUranusTerms, &TSeriesState::M7, {-1, -2}},
        // The combination terms keep their cosine and sine to themselves.
        {"JupiterCombinationTerms", JupiterCombinationTerms, &TSeriesState::M5, {}},
    };
    ExpectPerturberFills(prepared, cases);

    // ... and leave U and V of the state untouched.
    TSeriesState s = prepared;
    // Compared exactly below, since an untouched value has no rounding to allow for.
    const double U = s.U, V = s.V;
    JupiterCombinationTerms(s);
    EXPECT_EQ(s.U, U);
    EXPECT_EQ(s.V, V);
}

TEST(JupiterTest, JupiterPosition)
{
    // Sums at J2000.0 after the three routines.
    TSeriesState s(0.0);
    JupiterSeriesSums(s);
    EXPECT_NEAR(s.DL, 6993.974, 5e-4);
    EXPECT_NEAR(s.DR, -24347.579, 5e-4);
    EXPECT_NEAR(s.DB, -4456.183, 5e-4);

    // Each row gives T, then L, B and R, then their tolerances, half a unit of the last digit
    // given. T counts Julian centuries from J2000.0: 2451545 - 36525 = 2415020 gives T = -1.
    const TPositionCase cases[] = {
        // J2000.0
        {0.0, 36.29483, -1.17469, 4.965397, 5e-6, 5e-6, 5e-7},
        // JD 2415020.0
        {-1.0, 234.49775, 0.92495, 5.385029, 5e-6, 5e-6, 5e-7},
    };
    ExpectPositions("JupiterPosition", JupiterAtT, cases);
    ExpectRangeAndRepeatability("JupiterPosition", JupiterAtT);
}
