// Lunar series: term tables, positions at the reference moments, the
// tables of multiples and the equatorial position.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ephemeris/Moon.h"
#include "ephemeris/MoonTerms.h"
#include "tests/support/AngleChecks.h"

namespace {

struct TMultiples {
    int p, q, r, s;
};

bool SameMultiples(const TLunarTerm& t, const TMultiples& m)
{
    return t.p == m.p && t.q == m.q && t.r == m.r && t.s == m.s;
}

}  // namespace

// The solar terms: 104 rows whose multiples run in the published order
// (grouped by (p, q, r), then s), with the telling rows at their places.
TEST(MoonTest, SolarTermTable)
{
    ASSERT_EQ(LunarSolarTable.size(), 104u);

    struct TGroup {
        int p, q, r;
        std::vector<int> s;
    };
    const TGroup groups[] = {
        {0, 0, 0, {4, 3, 2, 1}},
        {1, 0, 0, {4, 2, 1, 0, -1, -2, -3, -4, -6}},
        {0, 1, 0, {4, 2, 1, 0, -1, -2, -4}},
        {2, 0, 0, {4, 2, 1, 0, -1, -2, -3, -4, -6}},
        {1, 1, 0, {2, 1, 0, -2, -3, -4}},
        {1, -1, 0, {4, 2, 0, -1, -2, -3, -4}},
        {0, 2, 0, {2, 0, -2}},
        {0, 0, 2, {2, 1, 0, -1, -2, -3, -4}},
        {3, 0, 0, {2, 0, -2, -4, -6}},
        {2, 1, 0, {2, 0, -2, -4}},
        {2, -1, 0, {2, 0, -1, -2, -4}},
        {1, 2, 0, {0, -2, -4}},
        {1, -2, 0, {2, 0, -2}},
        {0, 3, 0, {-2}},
        {1, 0, 2, {2, 0, -2, -4}},
        {1, 0, -2, {2, 0, -2, -4}},
        {0, 1, 2, {0, -2}},
        {0, 1, -2, {2, -2}},
        {4, 0, 0, {0, -2}},
        {3, 1, 0, {0, -2}},
        {3, -1, 0, {0}},
        {2, 2, 0, {-2}},
        {2, -2, 0, {-2}},
        {1, 3, 0, {-2}},
        {2, 0, 2, {0, -2}},
        {2, 0, -2, {2, 0, -2}},
        {1, 1, 2, {0}},
        {1, 1, -2, {-2}},
        {1, -1, 2, {0}},
        {1, -1, -2, {2}},
        {0, 0, 4, {0}},
        {3, 0, 2, {0}},
    };
    size_t row = 0;
    for (const TGroup& g : groups) {
        for (int s : g.s) {
            ASSERT_LT(row, LunarSolarTable.size());
            EXPECT_TRUE(SameMultiples(LunarSolarTable[row], {g.p, g.q, g.r, s}))
                << "row " << row << ": table (" << LunarSolarTable[row].p << ", "
                << LunarSolarTable[row].q << ", " << LunarSolarTable[row].r << ", "
                << LunarSolarTable[row].s << "), expected (" << g.p << ", " << g.q << ", " << g.r
                << ", " << s << ")";
            ++row;
        }
    }
    EXPECT_EQ(row, LunarSolarTable.size());

    // Telling rows: coefficients for SumLambda, SumS, SumGamma, SumParallax; multiples.
    const TLunarTerm telling[] = {
        {13.902, 14.06, -0.001, 0.2607, 0, 0, 0, 4},
        {2369.912, 2373.36, 0.601, 28.2333, 0, 0, 0, 2},
        {22639.5, 22609.07, 0.079, 186.5398, 1, 0, 0, 0},
        {-4586.465, -4578.13, -0.077, 34.3117, 1, 0, 0, -2},
        {769.016, 767.96, 0.107, 10.1657, 2, 0, 0, 0},
        {-668.146, -126.98, -1.302, -0.3997, 0, 1, 0, 0},
        {-411.608, -0.2, 0, -0.0124, 0, 0, 2, 0},
        {-211.656, -152.53, 5.679, -0.3039, 2, 0, 0, -2},
        {0.418, 0, 0, 0, 0, 0, 4, 0},
        {-0.33, -0.04, 0, 0, 3, 0, 2, 0},
    };
    for (const TLunarTerm& want : telling) {
        const TMultiples m{want.p, want.q, want.r, want.s};
        int found = 0;
        for (const TLunarTerm& t : LunarSolarTable) {
            if (!SameMultiples(t, m)) continue;
            ++found;
            EXPECT_EQ(t.CoefLambda, want.CoefLambda) << "multiples " << m.p << m.q << m.r << m.s;
            EXPECT_EQ(t.CoefS, want.CoefS) << "multiples " << m.p << m.q << m.r << m.s;
            EXPECT_EQ(t.CoefGamma, want.CoefGamma) << "multiples " << m.p << m.q << m.r << m.s;
            EXPECT_EQ(t.CoefParallax, want.CoefParallax)
                << "multiples " << m.p << m.q << m.r << m.s;
        }
        EXPECT_EQ(found, 1) << "multiples " << m.p << m.q << m.r << m.s;
    }
    EXPECT_TRUE(SameMultiples(LunarSolarTable.front(), {0, 0, 0, 4}));
    EXPECT_TRUE(SameMultiples(LunarSolarTable.back(), {3, 0, 2, 0}));
    EXPECT_EQ(LunarSolarTable.back().CoefLambda, -0.33);

    // Every multiple lies within its column's filled rows.
    for (const TLunarTerm& t : LunarSolarTable) {
        EXPECT_LE(std::abs(t.p), 4);
        EXPECT_LE(std::abs(t.q), 3);
        EXPECT_LE(std::abs(t.r), 4);
        EXPECT_LE(std::abs(t.s), 6);
    }
}

