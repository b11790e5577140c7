#pragma once
// Angle arithmetic and degree trigonometry. Angles in degrees unless a
// routine says radians. All routines are pure.

#include <cstdint>

// The one spelling of each: pi and its parts in double and extended
// precision, and 2 pi as the nutation and planetary series write it (ten
// digits; the lunar series writes its own, ephemeris/Moon.h).
inline constexpr double DegToRad = 0.017453292519943295;  // pi/180
inline constexpr double RadToDeg = 57.29577951308232;     // 180/pi
inline constexpr double HalfPi = 1.5707963267948966;      // pi/2
inline constexpr double Pi = 3.141592653589793;
inline constexpr long double PiExt = 3.141592653589793238462643383279503L;
inline constexpr long double TwoPiExt = 6.283185307179586476925286766559006L;
inline constexpr double SeriesTwoPi = 6.283185307;

// Sine of x degrees (computed in extended precision).
double SinDeg(double x);

// Cosine of x degrees (computed in extended precision).
double CosDeg(double x);

// Sine and cosine of x degrees with one reduction of x: sinX = SinDeg(x) and
// cosX = CosDeg(x), bit for bit.
void SinCosDeg(double x, double& sinX, double& cosX);

// Arcsine in radians, -pi/2..pi/2. Arguments carried by rounding just past
// 1 in magnitude are clamped to -1 or 1.
double ArcSinSafe(double x);

// Arccosine in radians, 0..pi. Arguments just past 1 in magnitude are clamped.
double ArcCosSafe(double x);

// Angle of the vector (x, y) in radians, 0 <= result < 2 pi (note: y first).
// (0, 0) gives pi/2.
double ArcTanXY(double y, double x);

// ArcTanXY(y, x) in degrees, 0 <= result < 360.
double ArcTanXYDeg(double y, double x);

// Angle of the vector (x, y) in degrees, -180..180; 0 for the zero vector.
double ArcTan2Deg(double y, double x);

// Largest integer below x for fractional x; for negative whole x one less
// than x (FloorInt(-3.0) = -4). Saturates outside the 32-bit range; NaN gives 0.
int32_t FloorInt(double x);

// x - FloorInt(x): 0 <= result < 1 for x >= 0, 0 < result <= 1 for x < 0.
double FracFloor(double x);

// x reduced modulo n: 0 <= result < n for x >= 0; 0 < result <= n for x < 0
// (an exact negative multiple of n gives n). Arguments beyond the 32-bit range
// are reduced exactly; NaN and infinities give NaN.
double ModReal(uint16_t n, double x);

// True when ModReal(360, a - b) <= 180: a at most half a circle ahead of b.
bool IsAheadWithin180(double a, double b);

// Unsigned arc 0..180 of the difference d (degrees).
double ArcDistance(double d);

// Signed shortest arc from a to b, positive eastward, -180..180
// (exactly opposite points give +180).
double SignedArc(double a, double b);

// True when p lies on the shorter arc between a and b, ends included.
bool InShorterArc(double a, double p, double b);

// Zodiac sign 1..12 of a longitude 0..360 (360 gives 1).
uint8_t SignOfLongitude(double x);

// Next (dir = 1) or previous (dir = 255) index in 1..n with wrap-around;
// any other dir gives i.
uint8_t CycleIndex(uint8_t i, uint8_t n, uint8_t dir);

// y at x on the line through (x0, y0) and (x1, y1), extended precision.
// x1 = x0, or an arithmetic failure, gives y0.
long double Interpolate(long double y0, long double y1, long double x0, long double x1,
                        long double x);

// i0 + the integer nearest to (x - x0) (i1 - i0) / (x1 - x0), halves to even,
// wrapped to 32 bits. x1 = x0, an arithmetic failure or a value beyond the
// 64-bit range gives i0.
int32_t InterpolateInt(int32_t i0, int32_t i1, double x0, double x1, long double x);
