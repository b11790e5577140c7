/*
 * Fixes the exact behaviour of the angle helpers, above all at the places where a plain
 * mathematical definition leaves a choice: whole multiples of a cycle, the axes, half circles,
 * rounding past one, NaN and overflow. Most tests walk a small table of arguments and expected
 * results. Exact comparison is used where the very bits matter, and a small tolerance where
 * rounding is allowed. Several conventions differ between similar functions, so a change to one
 * helper should not be copied to its neighbour without checking its table.
 */
#include "foundation/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The meaning of the fields depends on the table: y, x and angle for the arc tangents, x, sine and
// cosine for SinCosDeg. Where a function has one argument and one result, b holds the result and
// expected is an unread 0.
struct Case2 {
    double a, b, expected;
};

TEST(AngleConstants, PiInEachPrecision)
{
    EXPECT_EQ(Pi, std::numbers::pi);
    EXPECT_EQ(HalfPi, std::numbers::pi / 2.0);
    EXPECT_EQ(PiExt, std::numbers::pi_v<long double>);
    EXPECT_EQ(TwoPiExt, 2.0L * std::numbers::pi_v<long double>);
    // The degree form has to be the radian result times RadToDeg in double, bit for bit, not a
    // separate calculation.
    EXPECT_EQ(ArcTanXYDeg(1.0, -1.0), ArcTanXY(1.0, -1.0) * RadToDeg);
    EXPECT_NEAR(SeriesTwoPi, 2.0 * std::numbers::pi, 5e-10);  // ten digits
}

// The result lies in 0..n with both ends possible: zero and positive multiples of n give 0,
// negative multiples give n. So 360 becomes 0, but -360 and -720 become 360.
TEST(ModReal, ReducesIntoTheCycle)
{
    struct Case {
        uint16_t n;
        double x, expected;
    };
    // For the large rows, 1e12 is 2777777777 turns of 360 plus 280, a turn count too big for a
    // signed 32-bit integer. The expected results are therefore 280.5 and, for the negative
    // argument, 79.5.
    const Case cases[] = {
        {360, 360, 0},
        {360, -360, 360},
        {360, -720, 360},
        {360, 0, 0},
        {360, -0.5, 359.5},
        {360, 725.25, 5.25},
        {360, -1, 359},
        {360, -359.5, 0.5},
        {24, 25.5, 1.5},
        {24, -24, 24},
        {360, 359.75, 359.75},
        {360, 1e12 + 0.5, std::fmod(1e12, 360.0) + 0.5},  // beyond 32 bits
        {360, -1e12 - 0.5, 360 - std::fmod(1e12, 360.0) - 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModReal(c.n, c.x), c.expected) << "n=" << c.n << " x=" << c.x;
    }
    EXPECT_TRUE(std::isnan(ModReal(360, NaN)));
    EXPECT_TRUE(std::isnan(ModReal(360, std::numeric_limits<double>::infinity())));
}

// A negative argument gives one less than its truncated value, even when it is whole: -2.0 yields
// -3 with fraction 1.0, where std::floor would yield -2. The fraction can therefore reach 1.
TEST(FloorInt, OneBelowNegativeWholeNumbers)
{
    struct Case {
        double x;
        int32_t floor;
        double frac;
    };
    const Case cases[] = {
        {2.7, 2, 0.7},   {-2.7, -3, 0.3},   {-2.0, -3, 1.0}, {-3.0, -4, 1.0},
        {-0.5, -1, 0.5}, {-0.25, -1, 0.75}, {0.0, 0, 0.0},   {5.0, 5, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloorInt(c.x), c.floor) << "x=" << c.x;
        EXPECT_NEAR(FracFloor(c.x), c.frac, 1e-15) << "x=" << c.x;
        // Whole part and fraction must add up to the argument exactly, so the two functions have
        // to keep the same convention for negative whole numbers.
        EXPECT_EQ(FloorInt(c.x) + FracFloor(c.x), c.x) << "x=" << c.x;
    }
    // Results outside 32 bits stop at the limits. For -2147483648.0 the rule of one below would
    // need -2147483649, so it stays at INT32_MIN.
    EXPECT_EQ(FloorInt(1e20), INT32_MAX);
    EXPECT_EQ(FloorInt(-1e20), INT32_MIN);
    EXPECT_EQ(FloorInt(-2147483648.0), INT32_MIN);
    EXPECT_EQ(FloorInt(NaN), 0);
}

