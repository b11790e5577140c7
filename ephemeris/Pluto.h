#pragma once

// Heliocentric position of Pluto from its series of periodic terms in the
// mean anomalies of Jupiter (M5), Saturn (M6) and Pluto (M9). The series
// gives coordinates referred to the ecliptic and equinox of 1950; a closed
// precession formula turns longitude and latitude to the date. Radius sums
// in 1e-5 AU. The routines keep no state and allocate nothing.

#include "ephemeris/SeriesEngine.h"

// Pluto's heliocentric ecliptic coordinates, ecliptic and equinox of date.
// Given: T    Julian centuries from J2000.0
// Returned: L  longitude, degrees, 0 <= L < 360
//           B  latitude, degrees, north positive
//           R  distance from the Sun, AU
void PlutoPosition(double T, double& L, double& B, double& R);

// The same coordinates before the precession step: ecliptic and equinox of
// 1950 (the distance is the same). PlutoPosition is this followed by
// PrecessEclipticFromB1950.
void PlutoPositionB1950(double T, double& L, double& B, double& R);

// Adds one term of Pluto's series (no power of T) to DL, DR, DB of the state:
// x = I1 M9 + I Mp from the body table and the perturber table;
// DL += DLC cos x + DLS sin x (arcseconds), DR += DRC cos x + DRS sin x
// (1e-5 AU), DB += DBC cos x + DBS sin x (arcseconds). U and V are not used.
void AddPlutoTerm(TSeriesState& state, int I1, int I, double DLC, double DLS, double DRC,
                  double DRS, double DBC, double DBS);

// Term groups of PlutoPosition, called by it in this order on its state
// (arguments and the body table of M9, k = 0..6, already filled).
// Keplerian terms, then terms with Jupiter (M5) as perturber; sets
// perturber entries 0, +1, -1 and -2.
void PlutoJupiterTerms(TSeriesState& state);
// Terms with Saturn (M6) as perturber; entries +1, -1, -2 (entry 0 kept).
void PlutoSaturnTerms(TSeriesState& state);
// Two terms in M5 - M6 and M5 - M6 + M9, added directly to the sums.
void PlutoCombinationTerms(TSeriesState& state);

// Rotates an ecliptic longitude and latitude from the ecliptic and equinox
// of 1950 to those of the date, in place.
// Given and returned: L  longitude, degrees (returned 0 <= L < 360)
//                     B  latitude, degrees
// Given: T  Julian centuries from J2000.0
void PrecessEclipticFromB1950(double& L, double& B, double T);
