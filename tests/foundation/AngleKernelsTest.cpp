// The extended-precision kernels of the degree trigonometry against the C
// library's long double sinl, cosl and atanl: on random arguments over the
// ranges that occur (and beyond, where the kernels fall back to the library),
// the results rounded to double agree but for a few arguments in ten
// thousand, and never differ by more than one unit in the last place.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "foundation/Angles.h"

namespace {

constexpr long double DegToRadExt = DegToRad;  // as SinDeg and CosDeg use it
constexpr long double RadToDegExt = 57.295779513082320876798154814105170L;
constexpr long double HalfPiExt = 1.5707963267948966L;

// The values of the C library's long double routines, rounded to double.
double LibrarySinDeg(double x)
{
    return static_cast<double>(sinl(x * DegToRadExt));
}
double LibraryCosDeg(double x)
{
    return static_cast<double>(cosl(x * DegToRadExt));
}

// ArcTan2Deg: the angle of (x, y) in degrees from atanl of the ratio.
double LibraryArcTan2Deg(double y, double x)
{
    if (x == 0.0 && y == 0.0) return 0.0;
    const long double a = std::fabs(static_cast<long double>(x));
    const long double b = std::fabs(static_cast<long double>(y));
    long double r = (a > b) ? atanl(b / a) * RadToDegExt : 90.0L - atanl(a / b) * RadToDegExt;
    if (x < 0.0) r = 180.0L - r;
    if (y < 0.0) r = -r;
    return static_cast<double>(r);
}

// ArcTanXY: 0..2 pi from atanl of the ratio.
double LibraryArcTanXY(double y, double x)
{
    const long double e =
        (x == 0.0) ? HalfPiExt : std::fabs(atanl(static_cast<long double>(y) / x));
    long double r;
    if (x > 0.0 && y >= 0.0)
        r = e;
    else if (x > 0.0)
        r = 2.0L * 3.141592653589793238462643383279503L - e;
    else if (y >= 0.0)
        r = 3.141592653589793238462643383279503L - e;
    else
        r = 3.141592653589793238462643383279503L + e;
    return static_cast<double>(r);
}

double LibraryArcSin(double x)
{
    const long double xe = x;
    return static_cast<double>(atanl(xe / sqrtl(1.0L - xe * xe)));
}

// Distance of two doubles in units in the last place (of the larger).
double UlpDistance(double a, double b)
{
    if (a == b) return 0.0;
    const double scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) / (std::nextafter(scale, INFINITY) - scale);
}

// Mismatches of a routine against its reference over count arguments.
struct TTally {
    int mismatches = 0;
    double worstUlps = 0.0;
    double worstArgument = 0.0;

    void Add(double argument, double value, double reference)
    {
        if (std::bit_cast<uint64_t>(value) == std::bit_cast<uint64_t>(reference)) return;
        if (std::isnan(value) && std::isnan(reference)) return;
        ++mismatches;
        const double ulps = UlpDistance(value, reference);
        if (!(ulps <= worstUlps)) {
            worstUlps = ulps;
            worstArgument = argument;
        }
    }
};

// At most this share of the arguments may round differently; the measured
// share is about 1e-4.
constexpr double MaxMismatchShare = 4e-4;

TEST(AngleKernels, SineAndCosineAgreeWithTheLibrary)
{
    struct Range {
        double lo, hi;
    };
    const Range ranges[] = {
        {-360.0, 360.0},  // longitudes, latitudes, obliquity
        {-1e6, 1e6},      // arguments of many revolutions
        {-1e-3, 1e-3},    // near zero
        {89.9, 90.1},     // near the quadrant limits
        {-1e12, 1e12},    // far arguments, past the reduction limit of the kernel
    };
    std::mt19937_64 random(20240611);
    constexpr int count = 60000;
    for (const Range& range : ranges) {
        std::uniform_real_distribution<double> draw(range.lo, range.hi);
        TTally sine, cosine;
        for (int i = 0; i < count; ++i) {
            const double x = draw(random);
            sine.Add(x, SinDeg(x), LibrarySinDeg(x));
            cosine.Add(x, CosDeg(x), LibraryCosDeg(x));
        }
        EXPECT_LE(sine.mismatches, MaxMismatchShare * count)
            << "sine on " << range.lo << ".." << range.hi;
        EXPECT_LE(cosine.mismatches, MaxMismatchShare * count)
            << "cosine on " << range.lo << ".." << range.hi;
        EXPECT_LE(sine.worstUlps, 1.0) << "sine, x=" << sine.worstArgument;
        EXPECT_LE(cosine.worstUlps, 1.0) << "cosine, x=" << cosine.worstArgument;
    }
}