// Angles run from 0 up to 2 pi, with y as the first argument. The origin counts as lying on the
// positive y axis and gives pi / 2, where ArcTan2Deg gives 0.
TEST(ArcTanXY, QuadrantsAndAxes)
{
    const Case2 cases[] = {
        // y, x, angle in radians
        {0, 0, Pi / 2},      {1, 0, Pi / 2}, {-1, 0, 3 * Pi / 2}, {0, -1, Pi},          {0, 1, 0},
        {-1, 1, 7 * Pi / 4}, {1, 1, Pi / 4}, {1, -1, 3 * Pi / 4}, {-1, -1, 5 * Pi / 4},
    };
    for (const Case2& c : cases) {
        EXPECT_NEAR(ArcTanXY(c.a, c.b), c.expected, 1e-15) << "y=" << c.a << " x=" << c.b;
        EXPECT_NEAR(ArcTanXYDeg(c.a, c.b), c.expected * 180 / Pi, 1e-12)
            << "y=" << c.a << " x=" << c.b;
    }
    EXPECT_EQ(ArcTanXY(0, 0), 1.5707963267948966);
}

// Angles run from above -180 to 180. A y of -0.0 with negative x gives +180, whereas std::atan2
// would take the sign of the zero and give minus pi.
TEST(ArcTan2Deg, SignedAngle)
{
    const Case2 cases[] = {
        {0, 0, 0},       {0, -1, 180}, {-1, -1, -135}, {1, 0, 90},
        {-1, 0, -90},    {1, 1, 45},   {0, 1, 0},      {1, -std::sqrt(3.0), 150},
        {-0.0, -1, 180},
    };
    for (const Case2& c : cases) {
        EXPECT_NEAR(ArcTan2Deg(c.a, c.b), c.expected, 1e-12) << "y=" << c.a << " x=" << c.b;
    }
}

TEST(ArcSinCosSafe, LimitsAndRoundingPastOne)
{
    EXPECT_EQ(ArcSinSafe(1), 1.5707963267948966);
    EXPECT_EQ(ArcSinSafe(-1), -1.5707963267948966);
    EXPECT_EQ(ArcCosSafe(0), 1.5707963267948966);
    EXPECT_NEAR(ArcCosSafe(-1), Pi, 1e-15);
    EXPECT_EQ(ArcCosSafe(1), 0.0);
    EXPECT_NEAR(ArcSinSafe(0.5), Pi / 6, 1e-15);
    EXPECT_NEAR(ArcCosSafe(0.5), Pi / 3, 1e-15);
    EXPECT_NEAR(ArcCosSafe(-0.5), 2 * Pi / 3, 1e-15);
    // The next double above 1, as rounding can leave it in a computed sine or cosine. std::asin
    // and std::acos would return NaN here; the helpers must act as if it were exactly 1.
    const double past = 1.0000000000000002;
    EXPECT_EQ(ArcSinSafe(past), 1.5707963267948966);
    EXPECT_EQ(ArcSinSafe(-past), -1.5707963267948966);
    EXPECT_EQ(ArcCosSafe(past), 0.0);
    EXPECT_NEAR(ArcCosSafe(-past), Pi, 1e-15);
}

TEST(SinCosDeg, DegreeArguments)
{
    const Case2 cases[] = {
        // x, sin, cos
        {0, 0, 1},    {30, 0.5, std::sqrt(3.0) / 2},  {90, 1, 0}, {180, 0, -1},
        {-90, -1, 0}, {390, 0.5, std::sqrt(3.0) / 2},
    };
    for (const Case2& c : cases) {
        EXPECT_NEAR(SinDeg(c.a), c.b, 1e-15) << "x=" << c.a;
        EXPECT_NEAR(CosDeg(c.a), c.expected, 1e-15) << "x=" << c.a;
    }
    // The degree is the double DegToRad itself: 180 of them fall short of pi
    // by 5.31e-17 (a decimal pi/180 carried to extended precision gave 1.385e-16).
    // (sin(pi - d) is d here to far below a unit in the last place.)
    EXPECT_EQ(SinDeg(180), 5.307574087566304e-17);
    // Two half turns double the shortfall, and because the angle stops just short of a full
    // negative turn, the sine is positive.
    EXPECT_EQ(SinDeg(-360), 1.0615148175132607e-16);
}