TEST(MoonTest, LatitudeTermTable)
{
    ASSERT_EQ(LunarLatitudeTable.size(), 10u);
    const TLunarLatitudeTerm want[] = {
        {-526.069, 0, 0, 1, -2}, {-3.352, 0, 0, 1, -4},  {44.297, 1, 0, 1, -2},
        {-6.000, 1, 0, 1, -4},   {20.599, -1, 0, 1, 0},  {-30.598, -1, 0, 1, -2},
        {-24.649, -2, 0, 1, 0},  {-2.000, -2, 0, 1, -2}, {-22.571, 0, 1, 1, -2},
        {10.985, 0, -1, 1, -2},
    };
    for (size_t i = 0; i < 10; ++i) {
        const TLunarLatitudeTerm& t = LunarLatitudeTable[i];
        EXPECT_EQ(t.Coef, want[i].Coef) << "row " << i;
        EXPECT_EQ(t.p, want[i].p) << "row " << i;
        EXPECT_EQ(t.q, want[i].q) << "row " << i;
        EXPECT_EQ(t.r, want[i].r) << "row " << i;
        EXPECT_EQ(t.s, want[i].s) << "row " << i;
    }
}

// Positions at J2000.0 and at 1992 April 12, 0 h, to the digits given;
// the equatorial position at the same moments.
TEST(MoonTest, PositionAtReferenceMoments)
{
    struct TCase {
        double T, lon, lat, dist, ra, dec;
    };
    const TCase cases[] = {
        {0.0, 223.318907, 5.170921, 63.096476, 222.44375, -10.89791},
        {-0.0772210814511, 133.162006, -3.229352, 57.759016, 134.68777, 13.76833},
    };
    for (const TCase& c : cases) {
        double lon, lat, dist;
        MoonPosition(c.T, lon, lat, dist);
        EXPECT_NEAR(AngleDiff(lon, c.lon), 0.0, 5e-7)
            << "T=" << c.T << " longitude " << lon << " expected " << c.lon;
        EXPECT_NEAR(lat, c.lat, 5e-7) << "T=" << c.T << " latitude";
        EXPECT_NEAR(dist, c.dist, 5e-7) << "T=" << c.T << " distance (Earth radii)";

        double ra, dec, r;
        MoonEquatorial(c.T, ra, dec, r);
        EXPECT_NEAR(AngleDiff(ra, c.ra), 0.0, 5e-6)
            << "T=" << c.T << " right ascension " << ra << " expected " << c.ra;
        EXPECT_NEAR(dec, c.dec, 5e-6) << "T=" << c.T << " declination";
        // The distance is that of the rotated and nutated vector: the same
        // as the series distance to better than one part in 1e8.
        EXPECT_NEAR(r / dist, 1.0, 1e-8)
            << "T=" << c.T << " equatorial " << r << " series " << dist;
        EXPECT_GE(ra, 0.0);
        EXPECT_LT(ra, 360.0);
    }
}

