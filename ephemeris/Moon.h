#pragma once
// Geocentric position of the Moon from a trigonometric series in its
// fundamental arguments (after Brown's Improved Lunar Ephemeris): long-period
// corrections of the arguments, 104 solar terms, 10 terms of a latitude sum
// and 11 planetary terms, with a closed final formula for each coordinate.
//
// Time T: Julian centuries of 36525 days from J2000.0. Angles inside the
// series are radians formed with 2 pi = 6.283185308 (not the ten-digit value
// 6.283185307 of the planetary series); corrections and sums are arc seconds,
// one radian being 206264.81 arc seconds. Results in degrees and Earth radii.
//
// The routines keep no module-level state and allocate nothing: all working
// values live in one TLunarState on the stack of the MoonPosition call.

#include <array>
#include <cstdint>

#include "ephemeris/MoonTerms.h"

// 2 pi of the lunar series.
inline constexpr double LunarTwoPi = 6.283185308;
// Arc seconds in one radian, as the lunar series uses it.
inline constexpr double LunarArcsecPerRad = 206264.81;

// Highest multiple held in the tables of multiples; rows run -6..6.
inline constexpr int LunarMaxMultiple = 6;

// Working record of one MoonPosition call.
//   CosMul[j + 6][i] = w_i^|j| cos(j a_i), SinMul[j + 6][i] = w_i^|j| sin(j a_i)
//   for j = -6..6 and the columns i = 0 (l), 1 (l'), 2 (F), 3 (D); column 0 is
//   filled for |j| <= 4, column 1 for |j| <= 3, column 2 for |j| <= 4 and
//   column 3 for |j| <= 6.
struct TLunarState {
    double T, T2;                 // centuries from J2000.0, and its square
    double dL0, dl, dls, dF, dD;  // long-period corrections, arc seconds
    double dGamma;                // long-period correction, pure number
    double L0, l, ls, F, D;       // mean longitude, mean anomalies of the
                                  // Moon and the Sun, argument of latitude,
                                  // mean elongation; radians
    double CosMul[2 * LunarMaxMultiple + 1][4];
    double SinMul[2 * LunarMaxMultiple + 1][4];
    double SumLambda, SumS, SumGamma, SumParallax;  // solar sums, arc seconds
    double N;                                       // latitude sum, arc seconds
};

// One term of the latitude sum: Coef (arc seconds) times the weighted sine of
// p l + q l' + r F + s D.
struct TLunarLatitudeTerm {
    double Coef;
    int32_t p, q, r, s;
};

// The 10 terms of the latitude sum, in the order of addition.
extern const std::array<TLunarLatitudeTerm, 10> LunarLatitudeTable;

// sin(6.283185308 * RevolutionFrac(x)) for x in revolutions.
double SineOfRevolutions(double x);

// Long-period corrections of the lunar arguments at T.
// Returned: dL0, dl, dls (l'), dF, dD  arc seconds
//           dGamma                     pure number
void LunarLongPeriodic(double T, double& dL0, double& dl, double& dls, double& dF, double& dD,
                       double& dGamma);

// Fills state from state.T: T^2, the long-period corrections, the arguments
// L0, l, l', F, D (radians, corrections included), the weighted tables of
// multiples and the starting values of the sums (SumParallax 3422.7, the others 0).
void LunarArguments(TLunarState& state);

// Weighted cosine X and sine Y of p l + q l' + r F + s D, as products of the
// table rows (no trigonometric function is called; a multiple of 0 adds no
// factor). Every multiple must lie within its column's filled rows.
void LunarTermProduct(const TLunarState& state, int32_t p, int32_t q, int32_t r, int32_t s,
                      double& X, double& Y);

// Adds one solar term to SumLambda, SumS (sine) and SumGamma, SumParallax (cosine).
void AddLunarSolarTerm(TLunarState& state, const TLunarTerm& term);

// Adds the 104 solar terms in table order.
void LunarSolarTerms(TLunarState& state);

// Adds coefficient times the weighted sine of p l + q l' + r F + s D to state.N.
void AddLunarLatitudeTerm(TLunarState& state, double coefficient, int32_t p, int32_t q, int32_t r,
                          int32_t s);

// Latitude sum: state.N := 0, then the 10 latitude terms; N receives the sum
// (arc seconds).
void LunarLatitudeTerms(TLunarState& state, double& N);

// Adds the 11 planetary terms to SumLambda.
void LunarPlanetaryTerms(TLunarState& state);

// Geocentric position of the Moon, mean ecliptic and equinox of date.
// Given:    T          Julian centuries from J2000.0
// Returned: longitude  degrees, 0 <= longitude < 360
//           latitude   degrees
//           distance   Earth radii
void MoonPosition(double T, double& longitude, double& latitude, double& distance);

// Geocentric equatorial position of the Moon, true equator and equinox of
// date (mean obliquity rotation, then nutation).
// Given:    T                Julian centuries from J2000.0
// Returned: rightAscension   degrees, 0 <= RA < 360
//           declination      degrees
//           distance         Earth radii: the length of the rotated and
//                            nutated vector
void MoonEquatorial(double T, double& rightAscension, double& declination, double& distance);
