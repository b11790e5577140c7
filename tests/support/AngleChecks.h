#pragma once
// The difference of two angles as the tests compare them.

#include <cmath>

// a - b in degrees, reduced to -180..180.
inline double AngleDiff(double a, double b)
{
    return std::remainder(a - b, 360.0);
}
