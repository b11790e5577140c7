// ModReal of arguments already in 0..n: the value itself, bit for bit, for
// every modulus; the ends and the zeros keep their reductions (n gives 0,
// -0 gives +0, just below 0 gives just below n).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "foundation/Angles.h"

namespace {

TEST(ModRealReduced, ArgumentsInsideTheRangeComeBackUnchanged)
{
    std::mt19937_64 random(20251226);
    const uint16_t moduli[] = {1, 24, 360, 65535};
    for (const uint16_t n : moduli) {
        std::uniform_real_distribution<double> draw(0.0, n);
        for (int i = 0; i < 20000; ++i) {
            const double x = draw(random);
            const double r = ModReal(n, x);
            ASSERT_EQ(std::bit_cast<uint64_t>(r), std::bit_cast<uint64_t>(x))
                << "n=" << n << " x=" << x << " actual=" << r << " expected=" << x;
        }
        const double below = std::nextafter(static_cast<double>(n), 0.0);
        EXPECT_EQ(ModReal(n, below), below) << "n=" << n;
        EXPECT_EQ(ModReal(n, 5e-324), 5e-324) << "n=" << n;
    }
}

TEST(ModRealReduced, EndsAndZeros)
{
    struct Case {
        double x, expected;
    };
    const Case cases[] = {
        {360.0, 0.0}, {0.0, 0.0}, {-0.0, 0.0}, {720.0, 0.0}, {-360.0, 360.0},
    };
    for (const Case& c : cases) {
        const double r = ModReal(360, c.x);
        EXPECT_EQ(std::bit_cast<uint64_t>(r), std::bit_cast<uint64_t>(c.expected))
            << "x=" << c.x << " actual=" << r << " expected=" << c.expected;
    }
    const double r = ModReal(360, -1e-300);
    EXPECT_EQ(r, 360.0) << "x=-1e-300 actual=" << r;
}

}  // namespace
