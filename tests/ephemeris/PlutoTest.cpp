#include "ephemeris/Pluto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <string>

#include "ephemeris/PlutoTerms.h"
#include "tests/ephemeris/SeriesTableChecks.h"

namespace {

using namespace series_checks;

struct TPlutoRow {
    const char* routine;
    int I1, I;
    double DLC, DLS, DRC, DRS, DBC, DBS;
};

// Published rows: the Keplerian terms of the first, second and sixth
// multiple, the largest and the last term of each routine.
const TPlutoRow PlutoRows[] = {
    {"PlutoJupiterTerms", 1, 0, 0.06, 100924.08, -960396.0, 15965.1, 51987.68, -24288.76},
    {"PlutoJupiterTerms", 2, 0, 3274.74, 17835.12, -118252.2, 3632.4, 12687.49, -6049.72},
    {"PlutoJupiterTerms", 6, 0, 138.41, 110.91, -308.8, -55.3, 109.52, -93.82},
    {"PlutoJupiterTerms", 1, -1, 10.79, 23.13, -390.4, 236.4, -0.33, 0.86},
    {"PlutoJupiterTerms", 0, -2, -0.04, -0.07, 2.6, -1.5, 0.07, -0.02},
    {"PlutoSaturnTerms", 1, -1, -29.47, 75.97, -106.4, -204.9, -40.71, -17.55},
    {"PlutoSaturnTerms", 0, -2, 4.25, 2.48, -5.9, -3.3, 0.58, 0.02},
};

template <std::size_t N>
void ExpectPlutoTable(const char* routine, const std::array<TPlutoTerm, N>& table,
                      const std::vector<std::pair<int, int>>& multiples)
{
    ASSERT_EQ(table.size(), multiples.size()) << routine << ": number of terms";
    for (size_t n = 0; n < N; ++n)
        EXPECT_TRUE(table[n].I1 == multiples[n].first && table[n].I == multiples[n].second)
            << routine << " term " << n << ": actual (" << table[n].I1 << ", " << table[n].I
            << ") expected (" << multiples[n].first << ", " << multiples[n].second << ")";
    size_t from = 0;
    for (const TPlutoRow& r : PlutoRows) {
        if (std::string(r.routine) != routine) continue;
        size_t n = from;
        while (n < N && !(table[n].I1 == r.I1 && table[n].I == r.I)) ++n;
        ASSERT_LT(n, N) << routine << ": no term (" << r.I1 << ", " << r.I << ")";
        const TPlutoTerm& t = table[n];
        const double actual[] = {t.DLC, t.DLS, t.DRC, t.DRS, t.DBC, t.DBS};
        const double expected[] = {r.DLC, r.DLS, r.DRC, r.DRS, r.DBC, r.DBS};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(actual[k], expected[k])
                << routine << " term " << n << " coefficient " << k << ": actual " << actual[k]
                << " expected " << expected[k];
        from = n + 1;
    }
}

TEST(PlutoTest, TermTables)
{
    ExpectPlutoTable("PlutoJupiterTerms", PlutoJupiterTable,
                     {{1, 0},
                      {2, 0},
                      {3, 0},
                      {4, 0},
                      {5, 0},
                      {6, 0},
                      {3, -1},
                      {2, -1},
                      {1, -1},
                      {0, 1},
                      {1, 1},
                      {2, 1},
                      {3, 1},
                      {4, 1},
                      {3, -2},
                      {2, -2},
                      {1, -2},
                      {0, -2}});
    ExpectPlutoTable("PlutoSaturnTerms", PlutoSaturnTable,
                     {{1, -1}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {2, -2}, {1, -2}, {0, -2}});
    EXPECT_EQ(PlutoJupiterTable.size(), 18u);
    EXPECT_EQ(PlutoSaturnTable.size(), 8u);
}

TEST(PlutoTest, PlutoPosition)
{
    const TPositionCase ofDate[] = {
        // J2000.0.
        {0.0, 250.545487, 11.161380, 30.223514, 5e-7, 5e-7, 5e-7},
        // 1950.0: the precession step changes nothing.
        {-0.5, 136.835833, 8.026240, 36.325357, 5e-7, 5e-7, 5e-7},
        // 1992 October 13, 0 h.
        {-0.0721834360, 232.639162, 14.588483, 29.711450, 5e-7, 5e-7, 5e-7},
        // 2100 January 1.5: XX is negative, the half revolution is added.
        {1.0, 33.515182, -16.792258, 48.933311, 5e-7, 5e-7, 5e-7},
    };
    ExpectPositions("PlutoPosition", PlutoPosition, ofDate);

    // The same before the precession step (ecliptic and equinox of 1950).
    const TPositionCase of1950[] = {
        {0.0, 249.846753, 11.167702, 30.223514, 5e-7, 5e-7, 5e-7},
        {-0.5, 136.835833, 8.026240, 36.325357, 5e-7, 5e-7, 5e-7},
        {1.0, 31.414766, -16.804053, 48.933311, 5e-7, 5e-7, 5e-7},
    };
    ExpectPositions("PlutoPositionB1950", PlutoPositionB1950, of1950);

    for (double T : {-2.5, -7.0, -15.3, -40.0, 3.7}) {
        double L, B, R;
        PlutoPosition(T, L, B, R);
        EXPECT_TRUE(L >= 0.0 && L < 360.0) << "T=" << T << " L=" << L;
    }
}

TEST(PlutoTest, PrecessEclipticFromB1950)
{
    // At 1950.0 (T = -0.5) the rotation is the identity, to rounding: the
    // latitude to the last bits, the longitude to L * 2.6e-10 (below 1e-7
    // degrees), because 57.2957795 * 6.283185307 falls short of 360 by 9.2e-8.
    for (double lon : {0.0, 45.0, 136.835833, 174.4, 359.5}) {
        for (double lat : {-16.8, 0.0, 8.02624, 17.2}) {
            double L = lon, B = lat;
            PrecessEclipticFromB1950(L, B, -0.5);
            EXPECT_NEAR(AngleDiff(L, lon), 0.0, 1e-7)
                << std::setprecision(12) << "L=" << lon << " B=" << lat << ": actual " << L;
            EXPECT_NEAR(B, lat, 1e-9)
                << std::setprecision(12) << "L=" << lon << " B=" << lat << ": actual " << B;
            EXPECT_TRUE(L >= 0.0 && L < 360.0) << "L=" << lon << ": actual " << L;
        }
    }
    // The rotations of the positions above: both sides of the half
    // revolution (XX > 0 at T = 0, XX < 0 at T = 1).
    struct Case {
        double T, L, B, toL, toB;
    };
    const Case cases[] = {
        {0.0, 249.846753, 11.167702, 250.545487, 11.161380},
        {1.0, 31.414766, -16.804053, 33.515182, -16.792258},
    };
    for (const Case& c : cases) {
        double L = c.L, B = c.B;
        PrecessEclipticFromB1950(L, B, c.T);
        // Inputs rounded to six decimals: allow one unit of the last digit.
        EXPECT_NEAR(L, c.toL, 1e-6) << std::setprecision(12) << "T=" << c.T << ": actual " << L;
        EXPECT_NEAR(B, c.toB, 1e-6) << std::setprecision(12) << "T=" << c.T << ": actual " << B;
    }
}

TEST(PlutoTest, AddPlutoTermUsesBodyAndPerturberMultiples)
{
    TSeriesState s(0.3);
    const double M9 = 1.1, Mp = 2.3;
    FillBodyTable(s, M9, 0, 6);
    SetPerturberEntryZero(s);
    FillPerturberTable(s, Mp, 2);
    s.PertCos[1] = std::cos(Mp);
    s.PertSin[1] = std::sin(Mp);
    s.U = 7.0;
    s.V = 9.0;
    struct Case {
        int I1, I;
    };
    const Case cases[] = {{1, 0}, {6, 0}, {3, -1}, {0, 1}, {4, 1}, {0, -2}, {2, -2}};
    for (const Case& c : cases) {
        s.DL = s.DR = s.DB = 0.0;
        AddPlutoTerm(s, c.I1, c.I, 2.0, 3.0, -5.0, 0.5, 1.5, -4.0);
        const double x = std::cos(c.I1 * M9 + c.I * Mp), y = std::sin(c.I1 * M9 + c.I * Mp);
        EXPECT_NEAR(s.DL, 2.0 * x + 3.0 * y, 1e-12) << "(" << c.I1 << ", " << c.I << ")";
        EXPECT_NEAR(s.DR, -5.0 * x + 0.5 * y, 1e-12) << "(" << c.I1 << ", " << c.I << ")";
        EXPECT_NEAR(s.DB, 1.5 * x - 4.0 * y, 1e-12) << "(" << c.I1 << ", " << c.I << ")";
    }
    // No power of T: U and V are left alone.
    EXPECT_EQ(s.U, 7.0);
    EXPECT_EQ(s.V, 9.0);
}

// The two combination terms take M5 - M6 and M5 - M6 + M9, the latter by
// the recurrence with the body table.
TEST(PlutoTest, CombinationTermsUseTheirTwoAngles)
{
    TSeriesState s(0.41);
    s.M5 = 2.9;
    s.M6 = 5.2;
    s.M9 = 0.35;
    FillBodyTable(s, s.M9, 0, 6);
    PlutoCombinationTerms(s);
    const double a = s.M5 - s.M6;
    const double x0 = std::cos(a), y0 = std::sin(a);
    const double x1 = std::cos(a + s.M9), y1 = std::sin(a + s.M9);
    EXPECT_NEAR(s.DL, -9.11 * x0 + 0.12 * y0 + 5.92 * x1 + 0.25 * y1, 1e-12);
    EXPECT_NEAR(s.DR, -3.4 * x0 - 3.3 * y0 + 2.3 * x1 - 3.8 * y1, 1e-12);
    EXPECT_NEAR(s.DB, 0.81 * x0 + 0.78 * y0 - 0.67 * x1 - 0.51 * y1, 1e-12);
}

}  // namespace
