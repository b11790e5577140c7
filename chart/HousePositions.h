#pragma once
// Positions of the bodies in the Topocentric houses: 0 up to 360 house
// degrees with the Ascendant at 0, the IC at 90, the Descendant at 180 and
// the Midheaven at 270.
//
// A body's position is a root of the equation of the Topocentric house
// circle through it (degrees, H the hour angle, k = tan phi tan delta):
//   f(x) = sin(x + H) + c0 + c1 x,
// above the horizon c0 = 0, c1 = k / 90, x in -90..90; at or below it
// c0 = 2k, c1 = -k / 90, x in 90..270. A root x gives the position
// (x - 90) mod 360. The routines keep no module-level state.

#include <array>
#include <cstdint>

#include "chart/ChartRecord.h"

// Working state of one SolveHousePosition call: its four result slots (in the
// order roots are found, NotComputed when free) and the equation's hour angle
// H (degrees) and coefficients c0, c1.
struct THousePositionSolve {
    std::array<double, 4> Slots{NotComputed, NotComputed, NotComputed, NotComputed};
    double H = 0.0;
    double C0 = 0.0;
    double C1 = 0.0;
};

// House positions of the bodies 0..9 in the Topocentric houses, with RAMC the
// sidereal time of the moment itself (15 LocalSiderealTime(ChartUT(moment),
// ChartLongitude(moment))) and the place's latitude.
// Given: moment; ra right ascensions (degrees, bodies 0..9); dec
// declinations (degrees, entries 0..9 used).
// Returned: pos 0..360 for each body whose ra and dec are both computed and
// whose equation has a root; NotComputed for the others.
void TopocentricHousePositions(TMomentPlace moment, TBodyArray ra, TPointArray dec,
                               TBodyArray& pos);

// House positions (degrees) of a body of right ascension RA and declination
// delta, for RAMC and latitude phi (degrees).
// |k| <= pi/2: the roots of f on its monotonic pieces by regula falsi, up to
// three, in r1, r2, r3 by increasing x; |k| > pi/2 (f monotonic): one root by
// ten third-order Newton steps in r1, not reduced to 0..360.
// Returned: r1, r2, r3, r4; NotComputed in those without a root.
void SolveHousePosition(double& r1, double& r2, double& r3, double RAMC, double RA, double delta,
                        double phi, double& r4);

// f(x) = sin(x + H) + c0 + c1 x of the call's equation (x in degrees).
double HousePositionEquation(const THousePositionSolve& s, double x);

// Root of f between a and b by regula falsi (until |f| < 1e-10), stored as
// the house position (x - 90) mod 360; nothing is stored when f(a) f(b) is
// not negative.
void RegulaFalsiRoot(THousePositionSolve& s, double a, double b);

// Puts v into the first free (NotComputed) slot of the call.
void StoreRoot(THousePositionSolve& s, double v);
