#pragma once
// One pass of the chart computation: at the chart time T of a record, the
// positions of every switched-on chart point, the points that are always
// computed (Sun, Moon, nodes, Black and White Moon), and the derived arrays
// (sidereal, node-relative and declination-equivalent longitudes, declinations
// of ecliptic points, altitudes, house positions, phases).
//
// Angles are degrees. Every routine of this unit runs while the caller of the
// chart computation holds the engine lock; none takes it.

#include <cstdint>

#include "chart/ChartRecord.h"

// One pass of the chart at record.T for the place of record.Moment.
// Given:    record.T, record.Moment, record.PointOn (the caller's switches)
// Returned: every output array of the record except the ...Next arrays and
//           Speed (which the chart driver owns; Speed is preset here).
//           PointOn is restored to the caller's switches, with 10..14 cleared.
void CalcChartPoints(TChartRecord& record);

// True when the Sun lies in houses 7..12 (above the horizon); false for
// houses 1..6 and when the cusps are not all known (house 0).
bool IsDayChart(const TChartRecord& record);

// Fills record.Phase[0..9]: 0 for the Sun, PlanetPhase for the Moon and for
// every planet with a known heliocentric longitude, NotComputed otherwise.
void ChartPhases(TChartRecord& record);

// Phase angle of a body, degrees 0..360.
// Given:    body         1..9 (the Moon, then Mercury..Pluto)
//           lon          the body's geocentric longitude (used for the Moon)
//           helioLon, helioLat, helioDist  the body's heliocentric values
//           sunLon       the Sun's geocentric longitude
//           earthHelioLon, earthHelioDist  the Earth's heliocentric values
// Returned: the phase angle, or NotComputed when a needed input is missing
//           or the body lies outside 1..9. For the Moon: the elongation
//           (Moon - Sun) mod 360; for Mercury and Venus the planet's
//           heliocentric longitude minus the Earth's plus the elongation; for
//           Mars to Pluto the Earth's minus the planet's plus the angle at
//           the planet.
double PlanetPhase(uint8_t body, double lon, double helioLon, double helioLat, double helioDist,
                   double sunLon, double earthHelioLon, double earthHelioDist);

// The ecliptic longitude 0..360 whose declination equals delta, on the side
// of the ecliptic chosen by the right ascension alpha (cosine negative for
// 90 < alpha < 270). A declination beyond the obliquity is first reflected
// back into range; a step that still fails gives longitude 0.
// Given: delta, alpha degrees; T chart time (for TrueObliquity).
double DeclinationToLongitude(double delta, double alpha, double T);
