/*
 * Tests the arithmetic under the planetary series from the bottom up: reduction to a fraction of a
 * revolution, the angle-sum step, the tables of cosines and sines of multiples, the adding of
 * terms, and the final longitude. The tables feed the adding of terms, so a state must have its
 * body and perturber tables filled before a term is added; Prepared does this for the later tests.
 * Between terms the state carries U and V, which makes the order of terms matter. Expected values
 * come from direct cos and sin calls or from hand-worked cases.
 */
#include "ephemeris/SeriesEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

TEST(SeriesEngineTest, RevolutionFrac)
{
    // The fraction is counted upward from the next lower whole number, also for negative input:
    // -2.75 lies 0.25 above -3 and gives 0.25, not 0.75.
    struct Case {
        double x, expected;
    };
    const Case cases[] = {
        {2.25, 0.25}, {-0.25, 0.75},  {-2.75, 0.25},  {-3.0, 0.0},
        {0.0, 0.0},   {0.999, 0.999}, {-1e-3, 0.999}, {123456.5, 0.5},
    };
    for (const Case& c : cases) {
        const double f = RevolutionFrac(c.x);
        EXPECT_NEAR(f, c.expected, 1e-12)
            << std::setprecision(17) << "x=" << c.x << " actual " << f;
        // The tolerance above would accept 1.0 or a tiny negative number, so the half-open range
        // 0..1 is checked on its own.
        EXPECT_GE(f, 0.0) << "x=" << c.x;
        EXPECT_LT(f, 1.0) << "x=" << c.x;
    }
}

TEST(SeriesEngineTest, CosSinOfSum)
{
    const double angles[] = {0.0, 0.3, 1.7, -2.4, 3.1, 5.9};
    for (double a : angles) {
        const double C1 = std::cos(a), S1 = std::sin(a);
        double C, S;
        // Adding the angle 0 returns the first pair unchanged.
        CosSinOfSum(C1, S1, 1.0, 0.0, C, S);
        // Exact equality is fair here, as multiplying by 1 and adding a product with 0 involve no
        // rounding.
        EXPECT_EQ(C, C1) << "a=" << a;
        EXPECT_EQ(S, S1) << "a=" << a;
        // Adding -a gives (C1^2 + S1^2, 0).
        CosSinOfSum(C1, S1, C1, -S1, C, S);
        EXPECT_NEAR(C, 1.0, 1e-15) << "a=" << a;
        // The sine is the sum of S1 * C1 and -(C1 * S1), which cancel exactly when both products
        // are rounded alike; the cosine above is a sum of squares and reaches 1 just to rounding.
        EXPECT_EQ(S, 0.0) << "a=" << a;
        for (double b : angles) {
            CosSinOfSum(C1, S1, std::cos(b), std::sin(b), C, S);
            EXPECT_NEAR(C, std::cos(a + b), 1e-15) << "a=" << a << " b=" << b;
            EXPECT_NEAR(S, std::sin(a + b), 1e-15) << "a=" << a << " b=" << b;
            // The results may be written over the first pair.
            double x = C1, y = S1;
            // Here x and y are input and output at once, so the old pair must be used up before
            // either result replaces it. The same operations on the same numbers must then give
            // the same bits.
            CosSinOfSum(x, y, std::cos(b), std::sin(b), x, y);
            EXPECT_EQ(x, C) << "a=" << a << " b=" << b;
            EXPECT_EQ(y, S) << "a=" << a << " b=" << b;
        }
    }
}

