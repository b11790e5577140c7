#pragma once

// Heliocentric position of Neptune from its series of periodic terms in the
// mean anomalies of Jupiter (M5), Saturn (M6), Uranus (M7) and Neptune (M8).
// Radius sums in 1e-5 AU. The routines keep no state and allocate nothing.

#include "ephemeris/SeriesEngine.h"

// Neptune's heliocentric ecliptic coordinates, mean ecliptic and equinox of date.
// Given: T    Julian centuries from J2000.0
// Returned: L  longitude, degrees, 0 <= L < 360
//           B  latitude, degrees, north positive
//           R  radius vector, AU
void NeptunePosition(double T, double& L, double& B, double& R);

// Perturber routines of NeptunePosition, called by it in this order on its
// state (arguments and the body table of M8, k = 0..6, already filled). Each
// sets perturber entry 0 to (1, 0).
// Terms with Jupiter (M5) as perturber; entries -1, -2.
void NeptuneJupiterTerms(TSeriesState& state);
// Terms with Saturn (M6) as perturber; entries -1, -2.
void NeptuneSaturnTerms(TSeriesState& state);
// Neptune's Keplerian terms, then the terms with Uranus (M7) as perturber;
// entries -1 down to -6.
void NeptuneUranusTerms(TSeriesState& state);
