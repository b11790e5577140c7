#pragma once

// Heliocentric position of Saturn from its series of periodic terms in the
// mean anomalies of Jupiter (M5), Saturn (M6), Uranus (M7) and Neptune (M8).
// Radius sums in 1e-5 AU. The routines keep no state and allocate nothing.

#include "ephemeris/SeriesEngine.h"

// Saturn's heliocentric ecliptic coordinates, mean ecliptic and equinox of date.
// Given: T    Julian centuries from J2000.0
// Returned: L  longitude, degrees, 0 <= L < 360
//           B  latitude, degrees, north positive
//           R  radius vector, AU
void SaturnPosition(double T, double& L, double& B, double& R);

// Perturber routines of SaturnPosition, called by it in this order on its
// state (arguments and the body table of M6, k = 0..11, already filled).
// Terms with Jupiter (M5) as perturber, Saturn's Keplerian terms among them;
// sets perturber entries 0 and +1 down to -6.
void SaturnJupiterTerms(TSeriesState& state);
// Terms with Uranus (M7) as perturber; entries -1 down to -5.
void SaturnUranusTerms(TSeriesState& state);
// Terms with Neptune (M8) as perturber; entries -1 and -2.
void SaturnNeptuneTerms(TSeriesState& state);
// Three terms in PHI = -2 M5 + 5 M6 - 3 M7, PHI + M6 and PHI + 2 M6, added
// directly to the sums.
void SaturnCombinationTerms(TSeriesState& state);
