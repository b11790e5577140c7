/*
 * Computes the Moon's position by summing weighted sines and cosines whose angles are whole-number
 * combinations of l, l', F and D. LunarArguments prepares the angles, the tables of their
 * multiples and the starting sums; the term routines then only multiply table entries and add, so
 * it must run first. MoonPosition combines the finished sums into longitude, latitude and
 * distance, and MoonEquatorial rotates that result to the equator of date.
 */
#include "ephemeris/Moon.h"

#include <cmath>

#include "ephemeris/SeriesEngine.h"
#include "foundation/Frames.h"

// Columns are Coef, p, q, r, s. The first row adds -526.069 times the weighted sine of F - 2D. New
// rows must keep to the filled multiples: at most 4 for p and r, 3 for q and 6 for s, in either
// sign.
const std::array<TLunarLatitudeTerm, 10> LunarLatitudeTable{{
    {-526.069, 0, 0, 1, -2},
    {-3.352, 0, 0, 1, -4},
    {44.297, 1, 0, 1, -2},
    {-6.000, 1, 0, 1, -4},
    {20.599, -1, 0, 1, 0},
    {-30.598, -1, 0, 1, -2},
    {-24.649, -2, 0, 1, 0},
    {-2.000, -2, 0, 1, -2},
    {-22.571, 0, 1, 1, -2},
    {10.985, 0, -1, 1, -2},
}};

double SineOfRevolutions(double x)
{
    // Whole revolutions are dropped before scaling, so the rounding of LunarTwoPi does not grow
    // with x. At x = 1000 it would otherwise shift the angle by about 8e-7 radian, or 0.17 arc
    // seconds.
    return std::sin(LunarTwoPi * RevolutionFrac(x));
}

void LunarLongPeriodic(double T, double& dL0, double& dl, double& dls, double& dF, double& dD,
                       double& dGamma)
{
    const double s1 = SineOfRevolutions(0.19833 + 0.05611 * T);
    const double s2 = SineOfRevolutions(0.27869 + 0.04508 * T);
    const double s3 = SineOfRevolutions(0.16827 - 0.36903 * T);
    const double s4 = SineOfRevolutions(0.34734 - 5.37261 * T);
    const double s5 = SineOfRevolutions(0.10498 - 5.37899 * T);
    const double s6 = SineOfRevolutions(0.42681 - 0.41855 * T);
    const double s7 = SineOfRevolutions(0.14943 - 5.37511 * T);

    dL0 = 0.84 * s1 + 0.31 * s2 + 14.27 * s3 + 7.26 * s4 + 0.28 * s5 + 0.24 * s6;
    dl = 2.94 * s1 + 0.31 * s2 + 14.27 * s3 + 9.34 * s4 + 1.12 * s5 + 0.83 * s6;
    dls = -6.40 * s1 - 1.89 * s6;
    dF = 0.21 * s1 + 0.31 * s2 + 14.27 * s3 - 88.70 * s4 - 15.30 * s5 + 0.24 * s6 - 1.86 * s7;
    // The elongation is the Moon's longitude less the Sun's, so its correction is the difference
    // of the two above and must follow them.
    dD = dL0 - dls;
    dGamma = -3.332e-6 * SineOfRevolutions(0.59734 - 5.37261 * T) -
             5.39e-7 * SineOfRevolutions(0.35498 - 5.37899 * T) -
             6.4e-8 * SineOfRevolutions(0.39943 - 5.37511 * T);
}

namespace {

// Fills one column of the tables of multiples: rows 0..m from the recurrence,
// rows -1..-m by symmetry, for the argument a (radians) and the weight w.
void FillMultiples(TLunarState& state, int column, int m, double a, double w)
{
    // Row o is multiple 0, so negative multiples can be stored at non-negative indices. An m above
    // LunarMaxMultiple would write outside the tables.
    constexpr int o = LunarMaxMultiple;
    state.CosMul[o][column] = 1.0;
    state.SinMul[o][column] = 0.0;
    state.CosMul[o + 1][column] = w * std::cos(a);
    state.SinMul[o + 1][column] = w * std::sin(a);
    // Adding the angle of row 1 also multiplies by its weight, so row 3 holds w^3 cos 3a and w^3
    // sin 3a. Each row needs the one before it.
    for (int j = 2; j <= m; ++j) {
        CosSinOfSum(state.CosMul[o + j - 1][column], state.SinMul[o + j - 1][column],
                    state.CosMul[o + 1][column], state.SinMul[o + 1][column],
                    state.CosMul[o + j][column], state.SinMul[o + j][column]);
    }
    // Cosine is even and sine odd, so only the sine changes sign. The weight stays w^j on the
    // negative side; it is not inverted.
    for (int j = 1; j <= m; ++j) {
        state.CosMul[o - j][column] = state.CosMul[o + j][column];
        state.SinMul[o - j][column] = -state.SinMul[o + j][column];
    }
}

}  // namespace

