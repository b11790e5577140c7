#pragma once
// Check of a series routine's positions against reference values, shared by
// the tests of every body's series.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <span>

#include "tests/support/AngleChecks.h"

namespace position_checks {

using ::AngleDiff;

// A reference position: T, then L, B (degrees) and R (AU) with their tolerances; a NaN
// expected value is not checked.
struct TPositionCase {
    double T;
    double L, B, R;
    double tolL, tolB, tolR;
};

template <typename Position>
void ExpectPositions(const char* routine, Position position, std::span<const TPositionCase> cases)
{
    for (const TPositionCase& c : cases) {
        double L = 0.0, B = 0.0, R = 0.0;
        position(c.T, L, B, R);
        char at[64];
        std::snprintf(at, sizeof at, "%s(%g)", routine, c.T);
        EXPECT_NEAR(AngleDiff(L, c.L), 0.0, c.tolL)
            << std::setprecision(12) << at << " L: actual " << L << " expected " << c.L;
        if (!std::isnan(c.B)) {
            EXPECT_NEAR(B, c.B, c.tolB)
                << std::setprecision(12) << at << " B: actual " << B << " expected " << c.B;
        }
        if (!std::isnan(c.R)) {
            EXPECT_NEAR(R, c.R, c.tolR)
                << std::setprecision(12) << at << " R: actual " << R << " expected " << c.R;
        }
        EXPECT_GE(L, 0.0) << at;
        EXPECT_LT(L, 360.0) << at;
    }
}

}  // namespace position_checks