TEST(SeriesEngineTest, TablesOfMultiples)
{
    const double Mb = 2.345, Mp = 4.321;
    TSeriesState s(0.0);
    FillBodyTable(s, Mb, BodyTableMin, BodyTableMax);
    // Both limits are inclusive, and the tables are indexed by the multiple itself, negative ones
    // included.
    for (int k = BodyTableMin; k <= BodyTableMax; ++k) {
        EXPECT_NEAR(s.BodyCos[k], std::cos(k * Mb), 1e-13) << "body entry " << k;
        EXPECT_NEAR(s.BodySin[k], std::sin(k * Mb), 1e-13) << "body entry " << k;
    }
    // Mirrored entries equal their positive counterparts exactly.
    EXPECT_EQ(s.BodyCos[-2], s.BodyCos[2]);
    // Cosine is even and sine is odd, so entry -2 follows from entry 2 by a sign change alone,
    // without rounding.
    EXPECT_EQ(s.BodySin[-2], -s.BodySin[2]);

    // No negative multiples: entry -1 is left alone.
    TSeriesState v(0.0);
    // 7.0 can be neither a cosine nor a sine, so an entry that was written to cannot pass for an
    // untouched one.
    v.BodyCos[-1] = v.BodySin[-1] = 7.0;
    FillBodyTable(v, Mb, 0, 8);
    EXPECT_EQ(v.BodyCos[-1], 7.0);
    EXPECT_EQ(v.BodySin[-1], 7.0);
    EXPECT_NEAR(v.BodyCos[8], std::cos(8 * Mb), 1e-13);

    // Perturber table: entries -1..-depth, nothing else.
    for (int depth : {1, 2, 6, -PertTableMin}) {
        TSeriesState p(0.0);
        for (int j = PertTableMin; j <= PertTableMax; ++j) p.PertCos[j] = p.PertSin[j] = 7.0;
        // The depth is a positive count although the entries are negative; -PertTableMin fills
        // down to the lowest entry. With depth 2, entries -1 and -2 change, while 0, the positive
        // ones and those below -2 keep 7.0.
        FillPerturberTable(p, Mp, depth);
        for (int j = PertTableMin; j <= PertTableMax; ++j) {
            if (j <= -1 && j >= -depth) {
                EXPECT_NEAR(p.PertCos[j], std::cos(j * Mp), 1e-13)
                    << "depth " << depth << " entry " << j;
                EXPECT_NEAR(p.PertSin[j], std::sin(j * Mp), 1e-13)
                    << "depth " << depth << " entry " << j;
            } else {
                EXPECT_EQ(p.PertCos[j], 7.0) << "depth " << depth << " entry " << j;
                EXPECT_EQ(p.PertSin[j], 7.0) << "depth " << depth << " entry " << j;
            }
        }
        // Entry 0 is a separate step because the fill leaves it alone. It stands for the angle 0,
        // so its pair is (1, 0).
        SetPerturberEntryZero(p);
        EXPECT_EQ(p.PertCos[0], 1.0);
        EXPECT_EQ(p.PertSin[0], 0.0);
    }
}

namespace {

// A state at time T with the tables of Mb and Mp filled.
TSeriesState Prepared(double T, double Mb, double Mp)
{
    TSeriesState s(T);
    FillBodyTable(s, Mb, BodyTableMin, BodyTableMax);
    // Terms with I = 0 multiply by this entry, so without it they would lose their argument.
    // Positive perturber entries are not filled, hence terms used with this state need I <= 0.
    SetPerturberEntryZero(s);
    FillPerturberTable(s, Mp, -PertTableMin);
    return s;
}

}  // namespace

