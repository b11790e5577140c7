#pragma once
// Series of Mars: heliocentric ecliptic position from the periodic terms of Mars's orbit
// (Keplerian terms and perturbations by Venus, the Earth, Jupiter and Saturn) and four
// long-period terms. No module-level state; all working values live in the call's TSeriesState.

#include "ephemeris/SeriesEngine.h"

// Heliocentric ecliptic position of Mars, mean ecliptic and equinox of date, geometric.
// NOTE the order: the three results come first, the time last.
// Returned: L  longitude, degrees, 0 <= L < 360
//           B  latitude, degrees
//           R  distance from the Sun, AU
// Given:    T  Julian centuries from J2000.0
void MarsPosition(double& L, double& B, double& R, double T);

// The series sums of MarsPosition: fills the arguments M2..M6 of state.T, the body table of
// M4 over -2..16, and runs the perturber routines.
// Returned in state: DL (arcseconds), DR (1e-6 AU), DB (arcseconds).
void MarsSeriesSums(TSeriesState& state);

// Long-period terms and the secular correction of Mars's longitude, added to state.DL
// (arcseconds) at state.T.
void MarsLongPeriodTerms(TSeriesState& state);

// Perturber routines, called by MarsSeriesSums in this order.
void MarsVenusTerms(TSeriesState& state);    // Venus (M2), entries 0..-2; sets entry 0
void MarsEarthTerms(TSeriesState& state);    // Keplerian terms, then Earth (M3), entries -1..-9
void MarsJupiterTerms(TSeriesState& state);  // Jupiter (M5), entries -1..-5
void MarsSaturnTerms(TSeriesState& state);   // Saturn (M6), entries -1..-4
