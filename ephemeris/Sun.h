#pragma once
// Series of the Sun: geocentric ecliptic position of the Sun from the periodic terms of the
// Earth's orbit (Keplerian terms and perturbations by Venus, Mars, Jupiter and Saturn), the
// displacement of the Earth from the Earth-Moon barycentre and four long-period terms.
// No module-level state: the working values live in the call's TSeriesState, and the
// cosine and sine of the mean anomaly come through the series engine's per-thread memo
// (MeanAnomalyCosSin). The Sun's driver keeps the Sun's values for the planets
// (ephemeris/BodyDrivers.h).

#include "ephemeris/SeriesEngine.h"

// Geometric geocentric ecliptic position of the Sun, mean ecliptic and equinox of date.
// Given:    T  Julian centuries from J2000.0
// Returned: L  longitude, degrees, 0 <= L < 360
//           B  latitude, degrees
//           R  Earth-Sun distance, AU
void SunPosition(double T, double& L, double& B, double& R);

// The series sums of SunPosition before its long-period terms: fills the arguments M2..M6, D,
// A, F of state.T, the body table of M3 over -1..7, and runs the perturber routines.
// Returned in state: DL (arcseconds), DR (1e-6 AU), DB (arcseconds).
void SunSeriesSums(TSeriesState& state);

// Perturber routines, called by SunSeriesSums in this order. Each fills the perturber-table
// entries it reads and adds its terms to DL, DR and DB.
void SunVenusTerms(TSeriesState& state);    // Keplerian terms, then Venus (M2); sets entry 0
void SunMarsTerms(TSeriesState& state);     // Mars (M4), entries -1..-8
void SunJupiterTerms(TSeriesState& state);  // Jupiter (M5), entries -1..-4
void SunSaturnTerms(TSeriesState& state);   // Saturn (M6), entries -1..-2
// Displacement of the Earth's centre from the Earth-Moon barycentre, from D, A, M3 and F.
void SunMoonTerms(TSeriesState& state);