TEST(AngleKernels, HugeAndNonFiniteArgumentsFallBackToTheLibrary)
{
    const double arguments[] = {1e13, -3.7e15, 1e300, -1e308, 2.0e11, -1.94e11};
    for (double x : arguments) {
        EXPECT_EQ(SinDeg(x), LibrarySinDeg(x)) << "x=" << x;
        EXPECT_EQ(CosDeg(x), LibraryCosDeg(x)) << "x=" << x;
    }
    const double nonFinite[] = {INFINITY, -INFINITY, std::numeric_limits<double>::quiet_NaN()};
    for (double x : nonFinite) {
        EXPECT_TRUE(std::isnan(SinDeg(x))) << "x=" << x;
        EXPECT_TRUE(std::isnan(CosDeg(x))) << "x=" << x;
    }
}

TEST(AngleKernels, ArcTangentsAgreeWithTheLibrary)
{
    std::mt19937_64 random(77031);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> decade(-6, 6);
    constexpr int count = 60000;
    TTally atan2Deg, atanXY, arcSin;
    for (int i = 0; i < count; ++i) {
        // Components of mixed magnitudes, so that every ratio occurs.
        const double x = unit(random) * std::pow(10.0, decade(random));
        const double y = unit(random) * std::pow(10.0, decade(random));
        atan2Deg.Add(x, ArcTan2Deg(y, x), LibraryArcTan2Deg(y, x));
        atanXY.Add(x, ArcTanXY(y, x), LibraryArcTanXY(y, x));
        const double s = unit(random);
        arcSin.Add(s, ArcSinSafe(s), LibraryArcSin(s));
    }
    EXPECT_LE(atan2Deg.mismatches, MaxMismatchShare * count) << "ArcTan2Deg";
    EXPECT_LE(atanXY.mismatches, MaxMismatchShare * count) << "ArcTanXY";
    EXPECT_LE(arcSin.mismatches, MaxMismatchShare * count) << "ArcSinSafe";
    EXPECT_LE(atan2Deg.worstUlps, 1.0) << "ArcTan2Deg, x=" << atan2Deg.worstArgument;
    EXPECT_LE(atanXY.worstUlps, 1.0) << "ArcTanXY, x=" << atanXY.worstArgument;
    EXPECT_LE(arcSin.worstUlps, 1.0) << "ArcSinSafe, x=" << arcSin.worstArgument;
}

TEST(AngleKernels, ArcTangentsOfAxesInfinitiesAndNaN)
{
    const double inf = INFINITY, nan = std::numeric_limits<double>::quiet_NaN();
    const double pairs[][2] = {
        // y, x
        {0.0, 1.0}, {1.0, 0.0}, {0.0, -1.0},     {-1.0, 0.0},     {1.0, 1.0},       {-2.5, 2.5},
        {inf, 1.0}, {1.0, inf}, {-inf, -1.0},    {1.0, -inf},     {inf, inf},       {-inf, inf},
        {nan, 1.0}, {1.0, nan}, {5e-324, 1e308}, {1e308, 5e-324}, {-1e308, -1e308},
    };
    for (const auto& p : pairs) {
        const double y = p[0], x = p[1];
        const double deg = ArcTan2Deg(y, x), degRef = LibraryArcTan2Deg(y, x);
        const double xy = ArcTanXY(y, x), xyRef = LibraryArcTanXY(y, x);
        if (std::isnan(degRef))
            EXPECT_TRUE(std::isnan(deg)) << "y=" << y << " x=" << x;
        else
            EXPECT_EQ(deg, degRef) << "y=" << y << " x=" << x;
        if (std::isnan(xyRef))
            EXPECT_TRUE(std::isnan(xy)) << "y=" << y << " x=" << x;
        else
            EXPECT_EQ(xy, xyRef) << "y=" << y << " x=" << x;
    }
    EXPECT_TRUE(std::isnan(ArcSinSafe(nan)));
    EXPECT_EQ(ArcSinSafe(0.0), 0.0);
    EXPECT_EQ(ArcSinSafe(std::sqrt(0.5)), LibraryArcSin(std::sqrt(0.5)));
}

}  // namespace