TEST(Arcs, SignedArcAndAheadWithin180)
{
    // The arc runs from a to b and lies above -180 and up to 180. Exactly opposite points give
    // +180 in both directions, so swapping the arguments does not always flip the sign.
    const Case2 signedArcs[] = {
        {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {180, 0, 180},
        {0, 0, 0},     {90, 89, -1},   {-10, 10, 20},
    };
    for (const Case2& c : signedArcs)
        EXPECT_NEAR(SignedArc(c.a, c.b), c.expected, 1e-12) << "a=" << c.a << " b=" << c.b;

    // The test is whether the first minus the second, reduced to 0..360, is at most 180: 10 - 350
    // = -340 becomes 20, while 350 - 10 = 340 is too far.
    EXPECT_TRUE(IsAheadWithin180(10, 350));
    EXPECT_FALSE(IsAheadWithin180(350, 10));
    EXPECT_TRUE(IsAheadWithin180(190, 10));  // exactly 180
    EXPECT_FALSE(IsAheadWithin180(0, 360));  // -360 reduces to 360
    EXPECT_TRUE(IsAheadWithin180(0, 0));

    // The distance is the unsigned shorter way round, 0..180: 190 gives 360 - 190 = 170.
    const Case2 distances[] = {
        {-10, 10, 0}, {190, 170, 0}, {180, 180, 0}, {-360, 0, 0}, {540, 180, 0}};
    for (const Case2& c : distances) EXPECT_NEAR(ArcDistance(c.a), c.b, 1e-12) << "d=" << c.a;
}

TEST(InShorterArc, AcrossZeroAndAtTheEnds)
{
    struct Case {
        double a, p, b;
        bool inside;
    };
    // The order of a and b does not matter while one arc is shorter, and both ends count as
    // inside. With the ends exactly 180 apart, the half ahead of a is taken: 90 is inside 0..180,
    // 270 is not.
    const Case cases[] = {
        {350, 5, 20, true},   {20, 5, 350, true},  {350, 180, 20, false},
        {350, 350, 20, true}, {350, 20, 20, true}, {10, 30, 50, true},
        {10, 60, 50, false},  {0, 90, 180, true},  {0, 270, 180, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InShorterArc(c.a, c.p, c.b), c.inside)
            << "a=" << c.a << " p=" << c.p << " b=" << c.b;
}

TEST(SignOfLongitude, SignsAndTheFullCircle)
{
    // Signs are numbered from 1 in steps of 30 degrees, lower limit included: 180 / 30 + 1 = 7. A
    // full 360 wraps to sign 1 instead of giving 13.
    const Case2 cases[] = {{0, 1, 0},      {29.999, 1, 0}, {30, 2, 0},
                           {359.9, 12, 0}, {360, 1, 0},    {180, 7, 0}};
    for (const Case2& c : cases) EXPECT_EQ(SignOfLongitude(c.a), c.b) << "x=" << c.a;
    EXPECT_EQ(SignOfLongitude(NaN), 1);
    (void)SignOfLongitude(1e300);  // defined for any argument
}

// Indices run from 1 to the cycle length. The step is a code, not an amount: 1 moves forward, 255
// moves back, and the other values tried, 0 and 7, leave the index alone.
TEST(CycleIndex, WrapsInBothDirections)
{
    EXPECT_EQ(CycleIndex(1, 12, 255), 12);
    EXPECT_EQ(CycleIndex(12, 12, 1), 1);
    EXPECT_EQ(CycleIndex(5, 12, 0), 5);
    EXPECT_EQ(CycleIndex(5, 12, 1), 6);
    EXPECT_EQ(CycleIndex(5, 12, 255), 4);
    EXPECT_EQ(CycleIndex(5, 12, 7), 5);
}

// The arguments are y0, y1, x0, x1 and x. Points outside the interval are extrapolated, as 30
// gives 6; a zero width, a NaN or an overflow returns y0.
TEST(Interpolate, LineAndFailures)
{
    EXPECT_EQ(Interpolate(2, 4, 10, 10, 15), 2);
    EXPECT_EQ(Interpolate(2, 4, 10, 20, 15), 3);
    EXPECT_EQ(Interpolate(2, 4, 10, 20, 30), 6);
    EXPECT_EQ(Interpolate(2, 4, 10, 20, NaN), 2);
    const long double big = std::numeric_limits<long double>::max();
    EXPECT_EQ(Interpolate(2, big, 0, 1e-4000L, 1), 2);  // overflow
}

TEST(InterpolateInt, RoundsHalvesToEven)
{
    struct Case {
        int32_t i0, i1;
        double x0, x1;
        long double x;
        int32_t expected;
    };
    // The exact values 12.5 and 37.5 become 12 and 38. In the last row INT32_MIN + 2 * (2^32 - 1)
    // = 6442450942, which less 2^32 is 2147483646.
    const Case cases[] = {
        {0, 100, 0, 0, 0, 0},
        {0, 100, 0, 3, 1, 33},
        {0, 100, 0, 8, 1, 12},
        {0, 100, 0, 8, 3, 38},
        {0, 100, 0, 8, 8, 100},
        {5, 100, 0, 3, NaN, 5},
        {7, 100, 0, 1e-300, 1e300, 7},  // beyond the 64-bit range
        {INT32_MAX, INT32_MAX, 0, 1, 1, INT32_MAX},
        {INT32_MIN, INT32_MAX, 0, 1, 2, 2147483646},  // wraps to 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(InterpolateInt(c.i0, c.i1, c.x0, c.x1, c.x), c.expected)
            << c.i0 << " " << c.i1 << " " << c.x0 << " " << c.x1 << " " << static_cast<double>(c.x);
}

}  // namespace
