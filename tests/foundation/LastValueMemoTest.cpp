// The one-entry memo: it computes anew whenever the bits of any argument
// differ from the last call's (zeros of both signs and NaNs included), and
// gives the kept value otherwise.

#include "foundation/LastValueMemo.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(LastValueMemo, ComputesAgainWhenTheBitsOfAnyArgumentChange)
{
    TLastValueMemo<double, 2> memo;
    int computed = 0;
    auto value = [&](double a, double b) {
        return memo.Of([&](double& v) { v = a + b + ++computed * 1000; }, a, b);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Step {
        double A, B;
        int ComputedAfter;
    };
    const Step steps[] = {
        {1.0, 2.0, 1}, {1.0, 2.0, 1},   // the same bits: kept
        {1.0, 3.0, 2},                  // the second argument
        {0.0, 3.0, 3}, {-0.0, 3.0, 4},  // equal values, other bits
        {nan, 3.0, 5}, {nan, 3.0, 5},   // a NaN has bits like any value
        {1.0, 2.0, 6},                  // one entry only
    };
    for (const Step& s : steps) {
        value(s.A, s.B);
        EXPECT_EQ(computed, s.ComputedAfter) << s.A << " " << s.B;
    }
    EXPECT_EQ(value(1.0, 2.0), 6003.0);
}

}  // namespace