// Terms with IT 1, 2, 3 behind their IT-0 term give (c0 + c1 T + c2 T^2 + c3 T^3) for each
// coefficient; an IT-1 term behind a different IT-0 term takes that term's argument.
TEST(SeriesEngineTest, AddSeriesTermCarriesPowersOfT)
{
    const double Mb = 0.8, Mp = 2.2;
    const TSeriesTerm t0{3, -2, 0, 1.5, -2.5, 3.5, 4.5, -5.5, 6.5};
    const TSeriesTerm t1{3, -2, 1, 0.25, 0.5, -0.75, 1.25, 0.125, -0.375};
    const TSeriesTerm t2{3, -2, 2, -0.1, 0.2, 0.3, -0.4, 0.5, 0.6};
    const TSeriesTerm t3{3, -2, 3, 0.01, -0.02, 0.03, 0.04, -0.05, 0.06};
    // This is I1 * Mb + I * Mp for the shared key (3, -2): 2.4 - 4.4 = -2.0 radians.
    const double x = 3 * Mb - 2 * Mp;
    for (double T : {0.0, 0.7, -1.3, 2.0}) {
        TSeriesState s = Prepared(T, Mb, Mp);
        // The order is essential: the IT-0 term sets U and V to the cosine and sine of its
        // argument, and the following terms multiply them by T one step at a time.
        AddSeriesTerm(s, t0);
        AddSeriesTerm(s, t1);
        AddSeriesTerm(s, t2);
        AddSeriesTerm(s, t3);
        // Nested form of the cubic. For the DLC values at T = 2 it gives 1.5 + 0.5 - 0.4 + 0.08 =
        // 1.68.
        auto poly = [T](double c0, double c1, double c2, double c3) {
            return c0 + (c1 + (c2 + c3 * T) * T) * T;
        };
        const double c = std::cos(x), sn = std::sin(x);
        EXPECT_NEAR(
            s.DL,
            poly(t0.DLC, t1.DLC, t2.DLC, t3.DLC) * c + poly(t0.DLS, t1.DLS, t2.DLS, t3.DLS) * sn,
            1e-12)
            << "T=" << T;
        EXPECT_NEAR(
            s.DR,
            poly(t0.DRC, t1.DRC, t2.DRC, t3.DRC) * c + poly(t0.DRS, t1.DRS, t2.DRS, t3.DRS) * sn,
            1e-12)
            << "T=" << T;
        EXPECT_NEAR(
            s.DB,
            poly(t0.DBC, t1.DBC, t2.DBC, t3.DBC) * c + poly(t0.DBS, t1.DBS, t2.DBS, t3.DBS) * sn,
            1e-12)
            << "T=" << T;
        // Three steps behind the IT-0 term have left the factor T^3 in the carried pair.
        EXPECT_NEAR(s.U, c * T * T * T, 1e-12) << "T=" << T;
        EXPECT_NEAR(s.V, sn * T * T * T, 1e-12) << "T=" << T;
        if (T == 0.0) {
            // At J2000.0 the terms with powers of T add nothing.
            TSeriesState only0 = Prepared(T, Mb, Mp);
            AddSeriesTerm(only0, t0);
            // With T = 0 the later terms add zeros, so the sums must match exactly and not just
            // within a tolerance.
            EXPECT_EQ(s.DL, only0.DL);
            EXPECT_EQ(s.DR, only0.DR);
            EXPECT_EQ(s.DB, only0.DB);
        }
    }

    // An IT-1 term placed behind a different IT-0 term takes that term's argument.
    const double T = 0.9;
    const TSeriesTerm other{1, 0, 0, 2.0, 3.0, 0.0, 0.0, 0.0, 0.0};
    TSeriesState s = Prepared(T, Mb, Mp);
    // This term leaves the argument Mb behind. The key (3, -2) of t1 is therefore not looked up,
    // and its coefficients join the cosine and sine of Mb: the DL cosine factor becomes 2.0 + 0.25
    // * 0.9 = 2.225.
    AddSeriesTerm(s, other);
    AddSeriesTerm(s, t1);
    EXPECT_NEAR(s.DL, (2.0 + t1.DLC * T) * std::cos(Mb) + (3.0 + t1.DLS * T) * std::sin(Mb), 1e-12);
    // The first term has zero DR coefficients, so this sum shows the contribution of t1 alone.
    EXPECT_NEAR(s.DR, (t1.DRC * std::cos(Mb) + t1.DRS * std::sin(Mb)) * T, 1e-12);
}

TEST(SeriesEngineTest, AddSeriesTermsWalksTheTableInOrder)
{
    // The second term depends on directly following the first; taken in another order it would be
    // added with a different argument.
    const TSeriesTerm terms[] = {
        {1, 0, 0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0},
        {1, 0, 1, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
        {-1, -1, 0, -1.0, 0.5, 2.0, -3.0, 0.25, 1.0},
    };
    TSeriesState a = Prepared(1.5, 0.4, 1.9);
    // The copy is made before any term is added, so both states start from equal tables and sums,
    // and the same additions in the same order must agree to the last bit.
    TSeriesState b = a;
    AddSeriesTerms(a, terms);
    for (const TSeriesTerm& t : terms) AddSeriesTerm(b, t);
    EXPECT_EQ(a.DL, b.DL);
    EXPECT_EQ(a.DR, b.DR);
    EXPECT_EQ(a.DB, b.DB);
}

TEST(SeriesEngineTest, SeriesLongitude)
{
    struct Case {
        double L0, Mb, poly, DL, expected;
    };
    // L0 is in revolutions, Mb in radians, the polynomial and DL in arcseconds; the result is in
    // degrees. In the last case 3600 - 7200 = -3600 arcseconds is -1 degree, which wraps to 359.
    // In the third, 0.5 - 0.75 = -0.25 revolutions wraps to 0.75, or 270 degrees.
    const Case cases[] = {
        {0.25, 0.0, 0.0, 0.0, 90.0},
        {0.0, SeriesTwoPi / 2, 0.0, 0.0, 180.0},
        {0.5, 0.0, 0.0, -0.75 * ArcsecPerRevolution, 270.0},  // negative revolutions
        {0.0, 0.0, 3600.0, -7200.0, 359.0},
    };
    for (const Case& c : cases) {
        const double L = SeriesLongitude(c.L0, c.Mb, c.poly, c.DL);
        EXPECT_NEAR(L, c.expected, 1e-9) << "L0=" << c.L0 << " Mb=" << c.Mb << " P=" << c.poly
                                         << " DL=" << c.DL << " actual " << L;
    }
}