void LunarArguments(TLunarState& state)
{
    const double T = state.T;
    state.T2 = T * T;
    const double T2 = state.T2;

    // Comes first because the corrections enter the five arguments below and dGamma enters the
    // weight of the F column.
    LunarLongPeriodic(T, state.dL0, state.dl, state.dls, state.dF, state.dD, state.dGamma);

    // The polynomial counts revolutions; its fraction becomes radians and the correction is
    // converted from arc seconds, so 14.27 adds about 6.9e-5 radian. The sum may fall slightly
    // outside one revolution, which does no harm to the later sines, cosines and RevolutionFrac.
    state.L0 = LunarTwoPi * RevolutionFrac(0.60643382 + 1336.85522467 * T - 0.00000313 * T2) +
               state.dL0 / LunarArcsecPerRad;
    state.l = LunarTwoPi * RevolutionFrac(0.37489701 + 1325.55240982 * T + 0.00002565 * T2) +
              state.dl / LunarArcsecPerRad;
    state.ls = LunarTwoPi * RevolutionFrac(0.99312619 + 99.99735956 * T - 0.00000044 * T2) +
               state.dls / LunarArcsecPerRad;
    state.F = LunarTwoPi * RevolutionFrac(0.25909118 + 1342.22782980 * T - 0.00000892 * T2) +
              state.dF / LunarArcsecPerRad;
    state.D = LunarTwoPi * RevolutionFrac(0.82736186 + 1236.85308708 * T - 0.00000397 * T2) +
              state.dD / LunarArcsecPerRad;

    state.SumLambda = 0.0;
    state.SumS = 0.0;
    state.SumGamma = 0.0;
    // This constant is the parallax before any periodic term. The term routines only add, so the
    // sums must be set before they run.
    state.SumParallax = 3422.7;
    state.N = 0.0;

    FillMultiples(state, 0, 4, state.l, 1.000002208);
    // The weight falls slowly with T: at T = 1 it is 0.995009224, and a term with q = 2 or -2
    // carries its square, about 0.990043.
    FillMultiples(state, 1, 3, state.ls, 0.997504612 - 0.002495388 * T);
    // MoonPosition forms the same weight again as w3 for the main latitude term; the two
    // expressions must stay equal.
    FillMultiples(state, 2, 4, state.F, 1.000002708 + 139.978 * state.dGamma);
    FillMultiples(state, 3, 6, state.D, 1.0);
}

namespace {

// One factor of a term product: (X, Y) times row k of column i, for k != 0.
inline void MultiplyByRow(const TLunarState& state, int i, int32_t k, double& X, double& Y)
{
    // Row 0 is (1, 0), which would leave the product unchanged, so the multiplication is skipped.
    if (k != 0) {
        CosSinOfSum(X, Y, state.CosMul[LunarMaxMultiple + k][i],
                    state.SinMul[LunarMaxMultiple + k][i], X, Y);
    }
}

// The body of LunarTermProduct, inlined into the term loops.
inline void TermProduct(const TLunarState& state, int32_t p, int32_t q, int32_t r, int32_t s,
                        double& X, double& Y)
{
    // (1, 0) is the cosine and sine of angle zero. For p, q, r, s = 0, 0, 1, -2 two factors
    // follow, giving Y = w sin(F - 2D) with w the weight of F.
    X = 1.0;
    Y = 0.0;
    MultiplyByRow(state, 0, p, X, Y);
    MultiplyByRow(state, 1, q, X, Y);
    MultiplyByRow(state, 2, r, X, Y);
    MultiplyByRow(state, 3, s, X, Y);
}

// The bodies of AddLunarSolarTerm and AddLunarLatitudeTerm, which the term
// loops below call. The loops do not call the two routines themselves: the
// engine is built position-independent for the module, where a call of an
// exported routine is not inlined, and MoonEphemeris took 7 % longer so.
// tests/ephemeris/MoonTest.cpp checks that the routines, term by term, give
// the loops' sums bit for bit.
inline void AddSolarTerm(TLunarState& state, const TLunarTerm& term)
{
    double X, Y;
    TermProduct(state, term.p, term.q, term.r, term.s, X, Y);
    state.SumLambda += term.CoefLambda * Y;
    state.SumS += term.CoefS * Y;
    state.SumGamma += term.CoefGamma * X;
    state.SumParallax += term.CoefParallax * X;
}

inline void AddLatitudeTerm(TLunarState& state, double coefficient, int32_t p, int32_t q, int32_t r,
                            int32_t s)
{
    double X, Y;
    TermProduct(state, p, q, r, s, X, Y);
    state.N += coefficient * Y;
}

}  // namespace

