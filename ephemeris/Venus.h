#pragma once
// Series of Venus: heliocentric ecliptic position from the periodic terms of Venus's orbit
// (Keplerian terms and perturbations by Mercury, the Earth, Mars, Jupiter and Saturn) and two
// long-period terms. No module-level state; all working values live in the call's TSeriesState.

#include "ephemeris/SeriesEngine.h"

// Heliocentric ecliptic position of Venus, mean ecliptic and equinox of date, geometric.
// Given:    T  Julian centuries from J2000.0
// Returned: L  longitude, degrees, 0 <= L < 360
//           B  latitude, degrees
//           R  distance from the Sun, AU
void VenusPosition(double T, double& L, double& B, double& R);

// The series sums of VenusPosition before its long-period and secular terms: fills the
// arguments M1..M6 of state.T, the body table of M2 over 0..8, and runs the perturber routines.
// Returned in state: DL (arcseconds), DR (1e-6 AU), DB (arcseconds).
void VenusSeriesSums(TSeriesState& state);

// Perturber routines, called by VenusSeriesSums in this order.
void VenusMercuryTerms(TSeriesState& state);  // Mercury (M1), entries 0..-2; sets entry 0
void VenusEarthTerms(
    TSeriesState& state);  // Keplerian terms (read entry 0), then Earth (M3), entries -1..-8
void VenusMarsTerms(TSeriesState& state);     // Mars (M4), entries -1..-3
void VenusJupiterTerms(TSeriesState& state);  // Jupiter (M5), entries -1..-3
void VenusSaturnTerms(TSeriesState& state);   // Saturn (M6), entry -1
