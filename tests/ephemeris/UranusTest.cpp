#include "ephemeris/Uranus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "ephemeris/UranusTerms.h"
#include "tests/ephemeris/SeriesTableChecks.h"

namespace {

using namespace series_checks;

// Published rows: the first term of each routine, every Keplerian term, the
// largest terms and all nine combination terms.
const TRow UranusRows[] = {
    {"UranusJupiterTerms", -1, -1, 0, 0.0, 0.0, -0.1, 1.7, -0.1, 0.0},
    {"UranusJupiterTerms", 1, -1, 0, -21.2, 48.7, -455.5, -198.8, 0.0, 0.0},
    {"UranusSaturnTerms", 0, -1, 0, 1.4, -0.5, -6.4, 9.0, -0.4, -0.8},
    {"UranusSaturnTerms", 1, -1, 0, -18.6, -12.6, 36.7, -336.8, 1.0, 0.3},
    {"UranusSaturnTerms", 2, -1, 0, 20.0, -141.6, -587.1, -107.0, 3.1, -0.8},
    {"UranusSaturnTerms", 2, -1, 1, 1.0, 1.4, 5.8, -4.0, 0.0, 0.0},
    {"UranusSaturnTerms", 3, -1, 0, 75.3, -100.9, 128.9, 77.5, -0.8, 0.1},
    {"UranusNeptuneTerms", 1, 0, 0, -78.1, 19518.1, -90718.2, -334.7, 2759.5, -311.9},
    {"UranusNeptuneTerms", 1, 0, 1, -81.6, 107.7, -497.4, -379.5, -2.8, -43.7},
    {"UranusNeptuneTerms", 1, 0, 2, -6.6, -3.1, 14.4, -30.6, -0.4, -0.5},
    {"UranusNeptuneTerms", 1, 0, 3, 0.0, -0.5, 2.4, 0.0, 0.0, 0.0},
    {"UranusNeptuneTerms", 2, 0, 0, -2.4, 586.1, -2145.2, -15.3, 130.6, -14.3},
    {"UranusNeptuneTerms", 2, 0, 1, -4.5, 6.6, -24.2, -17.8, 0.7, -1.6},
    {"UranusNeptuneTerms", 2, 0, 2, -0.4, 0.0, 0.1, -1.4, 0.0, 0.0},
    {"UranusNeptuneTerms", 3, 0, 0, 0.0, 24.5, -76.2, -0.6, 7.0, -0.7},
    {"UranusNeptuneTerms", 3, 0, 1, -0.2, 0.4, -1.4, -0.8, 0.1, -0.1},
    {"UranusNeptuneTerms", 4, 0, 0, 0.0, 1.1, -3.0, 0.1, 0.4, 0.0},
    {"UranusNeptuneTerms", -1, -1, 0, -0.2, 0.2, 0.7, 0.7, -0.1, 0.0},
    {"UranusNeptuneTerms", 1, -1, 0, -28.4, 20.3, -51.4, -72.0, 0.0, 0.0},
    {"UranusNeptuneTerms", 2, -2, 0, 29.4, 10.2, -29.0, 83.2, 0.0, 0.0},
    {"UranusNeptuneTerms", 3, -3, 0, 4.4, 14.6, -84.3, 25.2, 0.1, -0.1},
    {"UranusCombinationTerms", -2, -4, 0, -0.7, 0.4, -1.5, -2.5, 0.0, 0.0},
    {"UranusCombinationTerms", -1, -4, 0, -0.1, -0.1, -2.2, 1.0, 0.0, 0.0},
    {"UranusCombinationTerms", 1, -5, 0, 0.1, -0.4, 1.4, 0.2, 0.0, 0.0},
    {"UranusCombinationTerms", 1, -6, 0, 0.4, 0.5, -0.8, -0.8, 0.0, 0.0},
    {"UranusCombinationTerms", 2, -6, 0, 5.7, 6.3, 28.5, -25.5, 0.0, 0.0},
    {"UranusCombinationTerms", 2, -6, 1, 0.1, -0.2, -1.1, -0.6, 0.0, 0.0},
    {"UranusCombinationTerms", 3, -6, 0, -1.4, 29.2, -11.4, 1.1, 0.0, 0.0},
    {"UranusCombinationTerms", 3, -6, 1, 0.8, -0.4, 0.2, 0.3, 0.0, 0.0},
    {"UranusCombinationTerms", 4, -6, 0, 0.0, 1.3, -6.0, -0.1, 0.0, 0.0},
};

// A state as UranusPosition prepares it at T: arguments and body table.
TSeriesState PreparedState(double T)
{
    TSeriesState s(T);
    s.M5 = SeriesArgument(0.0564472, 8.4302889, T);
    s.M6 = SeriesArgument(0.8829611, 3.3947583, T);
    s.M7 = SeriesArgument(UranusMeanAnomaly, T);
    s.M8 = SeriesArgument(0.7216833, 0.6068528, T);
    FillBodyTable(s, s.M7, -2, 7);
    return s;
}

TEST(UranusTest, TermTables)
{
    ExpectKeys("UranusJupiterTerms", UranusJupiterTable,
               "-1: -1; 0: -1; +1: -1, -2; +2: -1, -2; +3: -1");
    ExpectKeys("UranusSaturnTerms", UranusSaturnTable,
               "0: -1; +1: -1, -2; +2: -1 (T), -2; +3: -1 (T), -2, -3; +4: -1, -2, -3, -4; "
               "+5: -1, -2, -3, -4; +6: -2");
    ExpectKeys("UranusNeptuneTerms", UranusNeptuneTable,
               "+1: 0 (T, T^2, T^3); +2: 0 (T, T^2); +3: 0 (T); +4: 0; -1: -1; 0: -1; "
               "+1: -1, -2, -3; +2: -1, -2, -3, -4; +3: -2, -3, -4, -5; +4: -3, -4, -5, -6; "
               "+5: -4, -5, -6, -7; +6: -6, -7; +7: -7, -8");
    ExpectKeys("UranusCombinationTerms", UranusCombinationTable,
               "-2: -4; -1: -4; +1: -5, -6; +2: -6 (T); +3: -6 (T); +4: -6");

    EXPECT_EQ(UranusJupiterTable.size(), 7u);
    EXPECT_EQ(UranusSaturnTable.size(), 19u);
    EXPECT_EQ(UranusNeptuneTable.size(), 35u);
    EXPECT_EQ(UranusCombinationTable.size(), 9u);

    ExpectRows("UranusJupiterTerms", UranusJupiterTable, UranusRows);
    ExpectRows("UranusSaturnTerms", UranusSaturnTable, UranusRows);
    ExpectRows("UranusNeptuneTerms", UranusNeptuneTable, UranusRows);
    ExpectRows("UranusCombinationTerms", UranusCombinationTable, UranusRows);
}

TEST(UranusTest, UranusPosition)
{
    const TPositionCase cases[] = {
        {0.0, 316.41699, -0.68477, 19.92407, 5e-6, 5e-6, 5e-6},
        {-1.0, 248.65035, 0.06632, 18.99286, 5e-6, 5e-6, 5e-6},
    };
    ExpectPositions("UranusPosition", UranusPosition, cases);

    for (double T : {-2.5, -7.0, -15.3, -40.0, 3.7}) {
        double L, B, R;
        UranusPosition(T, L, B, R);
        EXPECT_TRUE(L >= 0.0 && L < 360.0) << "T=" << T << " L=" << L;
        EXPECT_TRUE(B > -1.0 && B < 1.0) << "T=" << T << " B=" << B;
        EXPECT_TRUE(R > 18.2 && R < 20.2) << "T=" << T << " R=" << R;
    }
}

// The Keplerian terms of UranusNeptuneTerms read perturber entry 0, which
// only UranusJupiterTerms sets: it still holds (1, 0) when they run.
TEST(UranusTest, KeplerianTermsReadEntryZeroSetByJupiterTerms)
{
    TSeriesState s = PreparedState(0.37);
    s.PertCos[0] = 0.25;  // anything but (1, 0) before the first routine
    s.PertSin[0] = 0.75;
    UranusJupiterTerms(s);
    UranusSaturnTerms(s);
    EXPECT_EQ(s.PertCos[0], 1.0);
    EXPECT_EQ(s.PertSin[0], 0.0);

    // With the table as these routines leave it, the first ten terms of
    // UranusNeptuneTerms (entries 0 only) depend on M7 alone.
    TSeriesState k = s;
    k.DL = k.DR = k.DB = 0.0;
    AddSeriesTerms(k, std::span(UranusNeptuneTable).first(10));
    double DL = 0, DR = 0, DB = 0, c = 0, sn = 0;
    for (const TSeriesTerm& t : std::span(UranusNeptuneTable).first(10)) {
        ASSERT_EQ(t.I, 0);
        if (t.IT == 0) {
            c = std::cos(t.I1 * s.M7);
            sn = std::sin(t.I1 * s.M7);
        } else {
            c *= s.T;
            sn *= s.T;
        }
        DL += t.DLC * c + t.DLS * sn;
        DR += t.DRC * c + t.DRS * sn;
        DB += t.DBC * c + t.DBS * sn;
    }
    EXPECT_NEAR(k.DL, DL, 1e-9);
    EXPECT_NEAR(k.DR, DR, 1e-9);
    EXPECT_NEAR(k.DB, DB, 1e-9);
}

// The T cubed term stands behind the (1, 0) terms with IT 0, 1 and 2: at
// T = 2 it adds 8 (-0.5 sin M7) to DL and 8 (2.4 cos M7) to DR.
TEST(UranusTest, CubedTermFollowsItsKeplerianTerms)
{
    TSeriesState s = PreparedState(2.0);
    SetPerturberEntryZero(s);
    AddSeriesTerms(s, std::span(UranusNeptuneTable).first(3));
    s.DL = s.DR = s.DB = 0.0;  // keep only what the fourth term adds
    AddSeriesTerm(s, UranusNeptuneTable[3]);
    EXPECT_NEAR(s.DL, 8 * (-0.5 * std::sin(s.M7)), 1e-12);
    EXPECT_NEAR(s.DR, 8 * (2.4 * std::cos(s.M7)), 1e-12);
    EXPECT_EQ(s.DB, 0.0);
}

// The combination terms take I1 M7 plus the angle held in entry I:
// entry -4 holds 2 M5 - 4 M6, entries -5 and -6 that angle minus M6, 2 M6.
TEST(UranusTest, CombinationTermsUseCombinationAngles)
{
    TSeriesState s = PreparedState(0.62);
    UranusCombinationTerms(s);
    const double base = 2 * s.M5 - 4 * s.M6;
    const struct {
        int entry;
        double angle;
    } entries[] = {{-1, -s.M6}, {-4, base}, {-5, base - s.M6}, {-6, base - 2 * s.M6}};
    for (const auto& e : entries) {
        EXPECT_NEAR(s.PertCos[e.entry], std::cos(e.angle), 1e-13) << "entry " << e.entry;
        EXPECT_NEAR(s.PertSin[e.entry], std::sin(e.angle), 1e-13) << "entry " << e.entry;
    }
    // The sums are those of the nine terms at I1 M7 + the angle of entry I.
    double DL = 0, DR = 0;
    double c = 0, sn = 0;
    for (const TSeriesTerm& t : UranusCombinationTable) {
        if (t.IT == 0) {
            const double angle = t.I1 * s.M7 + (t.I == -4   ? base
                                                : t.I == -5 ? base - s.M6
                                                            : base - 2 * s.M6);
            c = std::cos(angle);
            sn = std::sin(angle);
        } else {
            c *= s.T;
            sn *= s.T;
        }
        DL += t.DLC * c + t.DLS * sn;
        DR += t.DRC * c + t.DRS * sn;
    }
    EXPECT_NEAR(s.DL, DL, 1e-12);
    EXPECT_NEAR(s.DR, DR, 1e-12);
    EXPECT_EQ(s.DB, 0.0);
}

}  // namespace
