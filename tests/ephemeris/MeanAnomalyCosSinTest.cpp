// MeanAnomalyCosSin: the values of std::cos and std::sin bit for bit, whether
// the argument is the one kept from the call before or a new one, and on the
// zeros and the non-finite arguments.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "ephemeris/SeriesEngine.h"

namespace {

// The bits of v, every NaN as one pattern.
uint64_t Bits(double v)
{
    return std::isnan(v) ? 0x7ff8000000000000u : std::bit_cast<uint64_t>(v);
}

void ExpectLibraryValues(double x)
{
    double c = -7.0, s = -7.0;
    MeanAnomalyCosSin(x, c, s);
    const double cExpected = std::cos(x), sExpected = std::sin(x);
    EXPECT_EQ(Bits(c), Bits(cExpected))
        << "cos, x=" << x << " actual=" << c << " expected=" << cExpected;
    EXPECT_EQ(Bits(s), Bits(sExpected))
        << "sin, x=" << x << " actual=" << s << " expected=" << sExpected;
}

TEST(MeanAnomalyCosSin, LibraryValuesForNewAndRepeatedArguments)
{
    std::mt19937_64 random(20251226);
    std::uniform_real_distribution<double> draw(0.0, SeriesTwoPi);
    for (int i = 0; i < 20000; ++i) {
        const double x = draw(random);
        ExpectLibraryValues(x);
        ExpectLibraryValues(x);                       // kept
        ExpectLibraryValues(std::nextafter(x, 7.0));  // one unit away: new
        ExpectLibraryValues(x);
    }
}

TEST(MeanAnomalyCosSin, ZerosAndNonFiniteArguments)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const double arguments[] = {0.0, -0.0, 0.0, nan, nan, inf, -inf, 1e300, -0.0};
    for (const double x : arguments) ExpectLibraryValues(x);
}

}  // namespace
