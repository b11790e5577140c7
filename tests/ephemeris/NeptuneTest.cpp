/*
 * Checks Neptune's series through its term tables, its positions and one term taken alone. The
 * tables are compared by their sequence of keys, their length and selected coefficients. The last
 * test builds a TSeriesState by hand instead of calling a summing routine, so it must set the mean
 * anomalies, then fill both tables of multiples, and only then add terms.
 */
#include "ephemeris/Neptune.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "ephemeris/NeptuneTerms.h"
#include "tests/ephemeris/SeriesTableChecks.h"

namespace {

using namespace series_checks;

// Published rows: the first term of each routine, every Keplerian term, the
// radius-only (1, 0) terms and the largest terms.
const TRow NeptuneRows[] = {
    {"NeptuneJupiterTerms", 0, -1, 0, 0.1, 0.1, -3.0, 1.8, -0.3, -0.3},
    {"NeptuneJupiterTerms", 1, 0, 0, 0.0, 0.0, -15.9, 9.0, 0.0, 0.0},
    {"NeptuneJupiterTerms", 1, -1, 0, -17.6, -29.3, 416.1, -250.0, 0.0, 0.0},
    {"NeptuneSaturnTerms", 0, -1, 0, -0.1, 0.0, 0.2, -1.8, -0.1, -0.5},
    {"NeptuneSaturnTerms", 1, 0, 0, 0.0, 0.0, -8.3, -10.4, 0.0, 0.0},
    {"NeptuneSaturnTerms", 1, -1, 0, 13.6, -12.7, 187.5, 201.1, 0.0, 0.0},
    {"NeptuneUranusTerms", 1, 0, 0, 32.3, 3549.5, -25880.2, 235.8, -6360.5, 374.0},
    {"NeptuneUranusTerms", 1, 0, 1, 31.2, 34.4, -251.4, 227.4, 34.9, 29.3},
    {"NeptuneUranusTerms", 1, 0, 2, -1.4, 3.9, -28.6, -10.1, 0.0, -0.9},
    {"NeptuneUranusTerms", 2, 0, 0, 6.1, 68.0, -111.4, 2.0, -54.7, 3.7},
    {"NeptuneUranusTerms", 2, 0, 1, 0.8, -0.2, -2.1, 2.0, -0.2, 0.8},
    {"NeptuneUranusTerms", 3, 0, 0, 0.1, 1.0, -0.7, 0.0, -0.8, 0.1},
    {"NeptuneUranusTerms", 0, -1, 0, -0.1, -0.3, -3.6, 0.0, 0.0, 0.0},
    {"NeptuneUranusTerms", 1, 0, 0, 0.0, 0.0, 5.5, -6.9, 0.1, 0.0},
    {"NeptuneUranusTerms", 1, -1, 0, -2.2, -1.6, -116.3, 163.6, 0.0, -0.1},
    {"NeptuneUranusTerms", 2, -2, 0, 8.6, -2.9, -33.4, -97.0, 0.2, 0.1},
    {"NeptuneUranusTerms", 3, -2, 0, -4.6, 9.3, 38.2, 19.8, 0.1, 0.1},
};

TEST(NeptuneTest, TermTables)
{
    // In the key strings the number before a colon is I1 and those after it are the values of I; T
    // and T^2 in brackets stand for further terms with those powers.
    ExpectKeys("NeptuneJupiterTerms", NeptuneJupiterTable, "0: -1; +1: 0, -1, -2; +2: -1");
    ExpectKeys("NeptuneSaturnTerms", NeptuneSaturnTable, "0: -1; +1: 0, -1, -2; +2: -1, -2");
    ExpectKeys("NeptuneUranusTerms", NeptuneUranusTable,
               "+1: 0 (T, T^2); +2: 0 (T); +3: 0; 0: -1; +1: 0, -1, -2; +2: -1, -2; "
               "+3: -1, -2, -3; +4: -2, -3, -4; +5: -3, -4, -5; +6: -4, -5, -6");

    // The lengths follow from the keys. For Uranus the six Keplerian terms, one term with I1 = 0,
    // and then 3 + 2 + 3 + 3 + 3 + 3 for I1 = 1 to 6 make 24.
    EXPECT_EQ(NeptuneJupiterTable.size(), 5u);
    EXPECT_EQ(NeptuneSaturnTable.size(), 6u);
    EXPECT_EQ(NeptuneUranusTable.size(), 24u);

    // All three calls share one list, whose first column names the routine a row belongs to. The
    // Uranus rows contain (1, 0, 0) twice with different coefficients, so a key alone does not
    // identify a term.
    ExpectRows("NeptuneJupiterTerms", NeptuneJupiterTable, NeptuneRows);
    ExpectRows("NeptuneSaturnTerms", NeptuneSaturnTable, NeptuneRows);
    ExpectRows("NeptuneUranusTerms", NeptuneUranusTable, NeptuneRows);
}

TEST(NeptuneTest, NeptunePosition)
{
    const TPositionCase cases[] = {
        {0.0, 303.93296, 0.24171, 30.12028, 5e-6, 5e-6, 5e-6},
        {-1.0, 85.69302, -1.25820, 29.87080, 5e-6, 5e-6, 5e-6},
    };
    ExpectPositions("NeptunePosition", NeptunePosition, cases);

    // Moments far from J2000.0, mostly before it, where the mean longitude has gone through
    // negative revolutions. L must still be brought into 0 to 360, with 360 itself excluded.
    for (double T : {-2.5, -7.0, -15.3, -40.0, 3.7}) {
        double L, B, R;
        NeptunePosition(T, L, B, R);
        EXPECT_TRUE(L >= 0.0 && L < 360.0) << "T=" << T << " L=" << L;
        EXPECT_TRUE(B > -2.0 && B < 2.0) << "T=" << T << " B=" << B;
        EXPECT_TRUE(R > 29.6 && R < 30.6) << "T=" << T << " R=" << R;
    }
}

// The second (1, 0) term of NeptuneUranusTerms, behind its (0, -1) term, is
// added by itself: 5.5 cos M8 - 6.9 sin M8 to DR, 0.1 cos M8 to DB and
// nothing to DL, on top of the Keplerian (1, 0) term.
TEST(NeptuneTest, SecondEquationOfCentreTermAddsRadiusAndLatitudeOnly)
{
    const double T = 0.83;
    TSeriesState s(T);
    s.M7 = SeriesArgument(0.3965358, 1.1902851, T);
    s.M8 = SeriesArgument(NeptuneMeanAnomaly, T);
    FillBodyTable(s, s.M8, 0, 6);
    SetPerturberEntryZero(s);
    FillPerturberTable(s, s.M7, 6);

    // Index 7 comes after the six Keplerian terms and (0, -1, 0), which take indexes 0 to 6.
    const TSeriesTerm& second = NeptuneUranusTable[7];
    ASSERT_TRUE(second.I1 == 1 && second.I == 0 && second.IT == 0);
    // Adds those first seven terms, so the term under test meets sums that are already in use.
    AddSeriesTerms(s, std::span(NeptuneUranusTable).first(7));
    const double dl = s.DL, dr = s.DR, db = s.DB;
    AddSeriesTerm(s, second);
    // Exact equality holds because both DL coefficients are zero and adding zero leaves the sum as
    // it was.
    EXPECT_EQ(s.DL, dl);
    // With I = 0 the perturber's factor is cos 0 = 1 and sin 0 = 0, so M7 drops out and only M8
    // remains.
    EXPECT_NEAR(s.DR - dr, 5.5 * std::cos(s.M8) - 6.9 * std::sin(s.M8), 1e-12);
    EXPECT_NEAR(s.DB - db, 0.1 * std::cos(s.M8), 1e-12);
}

}  // namespace
