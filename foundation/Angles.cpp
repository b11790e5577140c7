#include "foundation/Angles.h"

#include <cmath>
#include <cstdint>

#include "foundation/AngleTables.h"

namespace {

constexpr long double DegToRadExt = DegToRad;           // pi/180: the double nearest it, exactly
constexpr long double HalfPiExt = 1.5707963267948966L;  // pi/2 to HalfPi's digits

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
// about an extended unit in the last place, so that the results rounded to
// double agree but for about one argument in ten thousand) at a fraction of
// the cost. The table values (foundation/AngleTables.h) are exact to far
// beyond extended precision in two parts; the terms of the series beyond the
// first are computed in double: they are below 1e-7 in magnitude, so that
// their rounding errors lie far below an extended unit of the result.

// pi/2 in three parts: the first two of 32 bits, so that q times each is exact
// for |q| < 2^31; the third to the full 64 bits.
constexpr long double HalfPi1 = 0xc90fdaa2p-31L;
constexpr long double HalfPi2 = 0x85a308d3p-65L;
constexpr long double HalfPi3 = 0x98cc51701b839a25p-132L;
constexpr long double HalfPiFull = 0xc90fdaa22168c235p-63L;  // pi/2 to 64 bits

// Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 in magnitude to
// the nearest integer (ties to even) in the default rounding mode.
constexpr double RoundShift = 0x1.8p52;

// Taylor coefficients of sin b - b and cos b - 1 beyond their first terms.
constexpr double Sin3 = -1.0 / 6, Sin5 = 1.0 / 120, Sin7 = -1.0 / 5040, Sin9 = 1.0 / 362880;
constexpr double Cos4 = 1.0 / 24, Cos6 = -1.0 / 720, Cos8 = 1.0 / 40320, Cos10 = -1.0 / 3628800;

// Reduction of y = x DegToRadExt radians for the kernels below:
// y = q pi/2 + j/64 + b with integers q, j and |b| <= 1/128 + (a little);
// sin(j/64 + b) = P + (P (cos b - 1) + Q sin b) with P, Q the sine and the
// cosine of j/64 for even quadrants, the cosine and minus the sine for odd
// ones (then the sign of the quadrant). q and j are found from x in double:
// only b has to be exact, and it is (Cody-Waite with the three parts of pi/2,
// then the subtraction of j/64, exact by Sterbenz's lemma).
// Valid for finite nonzero x with |x / 90| < 2^31 - 1.
struct TDegReduction {
    unsigned q;          // quadrant count q (mod 2^32)
    int j, minusJ;       // table indices of j/64 and -j/64
    long double sinB;    // sin b
    long double cosBM1;  // cos b - 1
};

inline TDegReduction ReduceDeg(double x, long double y, double qd)
{
    const double qr = (qd + RoundShift) - RoundShift;
    const double rDeg = x - 90.0 * qr;  // exact; |rDeg| <= 45 (and a little)
    const double jr = (rDeg * (64.0 * DegToRad) + RoundShift) - RoundShift;
    const long double q = qr;
    long double b = y - q * HalfPi1;
    b -= q * HalfPi2;
    b -= q * HalfPi3;
    b -= static_cast<long double>(jr * 0.015625);
    TDegReduction r;
    r.q = static_cast<unsigned>(static_cast<int64_t>(qr));
    r.j = static_cast<int>(jr) + AngleTableSinCosMax;
    r.minusJ = 2 * AngleTableSinCosMax - r.j;
    const double bd = static_cast<double>(b);
    const double z = bd * bd;
    const double sinTail = bd * z * (Sin3 + z * (Sin5 + z * (Sin7 + z * Sin9)));
    const double cosTail = z * z * (Cos4 + z * (Cos6 + z * (Cos8 + z * Cos10)));
    r.sinB = b + sinTail;
    r.cosBM1 = cosTail - 0.5L * (b * b);
    return r;
}

// sin(quadrant pi/2 + j/64 + b) from the reduction, rounded to double.
inline double SineInQuadrant(const TDegReduction& red, unsigned quadrant)
{
    quadrant &= 3u;
    const bool odd = (quadrant & 1u) != 0;
    const long double P = odd ? AngleTableCosHi[red.j] : AngleTableSinHi[red.j];
    const double PLo = odd ? AngleTableCosLo[red.j] : AngleTableSinLo[red.j];
    const long double Q = odd ? AngleTableSinHi[red.minusJ] : AngleTableCosHi[red.j];
    const double r = static_cast<double>(P + ((PLo + P * red.cosBM1) + Q * red.sinB));
    return (quadrant & 2u) ? -r : r;
}

// Sine (quadrantShift 0) or cosine (quadrantShift 1) of y = x DegToRadExt
// radians in extended precision, rounded to double.
double SinOrCosDeg(double x, unsigned quadrantShift)
{
    // Zero (of either sign) gives what the steps below give for it (+0 and 1),
    // without them: the Sun's own reduction asks for it every time.
    if (x == 0.0) return quadrantShift ? 1.0 : 0.0;
    const long double y = static_cast<long double>(x) * DegToRadExt;
    const double qd = x * (1.0 / 90.0);
    if (!(std::fabs(qd) < 2147483647.0))  // huge, infinite or NaN
        return static_cast<double>(quadrantShift ? std::cos(y) : std::sin(y));
    const TDegReduction red = ReduceDeg(x, y, qd);
    return SineInQuadrant(red, red.q + quadrantShift);
}

// Taylor coefficients of atan u - u.
constexpr double Atan3 = -1.0 / 3, Atan5 = 1.0 / 5, Atan7 = -1.0 / 7, Atan9 = 1.0 / 9;

// atan k/64 + atan u in extended precision, |u| <= 1/128 (and a little).
long double AtanAbout(int k, long double u)
{
    const double ud = static_cast<double>(u);
    const double z = ud * ud;
    const double tail = ud * z * (Atan3 + z * (Atan5 + z * (Atan7 + z * Atan9)));
    return AngleTableAtanHi[k] + (AngleTableAtanLo[k] + (u + tail));
}

// Arc tangent of y/x in radians, 0..pi/4, for finite doubles 0 <= y <= x,
// x > 0, with one division: about the nearest table point c = k/64,
// atan(y/x) = atan c + atan u, u = (y - c x) / (x + c y) (c x and c y exact).
long double AtanRatio(double y, double x)
{
    const int k = static_cast<int>(y / x * 64.0 + 0.5);
    const double c = k * 0.015625;
    const long double xe = x, ye = y;
    return AtanAbout(k, (ye - c * xe) / (xe + c * ye));
}

// The same for extended-precision y and x.
long double AtanRatioExt(long double y, long double x)
{
    const int k = static_cast<int>(static_cast<double>(y) / static_cast<double>(x) * 64.0 + 0.5);
    const long double c = k * 0.015625L;
    return AtanAbout(k, (y - c * x) / (x + c * y));
}

// Arc tangent of t in radians, -pi/2..pi/2, for any t (infinities and NaN
// included): reduced to |t| <= 1 by the reciprocal.
long double AtanExt(long double t)
{
    if (std::isnan(t)) return t;
    const bool negative = t < 0;
    long double a = std::fabs(t);
    const bool inverted = a > 1.0L;
    if (inverted) a = 1.0L / a;  // infinity gives 0, then pi/2
    long double r = AtanRatioExt(a, 1.0L);
    if (inverted) r = HalfPiFull - r;
    return negative ? -r : r;
}

}  // namespace