// The tables of multiples: a zero multiple adds no factor, negative
// multiples read the mirrored rows, the weight goes with |j|.
TEST(MoonTest, TablesOfMultiplesAndTermProduct)
{
    TLunarState st;
    st.T = -0.0772210814511;
    LunarArguments(st);
    constexpr int o = LunarMaxMultiple;
    EXPECT_EQ(st.SumLambda, 0.0);
    EXPECT_EQ(st.SumS, 0.0);
    EXPECT_EQ(st.SumGamma, 0.0);
    EXPECT_EQ(st.SumParallax, 3422.7);

    const double args[4] = {st.l, st.ls, st.F, st.D};
    const double w[4] = {1.000002208, 0.997504612 - 0.002495388 * st.T,
                         1.000002708 + 139.978 * st.dGamma, 1.0};
    const int maxMul[4] = {4, 3, 4, 6};
    for (int i = 0; i < 4; ++i) {
        for (int j = -maxMul[i]; j <= maxMul[i]; ++j) {
            const double wj = std::pow(w[i], std::abs(j));
            EXPECT_NEAR(st.CosMul[o + j][i], wj * std::cos(j * args[i]), 1e-12)
                << "column " << i << " row " << j;
            EXPECT_NEAR(st.SinMul[o + j][i], wj * std::sin(j * args[i]), 1e-12)
                << "column " << i << " row " << j;
        }
        // Mirrored rows: the same cosine, the sine with its sign changed.
        for (int j = 1; j <= maxMul[i]; ++j) {
            EXPECT_EQ(st.CosMul[o - j][i], st.CosMul[o + j][i]) << "column " << i << " row " << j;
            EXPECT_EQ(st.SinMul[o - j][i], -st.SinMul[o + j][i]) << "column " << i << " row " << j;
        }
    }

    // A single non-zero multiple takes its values straight from the table.
    double X, Y;
    LunarTermProduct(st, 0, 0, 0, -4, X, Y);
    EXPECT_EQ(X, st.CosMul[o - 4][3]);
    EXPECT_EQ(Y, st.SinMul[o - 4][3]);
    LunarTermProduct(st, 0, 3, 0, 0, X, Y);
    EXPECT_EQ(X, st.CosMul[o + 3][1]);
    EXPECT_EQ(Y, st.SinMul[o + 3][1]);
    LunarTermProduct(st, 0, 0, 0, 0, X, Y);
    EXPECT_EQ(X, 1.0);
    EXPECT_EQ(Y, 0.0);

    // Several multiples: the weighted cosine and sine of the combined argument.
    struct TCase {
        int p, q, r, s;
    };
    const TCase cases[] = {{1, -1, 0, -2}, {-2, 0, 1, -2}, {3, 0, 2, 0},
                           {1, 3, 0, -2},  {2, -2, 0, -2}, {0, 1, -2, 2}};
    for (const TCase& c : cases) {
        LunarTermProduct(st, c.p, c.q, c.r, c.s, X, Y);
        const int k[4] = {c.p, c.q, c.r, c.s};
        double a = 0.0, weight = 1.0;
        for (int i = 0; i < 4; ++i) {
            a += k[i] * args[i];
            weight *= std::pow(w[i], std::abs(k[i]));
        }
        EXPECT_NEAR(X, weight * std::cos(a), 1e-12)
            << "multiples " << c.p << " " << c.q << " " << c.r << " " << c.s;
        EXPECT_NEAR(Y, weight * std::sin(a), 1e-12)
            << "multiples " << c.p << " " << c.q << " " << c.r << " " << c.s;
    }
}

