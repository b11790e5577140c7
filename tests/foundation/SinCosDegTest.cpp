// SinCosDeg against SinDeg and CosDeg: the pair from one reduction must be the
// two values of the separate routines bit for bit, on random arguments over the
// ranges that occur and beyond (where the library fallback serves), and on the
// special arguments: signed zeros, quadrant and table limits, tiny values,
// the reduction limit, infinities and NaN.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "foundation/Angles.h"

namespace {

// The bits of v, with every NaN as one pattern class (a NaN stays a NaN).
uint64_t Bits(double v)
{
    return std::isnan(v) ? 0x7ff8000000000000u : std::bit_cast<uint64_t>(v);
}

// Checks SinCosDeg(x) against SinDeg(x) and CosDeg(x); true when both agree.
bool AgreesBitForBit(double x)
{
    double s = -7.0, c = -7.0;
    SinCosDeg(x, s, c);
    const double sExpected = SinDeg(x), cExpected = CosDeg(x);
    EXPECT_EQ(Bits(s), Bits(sExpected))
        << "sine, x=" << x << " actual=" << s << " expected=" << sExpected;
    EXPECT_EQ(Bits(c), Bits(cExpected))
        << "cosine, x=" << x << " actual=" << c << " expected=" << cExpected;
    return Bits(s) == Bits(sExpected) && Bits(c) == Bits(cExpected);
}

TEST(SinCosDegPair, SameBitsAsTheSeparateRoutinesOnRandomArguments)
{
    struct Range {
        double lo, hi;
    };
    const Range ranges[] = {
        {-360.0, 360.0},   // longitudes, latitudes, obliquity
        {-1e6, 1e6},       // arguments of many revolutions
        {-1e-3, 1e-3},     // near zero
        {89.9, 90.1},      // near a quadrant limit
        {-180.1, -179.9},  // near another
        {-1e12, 1e12},     // far arguments, past the reduction limit of the kernel
    };
    std::mt19937_64 random(20251226);
    constexpr int count = 100000;
    for (const Range& range : ranges) {
        std::uniform_real_distribution<double> draw(range.lo, range.hi);
        int failures = 0;
        for (int i = 0; i < count && failures < 5; ++i)
            if (!AgreesBitForBit(draw(random))) ++failures;
        EXPECT_EQ(failures, 0) << "range " << range.lo << ".." << range.hi;
    }
}

TEST(SinCosDegPair, SameBitsAsTheSeparateRoutinesOnSpecialArguments)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const double arguments[] = {
        0.0,
        -0.0,
        1e-300,
        -1e-300,
        5e-324,
        1e-8,
        -1e-8,
        45.0,
        -45.0,
        90.0,
        -90.0,
        135.0,
        180.0,
        -180.0,
        270.0,
        360.0,
        -360.0,
        720.0,
        0.4476,
        0.4477,
        0.8952,
        0.8953,
        44.99999999,
        45.00000001,  // near table points
        23.4392911,
        23.44,
        193274.57,
        -1e6,
        193273528230.0,
        193273528229.0,
        -193273528230.0,  // about the reduction limit
        2.0e11,
        1e13,
        -3.7e15,
        1e300,
        -1e308,
        inf,
        -inf,
        nan,
    };
    for (const double x : arguments) AgreesBitForBit(x);
}

}  // namespace
