/*
 * Checks Saturn's series at three levels: the stored term tables against a written key list and
 * published rows, the finished positions against reference values, and the combination terms
 * against a direct evaluation of their angles. The shared helpers do the comparing for the first
 * two, so those tests mainly supply data. A wrong key or listed coefficient is reported by term
 * number, whereas a failing position shows just that some part of the sum is off.
 */
#include "ephemeris/Saturn.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ephemeris/SaturnTerms.h"
#include "tests/ephemeris/SeriesTableChecks.h"

namespace {

using namespace series_checks;

// Published rows: the first term of each routine, the Keplerian terms, the
// largest terms and all terms of SaturnNeptuneTerms.
const TRow SaturnRows[] = {
    {"SaturnJupiterTerms", 0, -1, 0, 12.0, -1.4, -13.9, 6.4, 1.2, -1.8},
    {"SaturnJupiterTerms", 1, 0, 0, -348.3, 22907.7, -52915.5, -752.2, -3266.5, 8314.4},
    {"SaturnJupiterTerms", 1, 0, 1, -225.2, -146.2, 337.7, -521.3, 79.6, 17.4},
    {"SaturnJupiterTerms", 1, 0, 2, 1.3, -1.4, 3.2, 2.9, 0.1, -0.4},
    {"SaturnJupiterTerms", 1, -1, 0, -1.0, -30.7, 108.6, -815.0, -3.6, -9.3},
    {"SaturnJupiterTerms", 2, 0, 0, 44.2, 724.0, -1464.3, -34.7, -188.7, 459.1},
    {"SaturnJupiterTerms", 2, 0, 1, -17.0, -11.3, 18.9, -28.6, 1.0, -3.7},
    {"SaturnJupiterTerms", 2, -1, 0, -3.5, -426.6, -546.5, -26.5, -1.6, -2.7},
    {"SaturnJupiterTerms", 3, 0, 0, 6.5, 30.5, -61.1, 0.4, -11.6, 28.1},
    {"SaturnJupiterTerms", 3, 0, 1, -1.2, -0.7, 1.1, -1.8, -0.2, -0.6},
    {"SaturnJupiterTerms", 4, 0, 0, 0.6, 1.4, -3.0, -0.2, -0.6, 1.6},
    {"SaturnJupiterTerms", 4, -2, 0, -821.9, -9.6, -26.0, 1873.6, -70.5, -4.4},
    {"SaturnJupiterTerms", 5, -2, 0, -2627.6, -1277.3, 117.4, -344.1, -13.8, -4.3},
    {"SaturnJupiterTerms", 5, -2, 1, 63.0, -98.6, 12.7, 6.7, 0.1, -0.2},
    {"SaturnJupiterTerms", 5, -2, 2, 1.7, 1.2, -0.2, 0.3, 0.0, 0.0},
    {"SaturnJupiterTerms", 6, -2, 0, -146.7, -73.7, 166.4, -334.3, -43.6, -46.7},
    {"SaturnJupiterTerms", 11, -4, 0, 1.6, -1.3, 3.0, 3.7, 0.8, -0.2},
    {"SaturnUranusTerms", 0, -1, 0, 1.0, 0.7, 0.4, -1.5, 0.1, 0.0},
    {"SaturnUranusTerms", 1, -3, 0, -16.4, -21.0, -2.1, 0.0, 0.4, 0.0},
    {"SaturnUranusTerms", 2, -2, 0, -4.9, -11.7, 31.5, -13.3, 0.0, -0.2},
    {"SaturnUranusTerms", 2, -3, 0, 19.1, 10.0, -22.1, 42.1, 0.1, -1.1},
    {"SaturnNeptuneTerms", 1, -1, 0, -1.3, -1.2, 2.3, -2.5, 0.0, 0.0},
    {"SaturnNeptuneTerms", 1, -2, 0, 1.0, -0.1, 0.1, 1.4, 0.0, 0.0},
    {"SaturnNeptuneTerms", 2, -2, 0, 1.1, -0.1, 0.2, 3.3, 0.0, 0.0},
};

TEST(SaturnTest, TermTables)
{
    // The list is order-sensitive, because a term with IT above 0 builds on the term before it.
    // For example "+1: +1, 0 (T, T^2), -1, -2" expands to six keys: (1, 1, 0), (1, 0, 0), (1, 0,
    // 1), (1, 0, 2), (1, -1, 0) and (1, -2, 0).
    ExpectKeys("SaturnJupiterTerms", SaturnJupiterTable,
               "0: -1, -2; +1: +1, 0 (T, T^2), -1, -2; +2: +1, 0 (T), -1 (T), -2, -3; "
               "+3: 0 (T), -1 (T), -2 (T), -3; +4: 0, -1, -2 (T), -3, -4; "
               "+5: -2 (T, T^2), -3, -4, -5; +6: -2 (T), -3, -4, -5, -6; "
               "+7: -2 (T), -3, -4, -5, -6; +8: -2, -3, -4; +9: -4 (T); +10: -4 (T); +11: -4");
    ExpectKeys("SaturnUranusTerms", SaturnUranusTable,
               "0: -1, -2, -3; +1: -1, -2, -3; +2: -1, -2, -3, -4; +3: -2, -3, -4, -5");
    ExpectKeys("SaturnNeptuneTerms", SaturnNeptuneTable, "+1: -1, -2; +2: -2");

    // These counts do not depend on the key lists, so a term dropped from both a table and its
    // list is still noticed.
    EXPECT_EQ(SaturnJupiterTable.size(), 54u);
    EXPECT_EQ(SaturnUranusTable.size(), 14u);
    EXPECT_EQ(SaturnNeptuneTable.size(), 3u);
    // Only SaturnJupiterTerms uses a positive multiple of its perturber.
    int positive = 0;
    // The comparison adds 1 or 0. The two hits are the +1 entries under I1 = 1 and I1 = 2.
    for (const TSeriesTerm& t : SaturnJupiterTable) positive += t.I > 0;
    EXPECT_EQ(positive, 2);

    // SaturnRows serves all three tables: rows with another routine name are skipped. The search
    // resumes behind the last match, so the rows of one routine must stay in table order.
    ExpectRows("SaturnJupiterTerms", SaturnJupiterTable, SaturnRows);
    ExpectRows("SaturnUranusTerms", SaturnUranusTable, SaturnRows);
    ExpectRows("SaturnNeptuneTerms", SaturnNeptuneTable, SaturnRows);
}

TEST(SaturnTest, SaturnPosition)
{
    // The tolerance 5e-6 is half a unit of the fifth decimal, the last one given. T counts
    // centuries of 36525 days, which puts JD 2415020.0 at -1.
    const TPositionCase cases[] = {
        // J2000.0: the terms with powers of T add nothing.
        {0.0, 45.72153, -2.30323, 9.18383, 5e-6, 5e-6, 5e-6},
        // JD 2415020.0.
        {-1.0, 266.49895, 1.10434, 10.06685, 5e-6, 5e-6, 5e-6},
    };
    ExpectPositions("SaturnPosition", SaturnPosition, cases);

    // Far from J2000.0 on both sides the longitude stays in 0..360.
    for (double T : {-2.5, -7.0, -15.3, -40.0, 3.7}) {
        double L, B, R;
        SaturnPosition(T, L, B, R);
        EXPECT_TRUE(L >= 0.0 && L < 360.0) << "T=" << T << " L=" << L;
        // No reference values exist here for these times, so latitude and distance are merely held
        // to broad bands that a runaway term would leave.
        EXPECT_TRUE(B > -3.0 && B < 3.0) << "T=" << T << " B=" << B;
        EXPECT_TRUE(R > 8.9 && R < 10.2) << "T=" << T << " R=" << R;
    }
}

// The three combination terms take PHI = -2 M5 + 5 M6 - 3 M7, PHI + M6 and
// PHI + 2 M6, the latter two by the recurrence with the body table.
TEST(SaturnTest, CombinationTermsUseTheirThreeAngles)
{
    for (double T : {0.0, -1.0, 0.74}) {
        // A new state for each T keeps the sums of one pass out of the next.
        TSeriesState s(T);
        s.M5 = SeriesArgument(JupiterMeanAnomaly, T);
        s.M6 = SeriesArgument(SaturnMeanAnomaly, T);
        s.M7 = SeriesArgument(UranusMeanAnomalyOfJupiterAndSaturn, T);
        // The mean anomalies and this table have to be in place before the combination terms are
        // added, since the second and third angle are reached through its multiples of M6.
        FillBodyTable(s, s.M6, 0, 11);
        SaturnCombinationTerms(s);

        // The expected values call cos and sin on the full angles, so they do not share the
        // recurrence under test.
        const double phi = -2 * s.M5 + 5 * s.M6 - 3 * s.M7;
        const double x0 = std::cos(phi), y0 = std::sin(phi);
        const double x1 = std::cos(phi + s.M6), y1 = std::sin(phi + s.M6);
        const double x2 = std::cos(phi + 2 * s.M6), y2 = std::sin(phi + 2 * s.M6);
        // The middle angle alone has coefficients that vary with T: at T = -1 they are 3.1 and
        // 28.2, at T = 0 the plain 2.4 and 27.8.
        const double DL = -0.8 * x0 - 0.1 * y0 + (2.4 - 0.7 * T) * x1 + (27.8 - 0.4 * T) * y1 +
                          0.1 * x2 + 1.6 * y2;
        const double DR = -0.2 * x0 + 1.8 * y0 + 2.1 * x1 - 0.2 * y1 - 3.6 * x2 + 0.3 * y2;
        const double DB = 0.3 * x0 + 0.5 * y0 - 0.2 * x2 + 0.6 * y2;
        EXPECT_NEAR(s.DL, DL, 1e-12) << "T=" << T;
        EXPECT_NEAR(s.DR, DR, 1e-12) << "T=" << T;
        EXPECT_NEAR(s.DB, DB, 1e-12) << "T=" << T;
    }
}

}  // namespace