// The longitude lies in 0..360 also when L0 + SumLambda / 206264.81 is
// negative (a moment found by scanning, just after the mean longitude passes 0).
TEST(MoonTest, LongitudeFromNegativeRevolutions)
{
    auto lonRadians = [](double T) {
        TLunarState st;
        st.T = T;
        LunarArguments(st);
        LunarSolarTerms(st);
        LunarPlanetaryTerms(st);
        return st.L0 + st.SumLambda / LunarArcsecPerRad;
    };
    double found = NAN;
    for (int i = 0; i < 20000 && std::isnan(found); ++i) {
        const double T = i * 2e-6;
        if (lonRadians(T) < 0.0) found = T;
    }
    ASSERT_FALSE(std::isnan(found)) << "no moment with a negative sum found";
    double lon, lat, dist;
    MoonPosition(found, lon, lat, dist);
    EXPECT_GE(lon, 0.0) << "T=" << found;
    EXPECT_LT(lon, 360.0) << "T=" << found;
    EXPECT_NEAR(lon, 360.0 + lonRadians(found) * 360.0 / LunarTwoPi, 1e-9) << "T=" << found;
    EXPECT_GT(lon, 350.0) << "T=" << found;
}

// The latitude sum: the 10 terms, output and state agree; the sine helper.
TEST(MoonTest, LatitudeSumAndSineOfRevolutions)
{
    TLunarState st;
    st.T = 0.0;
    LunarArguments(st);
    st.N = 123.0;  // reset by the routine
    double N = 0.0;
    LunarLatitudeTerms(st, N);
    EXPECT_EQ(N, st.N);
    EXPECT_LT(std::abs(N), 700.0);  // at most the sum of the coefficients' sizes

    EXPECT_NEAR(SineOfRevolutions(0.25), 1.0, 1e-15);
    EXPECT_NEAR(SineOfRevolutions(-0.25), -1.0, 1e-15);
    EXPECT_NEAR(SineOfRevolutions(2.75), -1.0, 1e-15);
    EXPECT_EQ(SineOfRevolutions(-3.0), 0.0);
}

TEST(MoonTest, TermRoutinesGiveTheSumsOfTheSeries)
{
    // The solar and latitude terms added one by one with AddLunarSolarTerm
    // and AddLunarLatitudeTerm, in table order, give the sums of
    // LunarSolarTerms and LunarLatitudeTerms bit for bit.
    for (double T : {-30.0, -1.0, 0.0, 0.26, 1.5, 15.0}) {
        TLunarState series;
        series.T = T;
        LunarArguments(series);
        TLunarState terms = series;
        LunarSolarTerms(series);
        double N = 0.0;
        LunarLatitudeTerms(series, N);

        for (const TLunarTerm& term : LunarSolarTable) AddLunarSolarTerm(terms, term);
        terms.N = 0.0;
        for (const TLunarLatitudeTerm& term : LunarLatitudeTable)
            AddLunarLatitudeTerm(terms, term.Coef, term.p, term.q, term.r, term.s);

        EXPECT_EQ(terms.SumLambda, series.SumLambda) << "T=" << T;
        EXPECT_EQ(terms.SumS, series.SumS) << "T=" << T;
        EXPECT_EQ(terms.SumGamma, series.SumGamma) << "T=" << T;
        EXPECT_EQ(terms.SumParallax, series.SumParallax) << "T=" << T;
        EXPECT_EQ(terms.N, N) << "T=" << T;
        EXPECT_NE(terms.SumLambda, 0.0) << "T=" << T;
        EXPECT_NE(terms.N, 0.0) << "T=" << T;
    }
}