double SinDeg(double x)
{
    return SinOrCosDeg(x, 0);
}

double CosDeg(double x)
{
    return SinOrCosDeg(x, 1);
}

void SinCosDeg(double x, double& sinX, double& cosX)
{
    if (x == 0.0) {
        sinX = 0.0;
        cosX = 1.0;
        return;
    }
    const long double y = static_cast<long double>(x) * DegToRadExt;
    const double qd = x * (1.0 / 90.0);
    if (!(std::fabs(qd) < 2147483647.0)) {  // huge, infinite or NaN
        sinX = static_cast<double>(std::sin(y));
        cosX = static_cast<double>(std::cos(y));
        return;
    }
    const TDegReduction red = ReduceDeg(x, y, qd);
    sinX = SineInQuadrant(red, red.q);
    cosX = SineInQuadrant(red, red.q + 1u);
}

double ArcSinSafe(double x)
{
    if (x >= 1.0) return HalfPi;  // 1 exactly, or rounded just past it
    if (x <= -1.0) return -HalfPi;
    if (std::isnan(x)) return x;
    // atan(x / sqrt(1 - x^2)), the smaller of |x| and the root over the larger
    // (the table point from the root in double, alongside the extended one).
    const double ad = std::fabs(x);
    const double sd = std::sqrt(1.0 - x * x);
    const long double xe = x;
    const long double a = std::fabs(xe);
    const long double s = std::sqrt(1.0L - xe * xe);
    long double r;
    if (ad <= sd) {
        const int k = static_cast<int>(ad / sd * 64.0 + 0.5);
        const long double c = k * 0.015625L;
        r = AtanAbout(k, (a - c * s) / (s + c * a));
    } else {
        const int k = static_cast<int>(sd / ad * 64.0 + 0.5);
        const long double c = k * 0.015625L;
        r = HalfPiFull - AtanAbout(k, (s - c * a) / (a + c * s));
    }
    return static_cast<double>(x < 0 ? -r : r);
}

