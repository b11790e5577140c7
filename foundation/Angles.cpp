#include "foundation/Angles.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr long double DegToRadExt = 0.017453292519943295L;  // the double pi/180
constexpr long double HalfPiExt = 1.5707963267948966L;      // the double pi/2

// Largest integer not above x as FloorInt defines it (one below a negative
// whole number), in extended precision and without an integer range limit.
long double FloorExt(double x)
{
    const long double t = std::trunc(static_cast<long double>(x));
    return x < 0 ? t - 1.0L : t;
}

}  // namespace

double SinDeg(double x)
{
    return static_cast<double>(std::sin(static_cast<long double>(x) * DegToRadExt));
}

double CosDeg(double x)
{
    return static_cast<double>(std::cos(static_cast<long double>(x) * DegToRadExt));
}

double ArcSinSafe(double x)
{
    if (x >= 1.0) return HalfPi;    // 1 exactly, or rounded just past it
    if (x <= -1.0) return -HalfPi;
    const long double xe = x;
    return static_cast<double>(std::atan(xe / std::sqrt(1.0L - xe * xe)));
}

double ArcCosSafe(double x)
{
    if (x == 0.0) return HalfPi;
    if (x > 1.0) x = 1.0;           // rounded just past 1 in magnitude
    if (x < -1.0) x = -1.0;
    const long double xe = x;
    return ArcTanXY(static_cast<double>(std::sqrt(1.0L - xe * xe)), x);
}

double ArcTanXY(double y, double x)
{
    const long double e = (x == 0.0)
        ? HalfPiExt
        : std::fabs(std::atan(static_cast<long double>(y) / static_cast<long double>(x)));
    const int k = (x > 0.0 ? 1 : 0) + (y >= 0.0 ? 1 : 0);
    long double r;
    if (k == 2) r = e;
    else if (k == 1 && x > 0.0) r = TwoPiExt - e;
    else if (k == 1) r = PiExt - e;
    else r = PiExt + e;
    return static_cast<double>(r);
}

double ArcTanXYDeg(double y, double x)
{
    return ArcTanXY(y, x) * RadToDeg;
}

double ArcTan2Deg(double y, double x)
{
    if (x == 0.0 && y == 0.0) return 0.0;
    constexpr long double radToDeg = 57.295779513082320876798154814105170L;
    const long double a = std::fabs(static_cast<long double>(x));
    const long double b = std::fabs(static_cast<long double>(y));
    long double r = (a > b) ? std::atan(b / a) * radToDeg
                            : 90.0L - std::atan(a / b) * radToDeg;
    if (x < 0.0) r = 180.0L - r;
    if (y < 0.0) r = -r;
    return static_cast<double>(r);
}

int32_t FloorInt(double x)
{
    if (std::isnan(x)) return 0;
    const long double f = FloorExt(x);
    if (f >= 2147483647.0L) return INT32_MAX;
    if (f <= -2147483648.0L) return INT32_MIN;
    return static_cast<int32_t>(f);
}

double FracFloor(double x)
{
    const double f = x - std::trunc(x);  // exact; negative or zero for x < 0
    return x < 0 ? f + 1.0 : f;
}

double ModReal(uint16_t n, double x)
{
    if (n == 0) return x;
    const long double m = n;
    // FloorInt(x) mod n, with the sign of the dividend (C's fmod), exact.
    const long double c = std::fmod(FloorExt(x), m);
    const long double f = FracFloor(x);
    if (x >= 0) return static_cast<double>(c + f);
    return static_cast<double>(c != 0 ? f + c + m : f + c);
}

bool IsAheadWithin180(double a, double b)
{
    return ModReal(360, a - b) <= 180.0;
}

double ArcDistance(double d)
{
    const double m = ModReal(360, d);
    return m > 180.0 ? 360.0 - m : m;
}

double SignedArc(double a, double b)
{
    return IsAheadWithin180(b, a) ? ArcDistance(b - a) : -ArcDistance(b - a);
}

bool InShorterArc(double a, double p, double b)
{
    double lo = b, hi = a;
    if (IsAheadWithin180(b, a)) {
        lo = a;
        hi = b;
    }
    return ModReal(360, hi - lo) >= ModReal(360, p - lo);
}

uint8_t SignOfLongitude(double x)
{
    long double q = std::trunc(static_cast<long double>(x) / 30.0L);
    if (!(std::fabs(q) < 1e18L)) q = 0;  // NaN or beyond any longitude
    uint8_t s = static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(q)) + 1u);
    if (s == 13) s = 1;
    return s;
}

uint8_t CycleIndex(uint8_t i, uint8_t n, uint8_t dir)
{
    if (dir == 255) return i == 1 ? n : static_cast<uint8_t>(i - 1);
    if (dir == 1) return i == n ? 1 : static_cast<uint8_t>(i + 1);
    return i;
}

long double Interpolate(long double y0, long double y1, long double x0,
                        long double x1, long double x)
{
    if (x1 == x0) return y0;
    const long double p = (y1 - y0) * (x - x0);
    const long double r = y0 + p / (x1 - x0);
    if (!std::isfinite(p) || !std::isfinite(r)) return y0;
    return r;
}

int32_t InterpolateInt(int32_t i0, int32_t i1, double x0, double x1,
                       long double x)
{
    if (x1 == x0) return i0;
    const long double span = static_cast<long double>(static_cast<int64_t>(i1) - i0);
    const long double p = (x - x0) * span;
    const long double q = std::nearbyint(p / (static_cast<long double>(x1) - x0));
    if (!std::isfinite(p) || !std::isfinite(q)) return i0;
    if (!(std::fabs(q) < 9223372036854775808.0L)) return i0;
    const uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(q)) +
                         static_cast<uint64_t>(static_cast<int64_t>(i0));
    return static_cast<int32_t>(static_cast<uint32_t>(sum));
}
