#pragma once
// Series of Mercury: heliocentric ecliptic position from the periodic terms of Mercury's
// orbit (Keplerian terms and perturbations by Venus, the Earth, Jupiter and Saturn).
// No module-level state; all working values live in the call's TSeriesState.

#include "ephemeris/SeriesEngine.h"

// Heliocentric ecliptic position of Mercury, mean ecliptic and equinox of date, geometric.
// Given:    T  Julian centuries from J2000.0
// Returned: L  longitude, degrees, 0 <= L < 360
//           B  latitude, degrees
//           R  distance from the Sun, AU
void MercuryPosition(double T, double& L, double& B, double& R);

// The series sums of MercuryPosition before its secular term: fills the arguments M1, M2,
// M3, M5, M6 of state.T, the body table of M1 over -1..9, and runs the perturber routines.
// Returned in state: DL (arcseconds), DR (1e-6 AU), DB (arcseconds).
void MercurySeriesSums(TSeriesState& state);

// Perturber routines, called by MercurySeriesSums in this order.
void MercuryVenusTerms(TSeriesState& state);    // Keplerian terms, then Venus (M2); sets entry 0
void MercuryEarthTerms(TSeriesState& state);    // Earth (M3), entries -1..-4
void MercuryJupiterTerms(TSeriesState& state);  // Jupiter (M5), entries -1..-3
void MercurySaturnTerms(TSeriesState& state);   // Saturn (M6), entry -2 only, from 2 M6