void LunarTermProduct(const TLunarState& state, int32_t p, int32_t q, int32_t r, int32_t s,
                      double& X, double& Y)
{
    TermProduct(state, p, q, r, s, X, Y);
}

void AddLunarSolarTerm(TLunarState& state, const TLunarTerm& term)
{
    AddSolarTerm(state, term);
}

void LunarSolarTerms(TLunarState& state)
{
    for (const TLunarTerm& term : LunarSolarTable) {
        AddSolarTerm(state, term);
    }
}

void AddLunarLatitudeTerm(TLunarState& state, double coefficient, int32_t p, int32_t q, int32_t r,
                          int32_t s)
{
    AddLatitudeTerm(state, coefficient, p, q, r, s);
}

void LunarLatitudeTerms(TLunarState& state, double& N)
{
    state.N = 0.0;
    for (const TLunarLatitudeTerm& term : LunarLatitudeTable) {
        AddLatitudeTerm(state, term.Coef, term.p, term.q, term.r, term.s);
    }
    // MoonPosition passes state.N itself as N, so there this assigns the value to itself.
    N = state.N;
}

void LunarPlanetaryTerms(TLunarState& state)
{
    const double T = state.T;
    state.SumLambda += 0.82 * SineOfRevolutions(0.7736 - 62.5512 * T) +
                       0.31 * SineOfRevolutions(0.0466 - 125.1025 * T) +
                       0.35 * SineOfRevolutions(0.5785 - 25.1042 * T) +
                       0.66 * SineOfRevolutions(0.4591 + 1335.8075 * T) +
                       0.64 * SineOfRevolutions(0.3130 - 91.5680 * T) +
                       1.14 * SineOfRevolutions(0.1480 + 1331.2898 * T) +
                       0.21 * SineOfRevolutions(0.5918 + 1056.5859 * T) +
                       0.44 * SineOfRevolutions(0.5784 + 1322.8595 * T) +
                       0.24 * SineOfRevolutions(0.2275 - 5.7374 * T) +
                       0.28 * SineOfRevolutions(0.2965 + 2.6929 * T) +
                       0.33 * SineOfRevolutions(0.3132 + 6.3368 * T);
}

void MoonPosition(double T, double& longitude, double& latitude, double& distance)
{
    // The record starts uninitialised: T must be set before LunarArguments, which reads it. Table
    // rows beyond the filled multiples stay unset.
    TLunarState state;
    state.T = T;
    LunarArguments(state);
    LunarSolarTerms(state);
    LunarLatitudeTerms(state, state.N);
    LunarPlanetaryTerms(state);

    // Arc seconds become radians, then revolutions, then degrees: L0 = 1 with SumLambda =
    // 20626.481 gives 1.1 radians, about 63.03 degrees.
    longitude =
        360.0 * RevolutionFrac((state.L0 + state.SumLambda / LunarArcsecPerRad) / LunarTwoPi);
    // SumS shifts the argument of latitude itself, while SumGamma below alters the amplitude of
    // its sine.
    const double S = state.F + state.SumS / LunarArcsecPerRad;
    const double w3 = 1.000002708 + 139.978 * state.dGamma;
    latitude =
        (w3 * (18519.7 + state.SumGamma) * std::sin(S) - 6.24 * std::sin(3.0 * S) + state.N) /
        3600.0;
    // The inverse of the parallax in radians. With the starting value 3422.7 alone it gives about
    // 60.27 Earth radii; a larger parallax means a smaller distance.
    distance = LunarArcsecPerRad / (state.SumParallax * 0.999953253);
}

void MoonEquatorial(double T, double& rightAscension, double& declination, double& distance)
{
    double lon, lat, r;
    MoonPosition(T, lon, lat, r);
    double X, Y, Z;
    PolarToCartesian(r, lat, lon, X, Y, Z);
    // Nutation is applied to the equatorial vector, so this rotation has to come before it.
    EclipticToEquatorialVector(T, X, Y, Z);
    ApplyNutation(T, X, Y, Z);
    CartesianToPolar(X, Y, Z, distance, declination, rightAscension);
}
