#pragma once
// Series of Jupiter: heliocentric ecliptic position from the periodic terms of Jupiter's orbit
// (Keplerian terms and perturbations by Saturn and Uranus) and two terms in a combination of
// the mean anomalies of Jupiter, Saturn and Uranus. No module-level state; all working values
// live in the call's TSeriesState.

#include "ephemeris/SeriesEngine.h"

// Heliocentric ecliptic position of Jupiter, mean ecliptic and equinox of date, geometric.
// NOTE the order: the three results come first, the time last.
// Returned: L  longitude, degrees, 0 <= L < 360
//           B  latitude, degrees
//           R  distance from the Sun, AU
// Given:    T  Julian centuries from J2000.0
void JupiterPosition(double& L, double& B, double& R, double T);

// The series sums of JupiterPosition: fills the arguments M5, M6, M7 of state.T, the body
// table of M5 over -1..5, and runs the perturber routines.
// Returned in state: DL (arcseconds), DR (1e-5 AU), DB (arcseconds).
void JupiterSeriesSums(TSeriesState& state);

// Perturber routines, called by JupiterSeriesSums in this order.
void JupiterSaturnTerms(TSeriesState& state);  // Saturn (M6), entries 0..-10; sets entry 0
void JupiterUranusTerms(TSeriesState& state);  // Uranus (M7), entries -1..-2
// Two terms in 2 M5 - 6 M6 + 3 M7 and 3 M5 - 6 M6 + 3 M7, added directly (U, V untouched).
void JupiterCombinationTerms(TSeriesState& state);