double ArcCosSafe(double x)
{
    if (x == 0.0) return HalfPi;
    if (x > 1.0) x = 1.0;  // rounded just past 1 in magnitude
    if (x < -1.0) x = -1.0;
    const long double xe = x;
    return ArcTanXY(static_cast<double>(std::sqrt(1.0L - xe * xe)), x);
}

double ArcTanXY(double y, double x)
{
    const double a = std::fabs(x), b = std::fabs(y);
    long double e;
    if (x == 0.0)
        e = HalfPiExt;
    else if (std::isfinite(a) && std::isfinite(b))
        e = b <= a ? AtanRatio(b, a) : HalfPiFull - AtanRatio(a, b);
    else  // infinite or NaN
        e = std::fabs(AtanExt(static_cast<long double>(y) / static_cast<long double>(x)));
    const int k = (x > 0.0 ? 1 : 0) + (y >= 0.0 ? 1 : 0);
    long double r;
    if (k == 2)
        r = e;
    else if (k == 1 && x > 0.0)
        r = TwoPiExt - e;
    else if (k == 1)
        r = PiExt - e;
    else
        r = PiExt + e;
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
    const double a = std::fabs(x), b = std::fabs(y);
    long double r;
    if (std::isfinite(a) && std::isfinite(b)) {
        r = (a > b) ? AtanRatio(b, a) * radToDeg : 90.0L - AtanRatio(a, b) * radToDeg;
    } else {  // infinite or NaN
        const long double ae = a, be = b;
        r = (a > b) ? AtanExt(be / ae) * radToDeg : 90.0L - AtanExt(ae / be) * radToDeg;
    }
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
    // Already reduced: the floor is below n and the sum below gives x itself
    // (zeros go the full way: -0 gives +0).
    if (x > 0.0 && x < n) return x;
    const long double m = n;
    // FloorInt(x) mod n, with the sign of the dividend (C's fmod), exact: in
    // 64-bit integers where the floor fits them.
    long double c;
    if (std::fabs(x) < 4503599627370496.0) {        // 2^52
        const int64_t t = static_cast<int64_t>(x);  // toward zero
        c = static_cast<long double>((x < 0 ? t - 1 : t) % n);
    } else {
        c = std::fmod(FloorExt(x), m);
    }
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

long double Interpolate(long double y0, long double y1, long double x0, long double x1,
                        long double x)
{
    if (x1 == x0) return y0;
    const long double p = (y1 - y0) * (x - x0);
    const long double r = y0 + p / (x1 - x0);
    if (!std::isfinite(p) || !std::isfinite(r)) return y0;
    return r;
}

int32_t InterpolateInt(int32_t i0, int32_t i1, double x0, double x1, long double x)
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
