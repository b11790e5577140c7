#pragma once

// Heliocentric position of Uranus from its series of periodic terms in the
// mean anomalies of Jupiter (M5), Saturn (M6), Uranus (M7) and Neptune (M8).
// Radius sums in 1e-5 AU. The routines keep no state and allocate nothing.

#include "ephemeris/SeriesEngine.h"

// Uranus's heliocentric ecliptic coordinates, mean ecliptic and equinox of date.
// Given: T    Julian centuries from J2000.0
// Returned: L  longitude, degrees, 0 <= L < 360
//           B  latitude, degrees, north positive
//           R  radius vector, AU
void UranusPosition(double T, double& L, double& B, double& R);

// Perturber routines of UranusPosition, called by it in this order on its
// state (arguments and the body table of M7, k = -2..7, already filled).
// Terms with Jupiter (M5) as perturber; sets perturber entry 0 to (1, 0)
// and fills entries -1, -2.
void UranusJupiterTerms(TSeriesState& state);
// Terms with Saturn (M6) as perturber; entries -1 down to -4.
void UranusSaturnTerms(TSeriesState& state);
// Uranus's Keplerian terms (reading entry 0 as UranusJupiterTerms left it),
// then the terms with Neptune (M8) as perturber; entries -1 down to -8.
void UranusNeptuneTerms(TSeriesState& state);
// Terms in combinations of M5, M6 and M7: entry -1 holds -M6, entries -4,
// -5, -6 the angles 2 M5 - 4 M6, 2 M5 - 5 M6, 2 M5 - 6 M6.
void UranusCombinationTerms(TSeriesState& state);
