#include "foundation/Angles.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

// ---- Extended-precision kernels ---------------------------------------------
// The C library's long double sine, cosine and arc tangent cost 70 to 250 ns
// a call here; these kernels give the same extended-precision values (within
// an extended unit in the last place, so the results rounded to double agree
// but for about one argument in ten thousand) at a fraction of the cost.

// pi/2 in three parts: the first two of 32 bits, so that q times each is exact
// for |q| < 2^31; the third to the full 64 bits.
constexpr long double HalfPi1 = 0xc90fdaa2p-31L;
constexpr long double HalfPi2 = 0x85a308d3p-65L;
constexpr long double HalfPi3 = 0x98cc51701b839a25p-132L;
constexpr long double TwoOverPi = 0xa2f9836e4e44152ap-64L;
constexpr long double HalfPiFull = 0xc90fdaa22168c235p-63L;  // pi/2 to 64 bits

// Taylor coefficients 1/n!, correctly rounded to extended precision.
constexpr long double Inv3 = 0xaaaaaaaaaaaaaaabp-66L, Inv4 = 0xaaaaaaaaaaaaaaabp-68L,
    Inv5 = 0x8888888888888889p-70L, Inv6 = 0xb60b60b60b60b60bp-73L,
    Inv7 = 0xd00d00d00d00d00dp-76L, Inv8 = 0xd00d00d00d00d00dp-79L,
    Inv9 = 0xb8ef1d2ab6399c7dp-82L, Inv10 = 0x93f27dbbc4fae397p-85L,
    Inv11 = 0xd7322b3faa271c7fp-89L, Inv12 = 0x8f76c77fc6c4bdaap-92L,
    Inv13 = 0xb092309d43684be5p-96L, Inv14 = 0xc9cba54603e4e906p-100L,
    Inv15 = 0xd73f9f399dc0f88fp-104L, Inv16 = 0xd73f9f399dc0f88fp-108L,
    Inv17 = 0xca963b81856a5359p-112L, Inv18 = 0xb413c31dcbecbbdep-116L,
    Inv19 = 0x97a4da340a0ab926p-120L, Inv20 = 0xf2a15d201011283dp-125L,
    Inv21 = 0xb8dc77b6e7ab8c5fp-129L, Inv22 = 0x8671cb6dbfc294a3p-133L,
    Inv23 = 0xbb0da098b1c0ceccp-138L, Inv24 = 0xf96780cb97abbe65p-143L;

// sin r and cos r for |r| <= pi/4 (a little beyond is harmless): the series
// are cut where their next term lies below 2^-70 of the result.
long double SinKernel(long double r)
{
    const long double z = r * r;
    long double p = -Inv23;
    p = p * z + Inv21; p = p * z - Inv19; p = p * z + Inv17; p = p * z - Inv15;
    p = p * z + Inv13; p = p * z - Inv11; p = p * z + Inv9;  p = p * z - Inv7;
    p = p * z + Inv5;  p = p * z - Inv3;
    return r + r * z * p;
}

long double CosKernel(long double r)
{
    const long double z = r * r;
    long double p = Inv24;
    p = p * z - Inv22; p = p * z + Inv20; p = p * z - Inv18; p = p * z + Inv16;
    p = p * z - Inv14; p = p * z + Inv12; p = p * z - Inv10; p = p * z + Inv8;
    p = p * z - Inv6;  p = p * z + Inv4;
    return 1.0L - 0.5L * z + z * z * p;
}

// Sine (quadrantShift 0) or cosine (quadrantShift 1) of y radians.
long double SinCosExt(long double y, unsigned quadrantShift)
{
    const long double qf = y * TwoOverPi;
    if (!(std::fabs(qf) < 2147483648.0L))  // huge, infinite or NaN
        return quadrantShift ? std::cos(y) : std::sin(y);
    // Round qf to an integer by the 2^63 shift: the integer lands in the low
    // bits of the significand (no change of the x87 rounding mode needed).
    volatile long double shifted = qf + 0x1.8p63L;
    const long double held = shifted;
    uint64_t significand;
    std::memcpy(&significand, &held, sizeof significand);
    const long double q = held - 0x1.8p63L;
    long double r = y - q * HalfPi1;
    r -= q * HalfPi2;
    r -= q * HalfPi3;
    switch ((static_cast<unsigned>(significand) + quadrantShift) & 3u) {
    case 0: return SinKernel(r);
    case 1: return CosKernel(r);
    case 2: return -SinKernel(r);
    default: return -CosKernel(r);
    }
}

// atan(k/8), k = 0..8, correctly rounded to extended precision.
constexpr long double AtanEighths[9] = {
    0.0L, 0xfeadd4d5617b6e33p-67L, 0xfadbafc96406eb15p-66L, 0xb7b0ca0f26f78474p-65L,
    0xed63382b0dda7b45p-65L, 0x8f005d5ef7f59f9bp-64L, 0xa4bc7d1934f70924p-64L,
    0xb8053e2bc2319e74p-64L, 0xc90fdaa22168c235p-64L};

// Arc tangent of t in radians, -pi/2..pi/2: reduced to |t| <= 1 by the
// reciprocal, then to |u| <= 1/16 about the nearest k/8, where the series is
// cut below 2^-70 of the result.
long double AtanExt(long double t)
{
    if (std::isnan(t)) return t;
    const bool negative = t < 0;
    long double a = std::fabs(t);
    const bool inverted = a > 1.0L;
    if (inverted) a = 1.0L / a;  // infinity gives 0, then pi/2
    const int k = static_cast<int>(a * 8.0L + 0.5L);
    const long double c = k * 0.125L;
    const long double u = (a - c) / (1.0L + a * c);
    const long double z = u * u;
    long double p = -1.0L / 19;
    p = p * z + 1.0L / 17; p = p * z - 1.0L / 15; p = p * z + 1.0L / 13;
    p = p * z - 1.0L / 11; p = p * z + 1.0L / 9;  p = p * z - 1.0L / 7;
    p = p * z + 1.0L / 5;  p = p * z - 1.0L / 3;
    long double r = AtanEighths[k] + (u + u * z * p);
    if (inverted) r = HalfPiFull - r;
    return negative ? -r : r;
}

}  // namespace

double SinDeg(double x)
{
    return static_cast<double>(SinCosExt(static_cast<long double>(x) * DegToRadExt, 0));
}

double CosDeg(double x)
{
    return static_cast<double>(SinCosExt(static_cast<long double>(x) * DegToRadExt, 1));
}

double ArcSinSafe(double x)
{
    if (x >= 1.0) return HalfPi;    // 1 exactly, or rounded just past it
    if (x <= -1.0) return -HalfPi;
    const long double xe = x;
    return static_cast<double>(AtanExt(xe / std::sqrt(1.0L - xe * xe)));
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
        : std::fabs(AtanExt(static_cast<long double>(y) / static_cast<long double>(x)));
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
    long double r = (a > b) ? AtanExt(b / a) * radToDeg
                            : 90.0L - AtanExt(a / b) * radToDeg;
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
